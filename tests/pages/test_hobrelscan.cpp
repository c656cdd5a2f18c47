// A technician's round with the whole program: the device scan finds a
// simulated Hobrel at 2400 baud, opens its page and reads its settings; then
// start, watch values, lamps and type-scaled bars, calibrate an input by two
// points, change the settings, write EEPROM and reset.
#include "personedit.h"
#include "dlgcalform.h"
#include "hobrel.h"
#include "lamp.h"
#include "modcom.h"
#include "scanfixture.h"
#include "temperaturepages.h"
#include "twopointcal.h"

#include <QPushButton>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimRequest;

class TestHobrelScan : public QObject, test::ScanFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { scanAtStartUp(); }
    void cleanup()
    {
        setCalFormRunner({});
        endProgram();
    }

    void scanStartCalibrateWriteReset()
    {
        QVERIFY(useModel(QStringLiteral("Hobrel")));
        sim.setFirmware(3);
        sim.setBaud(2400);
        sim.setReg(40003, 0x02);
        sim.setReg(40004, 1); // TC-J
        sim.setReg(40008, 3);
        QVERIFY2(startProgram(registerTemperaturePages), qPrintable(sim.errorString()));

        auto* page = openedPage<Hobrel>(PageHobrel);
        QVERIFY(page);
        // The scan handed over the release it read: the list offered 2400
        // before the device read chose it; 14 reads, no 40001.
        QCOMPARE(afterScan(),
                 QStringList({"40004=1", "40005=1", "40006=1", "40007=1", "40003=1", "40066=1", "40004=1", "40005=1",
                              "40006=1", "40007=1", "40008=1", "40009=1", "40010=1", "40011=1"}));
        QCOMPARE(list(QStringLiteral("cbBaudHobrel"))->currentText(), QStringLiteral("2400"));
        QCOMPARE(list(QStringLiteral("cbBaudHobrel"))->count(), 7);
        QCOMPARE(text(QStringLiteral("labAddressHobrel")), QStringLiteral("1"));
        QVERIFY(checked(QStringLiteral("CheckHobrel(0)")));
        QCOMPARE(list(QStringLiteral("cbFilterHobrel(0)"))->currentIndex(), 3);
        QCOMPARE(page->fullScales().at(1), 10000);
        QVERIFY(!page->link().modCom().PortOpen());
        QVERIFY(!shared().StartComm);

        // Start and watch: input 1 at -200.0 °C on TC-J is a fifth of the bar, in red.
        press(QStringLiteral("StartHobrel"));
        QVERIFY(page->isPolling());
        sim.setReg(40017, quint16(qint16(-2000)));
        sim.setReg(40012, 0x2000);
        QTRY_COMPARE(text(QStringLiteral("ValueHobrel(0)")), QStringLiteral("-2000"));
        QTRY_COMPARE(ctl(QStringLiteral("BargHobrel(0)"))->property("percent").toInt(), 20);
        QCOMPARE(ctl(QStringLiteral("BargHobrel(0)"))->property("fillColor").value<QColor>(), QColor(255, 0, 0));
        QTRY_VERIFY(qobject_cast<LabelLamp*>(ctl(QStringLiteral("OverflowHobrel(5)")))->isOn());
        press(QStringLiteral("StopHobrel"));
        QVERIFY(!page->isPolling());

        // Calibrate input 2: the module reads 250 and 1000 where 240 and 990 are right.
        test::scriptTwoPointCalibration(sim);
        press(QStringLiteral("buttCal(1)"));
        const QString missing = test::twoPointCalibrationMissing(sim);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));

        // Change the settings, write them and reset: the module restarts with them.
        answerEntries({QStringLiteral("7")});
        press(QStringLiteral("labAddressHobrel"));
        test::personPicks(list(QStringLiteral("cbInputTypeHobrel(1)")), 2);
        test::personPicks(list(QStringLiteral("cbBaudHobrel")), 3); // 9600
        press(QStringLiteral("CheckHobrel(2)"));
        press(QStringLiteral("OptionOdd"));
        press(QStringLiteral("buttWEEPHobrel"));
        QVERIFY(ui.messageTexts().contains(QStringLiteral("EEProm updated! Please reset module to apply changes.")));
        press(QStringLiteral("buttResetHobrel"));
        QCOMPARE(ui.messageTexts().last(), QStringLiteral("Module is Resetted!"));
        QCOMPARE(sim.reg(40003), quint16(0x1A));
        QCOMPARE(sim.reg(40005), quint16(2));
        QCOMPARE(sim.address(), 7);
        QCOMPARE(sim.baud(), 9600);
        QCOMPARE(sim.reg(40022), quint16(65526)); // the calibration stays
    }
};

QTEST_MAIN(TestHobrelScan)
#include "test_hobrelscan.moc"
