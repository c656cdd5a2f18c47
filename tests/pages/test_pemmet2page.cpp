// The Pemmet2 page against a simulated Pemmet2: the settings read at
// activation and its codings, Start and the display, Write EEPROM.
#include "personedit.h"
#include "frmpemmet2.h"
#include "rtdfixture.h"

#include <QPushButton>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;

class TestPemmet2Page : public QObject, test::RtdFixture<FrmPemmet2> {
    Q_OBJECT

    bool open() { return RtdFixture::open(PagePemmet2, 3); }

private Q_SLOTS:
    void cleanup() { close(); }

    void activationRead()
    {
        QVERIFY(open());
        sim->setReg(40035, 0x0502);
        sim->setReg(40036, 0x0380);
        sim->setReg(40037, 0x00D5);
        activate();
        QCOMPARE(singleReads(), (QList<int>{40001, 40035, 40036, 40037, 40038, 40039, 40040}));
        QCOMPARE(ui.status(2), QStringLiteral("Connected to  Pemmet2 COM1,9600,n,8,1  Module Address:1"));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QCOMPARE(m_page->windowTitle(), QStringLiteral("Pemmet2 WINDOW"));
        // 40035 0x0502: address 5, odd parity.
        QCOMPARE(label("labModuleAddress")->text(), QStringLiteral("5"));
        QVERIFY(box("checkParity")->isChecked() && option("OptionOdd")->isChecked());
        QVERIFY(option("OptionEven")->isEnabled());
        // 40036 0x0380: the baud code is the high byte.
        QCOMPARE(list("cbBaudRate")->currentText(), QStringLiteral("38400"));
        // Channel word 0x00D5: filter code 5 has no entry, compensation on,
        // rejection off, degrees Celsius, sensor 3.
        QCOMPARE(list(el("cbFilter", 0))->currentIndex(), -1);
        QVERIFY(box(el("chkComp", 0))->isChecked());
        QVERIFY(!box(el("chkRejection", 0))->isChecked());
        QCOMPARE(list(el("cbUnits", 0))->currentText(), QStringLiteral("°C"));
        QCOMPARE(list(el("cbSensorType", 0))->currentText(), QStringLiteral("3-NI100"));
    }

    // COM_CONF1 and COM_CONF2 as read: what each changes.
    void commWords_data()
    {
        QTest::addColumn<int>("comConf1");
        QTest::addColumn<int>("comConf2");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("parity");
        QTest::addColumn<QString>("baud");
        // The page starts with address 1, parity off and "1200".
        QTest::newRow("0x0100, 0x0300") << 0x0100 << 0x0300 << "1" << false << "38400";
        QTest::newRow("0xC803, 0x0500") << 0xC803 << 0x0500 << "200" << false << ""; // code 5: no entry
        QTest::newRow("0x0501, 0x0400") << 0x0501 << 0x0400 << "5" << true << "57600";
    }
    void commWords()
    {
        QFETCH(int, comConf1);
        QFETCH(int, comConf2);
        QVERIFY(open());
        sim->setReg(40035, static_cast<quint16>(comConf1));
        sim->setReg(40036, static_cast<quint16>(comConf2));
        activate();
        QTEST(label("labModuleAddress")->text(), "address");
        QTEST(box("checkParity")->isChecked(), "parity");
        QTEST(list("cbBaudRate")->currentText(), "baud");
    }

    // A failed read of 40036 leaves the baud list and names the register.
    void unreadableBaudWord()
    {
        QVERIFY(open());
        atRequest([](const SimRequest& r) { return r.reg == 40035; },
                  [this] { sim->injectFault(SimFault::Exception, 1, 2); });
        activate();
        QCOMPARE(list("cbBaudRate")->currentText(), QStringLiteral("1200"));
        QCOMPARE(ui.statusHistory.filter(QStringLiteral("1:Unable to read : ")),
                 QStringList{"1:Unable to read : 40036"});
    }

