// Write EEPROM and Module Reset under faults, page by page: a write the
// module refuses part way says what went in, what did not and what may have;
// a reset says whether the module took it; and the File menu waits for a
// write that is under way.
#include "allpagemodels.h"
#include "modelpage.h"
#include "pagefixture.h"
#include "replymargin.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace kalvix;
using sim::SimFault;
using sim::SimRequest;

Q_DECLARE_METATYPE(kalvix::MsgIcon)

class TestWriteFaults : public QObject, test::PageFixture {
    Q_OBJECT

    ModelPage* m_page = nullptr;

    // The page opened as its navigation entry opens it, with its module's
    // settings read (`prepare` sets the module up first).
    bool openAndRead(int pageNumber, int firmware, int baud, const std::function<void()>& prepare = {})
    {
        if (!setUpPage(pageNumber, firmware, baud))
            return false;
        if (prepare)
            prepare();
        m_page = openPage<ModelPage>(pageNumber);
        if (!m_page || !m_page->ReadEEPromFlags() || !m_page->settingsKnown())
            return false;
        sim->clearRequests();
        ui.clear();
        return true;
    }

    // The registers of the writes the module received, each once.
    QStringList writtenRegisters() const
    {
        QStringList out;
        for (const SimRequest& r : writes())
            if (out.isEmpty() || out.last() != QString::number(r.reg))
                out << QString::number(r.reg);
        return out;
    }

private Q_SLOTS:
    void initTestCase() { test::registerAllPageModels(); }
    void cleanup() { closePage(m_page); }

    // The module refuses (or leaves unanswered) one register of the
    // sequence: the writes stop there, and the message keeps its first line
    // and names the registers written, the one that failed with the
    // module's answer, and those never sent.
    void writeStopsPartWay_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("failing");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("param");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("message");

