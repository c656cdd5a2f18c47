// A technician's round with the whole program: the device scan finds a
// simulated Wexlin (40001 = 0C03 hex), opens its page and reads its input
// types, filters and flags; then start, watch a value and its bar, switch
// to raw input, stop, calibrate an input by two points, write EEPROM and
// reset.
#include "personedit.h"
#include "dlgcalform.h"
#include "modcom.h"
#include "scanfixture.h"
#include "temperaturepages.h"
#include "twopointcal.h"
#include "wexlin.h"

#include <QPushButton>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimRequest;

class TestWexlinScan : public QObject, test::ScanFixture {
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
        QVERIFY(useModel(QStringLiteral("Wexlin")));
        sim.setFirmware(3);
        sim.setReg(40003, 0x4300); // INPUT #1, #2, Rev. Bit Order
        sim.setReg(40004, 1);      // TC-J
        sim.setReg(40009, 3);
        QVERIFY2(startProgram(registerTemperaturePages), qPrintable(sim.errorString()));

        auto* page = openedPage<Wexlin>(PageWexlin);
        QVERIFY(page);
        QCOMPARE(shared().NrFinestra, PageWexlin);
        QCOMPARE(ui.status(1), QStringLiteral("Load Wexlin window"));
        QCOMPARE(afterScan(), QStringList({"40004=1", "40005=1", "40006=1", "40007=1", "40008=1", "40009=1", "40010=1",
                                           "40011=1", "40003=1"}));
        QCOMPARE(list(QStringLiteral("InputTypeHobrel(0)"))->currentIndex(), 1);
        QCOMPARE(list(QStringLiteral("FilterHobrel(1)"))->currentIndex(), 3);
        QVERIFY(checked(QStringLiteral("CheckWexlin(2)")));
        QVERIFY(checked(QStringLiteral("CheckWexlinBitOrder")));
        QCOMPARE(page->fullScales().at(1), 10000);
        QVERIFY(!page->link().modCom().PortOpen());
        QVERIFY(!shared().StartComm);

        // Start and watch: input 1 at -200.0 °C on TC-J is a fifth of the bar, in red.
        press(QStringLiteral("StartHobrel"));
        QVERIFY(page->isPolling());
        QCOMPARE(text(QStringLiteral("FirmwHobrel")), QStringLiteral("Firmware rel: 3"));
        sim.setReg(40017, quint16(qint16(-2000)));
        QTRY_COMPARE(text(QStringLiteral("ValueHobrel(0)")), QStringLiteral("-2000"));
        QTRY_COMPARE(ctl(QStringLiteral("BargHobrel(0)"))->property("percent").toInt(), 20);
        QCOMPARE(ctl(QStringLiteral("BargHobrel(0)"))->property("fillColor").value<QColor>(), QColor(255, 0, 0));
        press(QStringLiteral("OptionWexlin2"));
        QTRY_COMPARE(sim.reg(40003), quint16(0x6300));
        press(QStringLiteral("StopHobrel"));
        QVERIFY(!page->isPolling());

        // Calibrate input 2: the module reads 250 and 1000 where 240 and 990 are right.
        test::scriptTwoPointCalibration(sim);
        press(QStringLiteral("buttCal(1)"));
        const QString missing = test::twoPointCalibrationMissing(sim);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));

        // Change the settings, write them and reset: the module restarts with them.
        test::personPicks(list(QStringLiteral("InputTypeHobrel(1)")), 2);
        press(QStringLiteral("CheckWexlin(1)")); // off: INPUT #2 stays
        press(QStringLiteral("CheckWexlin(5)"));
        press(QStringLiteral("WEEPHobrel"));
        QVERIFY(ui.messageTexts().contains(QStringLiteral("EEProm updated! Please reset module to apply changes.")));
        press(QStringLiteral("ResetHobrel"));
        QCOMPARE(ui.messageTexts().last(), QStringLiteral("Module is Resetted!"));
        QCOMPARE(sim.reg(40003), quint16(0x7200)); // INPUT #2, STATUS, raw, Rev. Bit Order
        QCOMPARE(sim.reg(40005), quint16(2));
        QCOMPARE(sim.reg(40022), quint16(65526)); // the calibration stays
    }
};

QTEST_MAIN(TestWexlinScan)
#include "test_wexlinscan.moc"
