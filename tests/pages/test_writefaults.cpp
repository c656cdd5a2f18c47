// Write EEPROM under faults, page by page: a write the module refuses part
// way says what went in and what did not, and the File menu waits for a
// write that is under way.
#include "allpagemodels.h"
#include "modelpage.h"
#include "pagefixture.h"

#include <QPushButton>
#include <QtTest>

using namespace kalvix;
using sim::SimFault;
using sim::SimRequest;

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
        QTest::newRow("Pemmet, registers that act at once")
            << int(PagePemmet) << 18 << 40078 << refused << 4 << QStringList{"40040", "40062", "40063", "40078"}
            << "EEProm not updated! unable to write 40078\n"
               "Written: 40040, 40062, 40063\n"
               "Not written: 40078 (refused by the module, exception 4: device failure), "
               "40079, 40094, 40095, 40110, 40111, 40035";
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
        QVERIFY(!m_page->modCom().PortOpen());
        QVERIFY(m_page->writeEepromButton()->isEnabled());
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