        const int refused = int(SimFault::Exception);
        QTest::newRow("Tamsel, last register refused")
            << int(PageTamsel) << 3 << 40074 << refused << 2 << QStringList{"40072", "40073", "40074"}
            << "EEProm not updated! unable to write 40074\n"
               "Written: 40072, 40073\n"
               "Not written: 40074 (refused by the module, exception 2: illegal data address)";
        QTest::newRow("Tamsel, first register refused")
            << int(PageTamsel) << 3 << 40072 << refused << 3 << QStringList{"40072"}
            << "EEProm not updated! unable to write 40072\n"
               "Written: none\n"
               "Not written: 40072 (refused by the module, exception 3: illegal data value), 40073, 40074";
        QTest::newRow("Tamsel, no reply")
            << int(PageTamsel) << 3 << 40073 << int(SimFault::Silence) << 0 << QStringList{"40072", "40073"}
            << "EEProm not updated! unable to write 40073\n"
               "Written: 40072\n"
               "Not confirmed: 40073 (no reply)\n"
               "Not written: 40074";
        // The exceptions in their own words: busy is not done; a device
        // failure, an acknowledge (still at work) and a gateway whose module
        // did not answer leave the register's state open.
        QTest::newRow("Tamsel, busy")
            << int(PageTamsel) << 3 << 40073 << refused << 6 << QStringList{"40072", "40073"}
            << "EEProm not updated! unable to write 40073\n"
               "Written: 40072\n"
               "Not written: 40073 (the module is busy, try again later, exception 6: device busy), 40074";
        QTest::newRow("Tamsel, acknowledge")
            << int(PageTamsel) << 3 << 40073 << refused << 5 << QStringList{"40072", "40073"}
            << "EEProm not updated! unable to write 40073\n"
               "Written: 40072\n"
               "Not confirmed: 40073 (the module took it and is still at work on it, exception 5: acknowledge)\n"
               "Not written: 40074";
        QTest::newRow("Tamsel, gateway without reply")
            << int(PageTamsel) << 3 << 40073 << refused << 11 << QStringList{"40072", "40073"}
            << "EEProm not updated! unable to write 40073\n"
               "Written: 40072\n"
               "Not confirmed: 40073 (no reply from the module behind the gateway, exception 11: gateway target "
               "failed to respond)\n"
               "Not written: 40074";
        // A code whose meaning is not known leaves the register's state open
        // too, and is told as such, with its number (the simulator sends
        // the low byte of 256: code 0).
        const struct {
            int code;
            const char* said;
        } unknown[] = {{7, "an answer of unknown meaning, exception 7"},
                       {8, "the module reported an error of its memory, exception 8: memory parity error"},
                       {9, "an answer of unknown meaning, exception 9"},
                       {12, "an answer of unknown meaning, exception 12"},
                       {255, "an answer of unknown meaning, exception 255"},
                       {256, "an answer of unknown meaning, exception 0"}};
        for (const auto& u : unknown)
            QTest::addRow("Tamsel, exception %d", u.code & 0xFF)
                << int(PageTamsel) << 3 << 40073 << refused << u.code << QStringList{"40072", "40073"}
                << QStringLiteral("EEProm not updated! unable to write 40073\n"
                                  "Written: 40072\n"
                                  "Not confirmed: 40073 (%1)\n"
                                  "Not written: 40074")
                       .arg(QLatin1String(u.said));
        QTest::newRow("Pemmet, registers that act at once, device failure")
            << int(PagePemmet) << 18 << 40078 << refused << 4 << QStringList{"40040", "40062", "40063", "40078"}
            << "EEProm not updated! unable to write 40078\n"
               "Written: 40040, 40062, 40063\n"
               "Not confirmed: 40078 (the module failed while doing it, exception 4: device failure)\n"
               "Not written: 40079, 40094, 40095, 40110, 40111, 40035";
        QTest::newRow("Presko")
            << int(PagePresko) << 2 << 40016 << refused << 2 << QStringList{"40011", "40013", "40012", "40016"}
            << "EEProm not updated! unable to write 40016\n"
               "Written: 40011, 40013, 40012\n"
               "Not written: 40016 (refused by the module, exception 2: illegal data address), 40010";
    }
    void writeStopsPartWay()
    {
        QFETCH(int, pageNumber);
        QFETCH(int, firmware);
        QFETCH(int, failing);
        QFETCH(int, fault);
        QFETCH(int, param);
        QFETCH(QStringList, sent);
        QFETCH(QString, message);
        QVERIFY(openAndRead(pageNumber, firmware, 9600));
        sim->injectFaultAt(failing, SimFault(fault), -1, param);

        click(m_page->writeEepromButton());
        QCOMPARE(writtenRegisters(), sent);
        QCOMPARE(ui.messageTexts(), QStringList{message});
        QCOMPARE(ui.messages.first().icon, MsgIcon::Critical);
        QCOMPARE(ui.status(1), QStringLiteral("unable to write %1").arg(failing));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->writeEepromButton()->isEnabled());
    }

    // Another device starts talking the moment the module has confirmed
    // 40073, so 40074 waits for a quiet line: the port is lost meanwhile, or
    // the line never falls quiet. Nothing of 40074 went out, so it is told
    // as not written, not as not confirmed.
    void writeLostBeforeItWentOut_data()
    {
        QTest::addColumn<bool>("portLost");
        QTest::addColumn<QString>("why");
        QTest::newRow("port lost while it waits") << true << "port lost";
        QTest::newRow("the line never quiet") << false << "the line is never quiet: another device is talking";
    }
    void writeLostBeforeItWentOut()
    {
        QFETCH(bool, portLost);
        QFETCH(QString, why);
        // A wide margin: each try waits that long for a quiet line, long
        // after the port is lost.
        std::optional<test::ReplyMargin> margin;
        if (portLost)
            margin.emplace(500);
        QVERIFY(openAndRead(PageTamsel, 3, 9600));
        atRequest([](const SimRequest& r) { return r.isWrite() && r.reg == 40073; },
                  [this, portLost] {
                      auto talk = std::make_shared<QMetaObject::Connection>();
                      *talk = connect(sim.get(), &sim::SimModule::replySent, this, [this, talk, portLost] {
                          disconnect(*talk);
                          sim->babble(60000);
                          if (portLost)
                              QTimer::singleShot(100, sim.get(), [this] { sim->vanish(); });
                      });
                  });

        click(m_page->writeEepromButton());
        const bool babbled = sim->babbling();
        sim->babble(0);
        QVERIFY(portLost || babbled); // over before the talk
        QCOMPARE(writtenRegisters(), QStringList({"40072", "40073"}));
        QCOMPARE(ui.messageTexts(), QStringList{QStringLiteral("EEProm not updated! unable to write 40074\n"
                                                               "Written: 40072, 40073\n"
                                                               "Not written: 40074 (%1)")
                                                    .arg(why)});
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // Module Reset, idle and while polling, on pages of each kind: only a
    // reset the module confirmed is told as done. One it turned down says
    // so with its exception; one without a good reply (a module that
    // restarts at once may not answer) or with an exception that leaves its
    // state open is told as not confirmed. Polling stops in every case.
    void moduleResetSaysWhatBecameOfIt_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<bool>("polling");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("param");
        QTest::addColumn<QString>("message");
        QTest::addColumn<MsgIcon>("icon");

        const int none = int(SimFault::None), refused = int(SimFault::Exception), silent = int(SimFault::Silence);
        const QString stopped = QStringLiteral("\nCommunication stopped.");
        auto notReset = [](int reg, const QString& why) {
            return QStringLiteral("Module not resetted! unable to write %1 (%2)").arg(reg).arg(why);
        };
        auto notConfirmed = [](int reg, const QString& why) {
            return QStringLiteral("Module reset not confirmed! %1: %2\nThe module may or may not have reset.")
                .arg(reg)
                .arg(why);
        };
        const QString illegal = QStringLiteral("refused by the module, exception 2: illegal data address");
        const QString failure = QStringLiteral("the module failed while doing it, exception 4: device failure");
        const QString ack = QStringLiteral("the module took it and is still at work on it, exception 5: acknowledge");
        const QString busy = QStringLiteral("the module is busy, try again later, exception 6: device busy");
        const QString gateway = QStringLiteral(
            "no reply from the module behind the gateway, exception 11: gateway target failed to respond");
        const QString noReply = QStringLiteral("no reply");
        const MsgIcon info = MsgIcon::Information, crit = MsgIcon::Critical, warn = MsgIcon::Exclamation;

        QTest::newRow("Tamsel idle, taken") << int(PageTamsel) << false << none << 0 << "Module is Resetted!" << info;
        QTest::newRow("Tamsel idle, exception 2")
            << int(PageTamsel) << false << refused << 2 << notReset(40011, illegal) << crit;
        QTest::newRow("Tamsel idle, exception 4")
            << int(PageTamsel) << false << refused << 4 << notConfirmed(40011, failure) << warn;
        QTest::newRow("Tamsel idle, exception 5")
            << int(PageTamsel) << false << refused << 5 << notConfirmed(40011, ack) << warn;
        QTest::newRow("Tamsel idle, exception 6")
            << int(PageTamsel) << false << refused << 6 << notReset(40011, busy) << crit;
        QTest::newRow("Tamsel idle, exception 11")
            << int(PageTamsel) << false << refused << 11 << notConfirmed(40011, gateway) << warn;
        QTest::newRow("Tamsel idle, silent")
            << int(PageTamsel) << false << silent << 0 << notConfirmed(40011, noReply) << warn;
        QTest::newRow("Tamsel idle, restarts without a reply")
            << int(PageTamsel) << false << int(SimFault::RestartSilently) << 0 << notConfirmed(40011, noReply) << warn;
        QTest::newRow("Tamsel polling, taken")
            << int(PageTamsel) << true << none << 0 << "Module is Resetted! Comunication Stopped" << info;
        QTest::newRow("Tamsel polling, exception 2")
            << int(PageTamsel) << true << refused << 2 << notReset(40011, illegal) + stopped << crit;
        QTest::newRow("Tamsel polling, exception 5")
            << int(PageTamsel) << true << refused << 5 << notConfirmed(40011, ack) + stopped << warn;
        QTest::newRow("Tamsel polling, exception 11")
            << int(PageTamsel) << true << refused << 11 << notConfirmed(40011, gateway) + stopped << warn;
        QTest::newRow("Tamsel polling, silent")
            << int(PageTamsel) << true << silent << 0 << notConfirmed(40011, noReply) + stopped << warn;
        QTest::newRow("Ulvane polling, exception 6")
            << int(PageUlvane) << true << refused << 6 << notReset(40022, busy) + stopped << crit;
        QTest::newRow("Hobrel idle, exception 4")
            << int(PageHobrel) << false << refused << 4 << notConfirmed(40012, failure) << warn;
        QTest::newRow("Brisko idle, exception 2")
            << int(PageBrisko) << false << refused << 2 << notReset(40008, illegal) << crit;
        QTest::newRow("Meralt idle, silent")
            << int(PageMeralt) << false << silent << 0 << notConfirmed(40022, noReply) << warn;
    }
    void moduleResetSaysWhatBecameOfIt()
    {
        QFETCH(int, pageNumber);
        QFETCH(bool, polling);
        QFETCH(int, fault);
        QFETCH(int, param);
        QFETCH(QString, message);
        QFETCH(MsgIcon, icon);
        QVERIFY(setUpPage(pageNumber, 3, 9600));
        m_page = openPage<ModelPage>(pageNumber);
        QVERIFY(m_page);
        if (polling)
            QVERIFY(startPolling(m_page));
        const int reg = m_page->row().resetRegister;
        if (fault == int(SimFault::RestartSilently)) {
            // Deaf while it restarts: the write's later tries get no reply either.
            sim->setRestartTimeMs(2000);
            sim->injectFault(SimFault::RestartSilently);
        } else if (fault != int(SimFault::None))
            sim->injectFaultAt(reg, SimFault(fault), -1, param);
        sim->clearRequests();
        ui.clear();

        click(m_page->resetButton());
        QVERIFY(!writes().isEmpty());
        QCOMPARE(writes().first().reg, reg);
        QCOMPARE(writes().first().countOrValue, 1);
        QCOMPARE(ui.messageTexts(), QStringList{message});
        QCOMPARE(ui.messages.first().icon, icon);
        if (fault != int(SimFault::None))
            QCOMPARE(ui.status(1), QStringLiteral("unable to write %1").arg(reg));
        QVERIFY(!m_page->isPolling());
        QVERIFY(!shared().StartComm);
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->startButton()->isEnabled());
    }

    // File > Open and File > Save chosen while an idle Write EEPROM waits
    // for its module (here at its second write) are refused: no dialog, no
    // file loaded, and the write goes on at once with the values it
    // started with.
    void fileMenuWaitsForWriteEeprom_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("setting"); // a setting the page reads
        QTest::addColumn<int>("copy");    // its EEPROM copy, which Write EEPROM writes
        QTest::addColumn<int>("count");   // writes of the sequence
        QTest::newRow("Ulvane (paced)") << int(PageUlvane) << 40019 << 40083 << 4;
        QTest::newRow("Gaveth") << int(PageGaveth) << 40004 << 40068 << 14;
    }
    void fileMenuWaitsForWriteEeprom()
    {
        QFETCH(int, pageNumber);
        QFETCH(int, setting);
        QFETCH(int, copy);
        QFETCH(int, count);
        // A file of the module with the setting at 2; then the module is
        // read again with 3.
        auto moduleHolds = [&](int value) {
            sim->setReg(setting, quint16(value));
            sim->setReg(copy, quint16(value));
        };
        QVERIFY(openAndRead(pageNumber, 2, 9600, [&] { moduleHolds(2); }));
        const std::optional<QByteArray> file = savedFile();
        QVERIFY(file);
        QFile f(files.filePath(QStringLiteral("two.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(*file) == file->size());
        f.close();
        moduleHolds(3);
        QVERIFY(m_page->ReadEEPromFlags());
        sim->clearRequests();
        ui.clear();

        ui.openNames.clear();
        ui.saveNames.clear();
        ui.openNames.enqueue(f.fileName());
        ui.saveNames.enqueue(files.filePath(QStringLiteral("during.txt")));
        bool acting = false;
        atRequest([](const SimRequest& r) { return r.isWrite(); },
                  [&] {
                      atRequest([](const SimRequest& r) { return r.isWrite(); },
                                [&] {
                                    acting = m_page->isActing();
                                    FileOpenCommand();
                                    FileSaveCommand();
                                });
                  });
        click(m_page->writeEepromButton());
        QVERIFY(acting);
        QCOMPARE(writes().size(), count);
        QList<int> toCopy;
        for (const SimRequest& r : writes())
            if (r.reg == copy)
                toCopy << r.countOrValue;
        QCOMPARE(toCopy, QList<int>{3});
        const QString refusal =
            QStringLiteral("The %1 page is communicating with its module: wait until it has finished.")
                .arg(m_page->modelName());
        QCOMPARE(ui.messageTexts().mid(0, 2), QStringList({refusal, refusal}));
        QCOMPARE(ui.messages.size(), 3);  // then Write EEPROM's own end
        QCOMPARE(ui.openNames.size(), 1); // no dialog was shown
        QCOMPARE(ui.saveNames.size(), 1);
        QVERIFY(!QFile::exists(files.filePath(QStringLiteral("during.txt"))));

        // Once the write is over the file loads.
        ui.clear();
        FileOpenCommand();
        QVERIFY2(ui.messageTexts().join(QLatin1Char('\n')).contains(QStringLiteral("Data correctly loaded!")),
                 qPrintable(ui.messageTexts().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestWriteFaults)
#include "test_writefaults.moc"
