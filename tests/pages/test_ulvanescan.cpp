// A technician's round with the whole program and a simulated Ulvane
// (40001 = 0x0A02): the scan finds it and opens its page, which reads the
// settings; start and watch the inputs, counters and both measurements;
// change every setting; write EEPROM; reset; the module runs with the new
// settings at its new address and rate.
#include "personedit.h"
#include "frmulvane.h"
#include "modcom.h"
#include "scanfixture.h"

#include <QMdiArea>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimRequest;

class TestUlvaneScan : public QObject, test::ScanFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { scanAtStartUp(); }
    void cleanup() { endProgram(); }

    void scanStartEditWriteReset()
    {
        answerEntries({QStringLiteral("7"), QStringLiteral("9")});
        QVERIFY(useModel(QStringLiteral("Ulvane")));
        sim.setReg(40002, 0x0201);
        sim.setReg(40003, 120);
        sim.setReg32(40011, 70000);
        sim.setReg(40016, 250);
        sim.setReg(40017, 40);
        sim.setReg(40018, 0x3912);
        sim.setReg(40019, 5);
        sim.setReg(40020, 0x0118);
        QVERIFY2(startProgram(), qPrintable(sim.errorString())); // scans: COM1 answers at 9600

        auto* page = openedPage<FrmUlvane>(PageUlvane);
        QVERIFY(page);
        // The search's progress text goes once its module is found and read.
        QVERIFY2(ui.status(1) != QStringLiteral("Check if a device is on line..."), qPrintable(ui.status(1)));
        page->setPauseSpeed(100);

        // The scan opened the page and let it read the module's settings.
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageUlvane));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(PageUlvane));
        QVERIFY(ui.status(2).startsWith(QStringLiteral("Connected to Ulvane")));
        QCOMPARE(list("BaudDIN")->count(), 7);
        QCOMPARE(list("BaudDIN")->currentText(), QStringLiteral("9600"));
        QCOMPARE(text("AddressDIN"), QStringLiteral("1"));
        QCOMPARE(text("FilterDIN"), QStringLiteral("5"));
        QVERIFY(checked("CheckDIN6") && checked("OptionDIN2"));
        QCOMPARE(list("cbCombIngressi")->currentIndex(), 1);
        QCOMPARE(list("cbTipoMisura(0)")->currentText(), QStringLiteral("period"));
        QCOMPARE(list("cbIngresso(1)")->currentText(), QStringLiteral("inp. #9"));
        QVERIFY(!page->link().modCom().PortOpen());
        QVERIFY(!shared().StartComm);

        // Start and watch inputs, counters and both measurements.
        press(QStringLiteral("StartDIN"));
        QVERIFY(page->isPolling());
        QCOMPARE(text("FirmwDIN"), QStringLiteral("Firmware rel:  2"));
        QTRY_COMPARE(text("TotIN(8)"), QStringLiteral("70000"));
        QTRY_COMPARE(text("tbMisura(0)"), QStringLiteral("250"));
        QCOMPARE(text("tbMisura(1)"), QStringLiteral("40"));
        QCOMPARE(ctl("StatoIN(9)")->property("picture").toInt(), 2);
        sim.setReg(40002, 0x0004);
        sim.setReg(40003, 32768);
        QTRY_COMPARE(text("TotIN(0)"), QStringLiteral("32768"));
        QTRY_COMPARE(ctl("StatoIN(2)")->property("picture").toInt(), 2);
        QCOMPARE(ctl("StatoIN(9)")->property("picture").toInt(), 1);
        QCOMPARE(ctl("BargDIN1")->property("percent").toInt(), 50);

        // Change every setting: the flag boxes act live, the rest waits for
        // Write EEPROM.
        press(QStringLiteral("CheckDIN4"));
        QCOMPARE(sim.reg(40020), quint16(0x011A));
        press(QStringLiteral("OptionDIN1"));
        QCOMPARE(sim.reg(40020), quint16(0x010A));
        press(QStringLiteral("CheckDIN2"));
        QCOMPARE(sim.reg(40020), quint16(0x010B));
        press(QStringLiteral("AddressDIN"));
        press(QStringLiteral("FilterDIN"));
        QCOMPARE(text("AddressDIN"), QStringLiteral("7"));
        QCOMPARE(text("FilterDIN"), QStringLiteral("9"));
        test::personPicks(list("BaudDIN"), list("BaudDIN")->findText(QStringLiteral("19200")));
        test::personPicks(list("cbCombIngressi"), 4);
        test::personPicks(list("cbIngresso(0)"), 2);
        test::personPicks(list("cbTipoMisura(0)"), 3);
        test::personPicks(list("cbIngresso(1)"), 9);

        sim.clearRequests();
        press(QStringLiteral("WEEPDIN"));
        QStringList written;
        for (const SimRequest& r : sim.requests())
            if (r.isWrite())
                written << QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue, 0, 16);
        QCOMPARE(written, QStringList({"40084=80b", "40082=a33", "40085=207", "40083=9"}));
        QVERIFY(ui.messageTexts().contains(QStringLiteral("EEProm updated! Please reset module to apply changes.")));
        QVERIFY(page->isPolling());

        press(QStringLiteral("ResetDIN"));
        QVERIFY(!page->isPolling());
        QVERIFY(ui.messageTexts().contains(QStringLiteral("Module is Resetted! Comunication Stopped")));

        // The module runs with the new settings: at address 7 and 19200 baud.
        QCOMPARE(sim.reg(40018), quint16(0x0A33));
        QCOMPARE(sim.reg(40019), quint16(9));
        QCOMPARE(sim.reg(40020), quint16(0x080B));
        QCOMPARE(sim.address(), 7);
        QCOMPARE(sim.baud(), 19200);
        shared().ModuleAddress = 7;
        shared().CommSettings = QStringLiteral("19200,n,8,1");
        test::personPicks(list("cbCombIngressi"), 0);
        QVERIFY(page->ReadEEPromFlags());
        QCOMPARE(list("cbCombIngressi")->currentIndex(), 4);
        QCOMPARE(text("AddressDIN"), QStringLiteral("7"));
        QCOMPARE(list("BaudDIN")->currentText(), QStringLiteral("19200"));
        QCOMPARE(text("FilterDIN"), QStringLiteral("9"));
        QCOMPARE(page->SetMeasureType(), 0x0A33);
    }
};

QTEST_MAIN(TestUlvaneScan)
#include "test_ulvanescan.moc"
