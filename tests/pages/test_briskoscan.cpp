// A technician's round with the whole program and a simulated Brisko: the
// scan finds it and opens its page, which shows the module's settings;
// start, watch and set the outputs; stop, change the address and safe time,
// write EEPROM, reset; the module answers at its new address.
#include "dlgsetnewvalue.h"
#include "frmbrisko.h"
#include "modcom.h"
#include "processpages.h"
#include "scanfixture.h"

#include <QMdiArea>
#include <QtTest>

using namespace kalvix;

class TestBriskoScan : public QObject, test::ScanFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { scanAtStartUp(); }
    void cleanup()
    {
        endProgram();
        DlgSetNewValue::setRunner({});
    }

    void scanStartSetWriteReset()
    {
        answerEntries({QStringLiteral("12"), QStringLiteral("30")});
        QStringList outputs{QStringLiteral("2500")};
        DlgSetNewValue::setRunner([&](DlgSetNewValue& d) {
            d.entry()->setText(outputs.takeFirst());
            d.OKButton_Click();
        });
        QVERIFY(useModel(QStringLiteral("Brisko")));
        sim.setReg(40067, 50);
        sim.setReg(40068, 0x0018);
        sim.setReg(40069, 1000);
        sim.setReg(40006, 77);
        QVERIFY2(startProgram(registerProcessPages), qPrintable(sim.errorString()));

        auto* page = openedPage<FrmBrisko>(PageBrisko);
        QVERIFY(page);
        // The search's progress text goes once its module is found and read.
        QVERIFY2(ui.status(1) != QStringLiteral("Check if a device is on line..."), qPrintable(ui.status(1)));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageBrisko));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(PageBrisko));
        QCOMPARE(ui.status(2), QStringLiteral("Connected to Brisko, COM1,9600,n,8,1  Module Address:1"));
        QCOMPARE(text("labFW"), QStringLiteral("FW vers. : 2"));
        QCOMPARE(text("labTimeout"), QStringLiteral("50"));
        QCOMPARE(text("labAddress"), QStringLiteral("1"));
        QCOMPARE(list("cbBaud")->currentText(), QStringLiteral("9600"));
        QVERIFY(checked("checkParity") && checked("OptionOdd"));
        QCOMPARE(text("txtVal(0)"), QStringLiteral("1000"));
        QCOMPARE(text("txtValRam(1)"), QStringLiteral("77"));
        QVERIFY(!page->link().modCom().PortOpen());
        QVERIFY(!shared().StartComm);

        // Start, watch, set output 1.
        press(QStringLiteral("buttStart"));
        QVERIFY(page->isPolling());
        sim.setReg(40007, 4444);
        QTRY_COMPARE(text("txtValRam(2)"), QStringLiteral("4444"));
        press(QStringLiteral("txtValRam(0)"));
        QCOMPARE(sim.reg(40005), quint16(2500));
        QTRY_COMPARE(text("txtValRam(0)"), QStringLiteral("2500"));
        press(QStringLiteral("buttStop"));
        QVERIFY(!page->isPolling());

        // Address and safe time, then Write EEPROM and Module Reset.
        press(QStringLiteral("labAddress"));
        press(QStringLiteral("labTimeout"));
        QCOMPARE(text("labAddress"), QStringLiteral("12"));
        QCOMPARE(text("labTimeout"), QStringLiteral("30"));
        press(QStringLiteral("buttWriteEEPROM"));
        QCOMPARE(ui.messageTexts().last(), QStringLiteral("EEProm updated! Now you have to restart the module "));
        QCOMPARE(sim.reg(40066), quint16(0x010C));
        press(QStringLiteral("buttReset"));
        QCOMPARE(ui.messageTexts().last(), QStringLiteral("Module is Resetted!"));
        QCOMPARE(sim.address(), 12);
        QCOMPARE(sim.reg(40003), quint16(30));
        QCOMPARE(sim.reg(40005), quint16(1000)); // the default, taken at the restart
    }
};

QTEST_MAIN(TestBriskoScan)
#include "test_briskoscan.moc"