    // Write EEPROM: the channel words, 40036, then 40035; the port closed.
    void writeEepromInOrder()
    {
        QVERIFY(open());
        activate();
        test::personPicks(list(el("cbUnits", 1)), 1); // ohm
        if (!box(el("chkComp", 1))->isChecked())
            box(el("chkComp", 1))->click();
        if (box(el("chkRejection", 1))->isChecked())
            box(el("chkRejection", 1))->click();
        test::personPicks(list(el("cbFilter", 1)), 1);     // "Avg."
        test::personPicks(list(el("cbSensorType", 1)), 2); // "2-PT1000"
        test::personEnters(label("labModuleAddress"), QStringLiteral("255"));
        if (!box("checkParity")->isChecked())
            box("checkParity")->click();
        option("OptionEven")->click();
        test::personPicks(list("cbBaudRate"), 3); // 9600
        writeEeprom();
        QCOMPARE(writeLog(), (QStringList{"40037=0x0011", "40038=0x00b1", "40039=0x0011", "40040=0x0011",
                                          "40036=0x0100", "40035=0xff01"}));
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(!m_page->link().modCom().PortOpen());
        QCOMPARE(sim->address(), 255);
        QCOMPARE(sim->parity(), 'e');

        // Address 1, parity off.
        sim->setAddress(1);
        test::personEnters(label("labModuleAddress"), QStringLiteral("1"));
        box("checkParity")->setChecked(false);
        writeEeprom();
        QCOMPARE(writeLog().last(), QStringLiteral("40035=0x0100"));

        // Another model: the message, nothing written, the port closed.
        sim->injectFault(SimFault::WrongModel, 1, 8);
        sim->clearRequests();
        ui.clear();
        m_page->writeEepromButton()->click();
        QCOMPARE(ui.messageTexts(), QStringList{"ERROR! Module is not Pemmet2 or communication failed"});
        QVERIFY(writes().isEmpty());
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    void startSwitchesActionButtons_data() { startActionCases(); }
    void startSwitchesActionButtons()
    {
        QVERIFY(open());
        checkStartActions();
    }
    void writeEepromGivesActionButtonsBack_data() { eepromActionCases(); }
    void writeEepromGivesActionButtonsBack()
    {
        QVERIFY(open());
        checkEepromGivesActionsBack();
    }

    // The display: values by unit and sensor, wire resistances unsigned,
    // the failure labels from the status word's high byte.
    void display_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("sensor");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("ohm PT100 0xFFFF") << 1 << 0 << 0xFFFF << "655.35";
        QTest::newRow("ohm PT1000 0x8000") << 1 << 2 << 0x8000 << "3276.8";
        QTest::newRow("ohm PT100 10000") << 1 << 0 << 10000 << "100.00";
        QTest::newRow("°C -1999") << 0 << 0 << (-1999 & 0xFFFF) << "-199.9";
        QTest::newRow("°C 0") << 0 << 0 << 0 << "0.0";
    }
    void display()
    {
        QFETCH(int, unit);
        QFETCH(int, sensor);
        QFETCH(int, raw);
        QVERIFY(open());
        sim->setReg(40037, static_cast<quint16>(unit * 32 + sensor * 64));
        sim->setReg(40003, static_cast<quint16>(raw));
        sim->setReg(40016, 0xFFFB);
        sim->setReg(40002, 0xF0FF); // every channel unavailable; low byte ignored
        QVERIFY(activateAndStartOverLeftover());
        // Start reads the identity and 40035 only.
        QCOMPARE(singleReads().mid(0, 3), (QList<int>{40001, 40001, 40035}));
        QVERIFY(!list(el("cbUnits", 0))->isEnabled() && !m_page->writeEepromButton()->isEnabled());
        QVERIFY(box(el("chkComp", 0))->isEnabled() && box(el("chkRejection", 0))->isEnabled());
        QFETCH(QString, text);
        QTRY_COMPARE(label(el("labTI_RTD", 0))->text(), text);
        QCOMPARE(label(el("labRES_RTD", 0))->text(), QStringLiteral("65531"));
        QCOMPARE(bufferInt(shared().ReadBuffer[2]), 999);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(label(el("labChannelFail", i))->isVisibleTo(m_page));
            QVERIFY(!label(el("labSensorFail", i))->isVisibleTo(m_page));
        }
        // Status 0x0100: only the first sensor failure.
        sim->setReg(40002, 0x0100);
        QTRY_VERIFY(!label(el("labChannelFail", 0))->isVisibleTo(m_page));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!label(el("labChannelFail", i))->isVisibleTo(m_page));
            QCOMPARE(label(el("labSensorFail", i))->isVisibleTo(m_page), i == 0);
        }
        // The boxes that stay usable send nothing.
        const int before = writes().size();
        box(el("chkComp", 0))->click();
        QVERIFY(pollRounds(2));
        QCOMPARE(writes().size(), before);
        QVERIFY(!m_page->resetButton()->isEnabled());
        m_page->stopButton()->click();
        QVERIFY(!m_page->isPolling());
        QVERIFY(list(el("cbUnits", 0))->isEnabled() && m_page->writeEepromButton()->isEnabled());
        // Module Reset has no action here: Stop leaves it off, Write EEPROM
        // brings it back.
        QVERIFY(!m_page->resetButton()->isEnabled());
        writeEeprom();
        QTRY_VERIFY(m_page->resetButton()->isEnabled());
    }
};

QTEST_MAIN(TestPemmet2Page)
#include "test_pemmet2page.moc"
