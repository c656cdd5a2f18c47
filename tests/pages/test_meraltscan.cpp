// A technician's round with the whole program: the device scan finds a
// simulated Meralt (release 3), opens its page and reads its settings; then
// start, watch, change a flag and the set-point live, write EEPROM, reset,
// and see the new settings.
#include "personedit.h"
#include "armetor.h"
#include "meralt.h"
#include "processpages.h"
#include "scanfixture.h"

#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimRequest;

class TestMeraltScan : public QObject, test::ScanFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { scanAtStartUp(); }
    void cleanup() { endProgram(); }

    void scanStartEditWriteReset()
    {
        answerEntries({QStringLiteral("4500"), QStringLiteral("7")});
        QVERIFY(useModel(QStringLiteral("Meralt")));
        sim.setFirmware(3);
        sim.setReg(40002, 0x0502); // NI100, "2 Sec"
        sim.setReg(40073, 0x0705); // 2400 and address 5 at the next reset
        sim.setReg(40011, 0x0100); // square root
        const int scales[] = {180, -60, 180, -60};
        for (int i = 0; i < 4; ++i)
            sim.setReg(40003 + i, quint16(scales[i]));
        QVERIFY2(startProgram(registerProcessPages), qPrintable(sim.errorString()));

        auto* page = openedPage<Meralt>(PageMeralt);
        QVERIFY(page);
        QCOMPARE(page->FWVersion(), 3);
        // The firmware rules ran before the device read: 2400, which only the
        // seven-rate list holds, is selected.
        QCOMPARE(list(QStringLiteral("comboBaudPID"))->count(), 7);
        QCOMPARE(list(QStringLiteral("comboBaudPID"))->currentText(), QStringLiteral("2400"));
        QCOMPARE(text(QStringLiteral("labAddressPID")), QStringLiteral("5"));
        QCOMPARE(list(QStringLiteral("comboInputTypePID"))->currentIndex(), 4);
        QCOMPARE(list(QStringLiteral("comboInputFilterPID"))->currentText(), QStringLiteral("2 Sec"));
        QVERIFY(checked(QStringLiteral("CheckSquareRoot")));
        QVERIFY(!page->link().modCom().PortOpen());

        // Start and watch the input.
        press(QStringLiteral("StartPID"));
        QVERIFY(page->isPolling());
        QCOMPARE(ui.status(2), QStringLiteral("Connected to Meralt, COM1,9600,n,8,1  Module Address:1"));
        sim.setReg(40021, 7250);
        QTRY_COMPARE(text(QStringLiteral("InputScaledPID")), QStringLiteral("7250"));
        QTRY_COMPARE(ctl(QStringLiteral("BargPID2"))->property("percent").toInt(), 72);

        // Auto mode and the set-point, live; the output init for the EEPROM.
        press(QStringLiteral("CheckAuto"));
        QCOMPARE(sim.reg(40011), quint16(0x0500));
        QTRY_VERIFY(!ctl(QStringLiteral("OutputPID"))->isEnabled());
        press(QStringLiteral("ValuePID(6)"));
        QCOMPARE(sim.reg(40012), quint16(4500));
        press(QStringLiteral("ValuePID(13)"));
        QCOMPARE(text(QStringLiteral("ValuePID(13)")), QStringLiteral("7"));
        // The line stays at 9600, address 1, after the reset.
        test::personPicks(list(QStringLiteral("comboBaudPID")), list(QStringLiteral("comboBaudPID"))->findData(1));
        test::personEnters(qobject_cast<QLabel*>(ctl(QStringLiteral("labAddressPID"))), QStringLiteral("1"));
        test::personEnters(qobject_cast<QLabel*>(ctl(QStringLiteral("labSafetimePID"))), QStringLiteral("20"));
        sim.clearRequests();
        press(QStringLiteral("buttWEEPPID"));
        QStringList written;
        for (const SimRequest& r : sim.requests())
            if (r.isWrite())
                written << QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue);
        QCOMPARE(written.size(), 18);
        QCOMPARE(written[0], QStringLiteral("40066=1282"));
        QCOMPARE(written[9], QStringLiteral("40075=1280"));
        QCOMPARE(written[17], QStringLiteral("40083=7"));
        QVERIFY(ui.messageTexts().contains(QStringLiteral("EEProm updated! Please reset module to apply changes.")));
        QVERIFY(page->isPolling());
        press(QStringLiteral("buttResetPID"));
        QVERIFY(!page->isPolling());
        QVERIFY(ui.messageTexts().contains(QStringLiteral("Module is Resetted! Comunication Stopped")));

        // The module runs with the new settings; the page reads them.
        QCOMPARE(sim.reg(40019), quint16(7));
        QCOMPARE(sim.reg(40010), quint16(20));
        test::personEnters(qobject_cast<QLabel*>(ctl(QStringLiteral("labSafetimePID"))), QStringLiteral("1"));
        QVERIFY(page->ReadEEPromFlags());
        QCOMPARE(text(QStringLiteral("labSafetimePID")), QStringLiteral("20"));
        QCOMPARE(text(QStringLiteral("ValuePID(6)")), QStringLiteral("4500"));
        QVERIFY(checked(QStringLiteral("CheckAuto")));
    }
};

QTEST_MAIN(TestMeraltScan)
#include "test_meraltscan.moc"
