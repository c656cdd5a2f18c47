// A technician's round with the whole program and a simulated Presko
// (40001 = 0x0D05, release 5 in 40023): the scan finds it and opens its page,
// which has read the module's settings; start, watch and switch the outputs;
// stop, clear a diagnostic and set a default output; write every setting;
// after a power restart the module answers at its new address, rate and
// parity with the settings applied.
#include "personedit.h"
#include "digitaloutpages.h"
#include "frmpresko.h"
#include "scanfixture.h"

#include <QMdiArea>
#include <QtTest>

using namespace kalvix;

class TestPreskoScan : public QObject, test::ScanFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        scanAtStartUp();
        QLocale::setDefault(QLocale::c());
    }
    void cleanup() { endProgram(); }

    void scanStartSwitchWriteRestart()
    {
        answerEntries({QStringLiteral("17"), QStringLiteral("1500")});
        QVERIFY(useModel(QStringLiteral("Presko")));
        sim.setFirmware(5);
        sim.setReg(40003, 0x0001);
        sim.setReg(40004, 0x0006);
        sim.setReg(40009, 243);
        sim.setReg(40013, 40000);
        sim.setReg(40016, 0x1419);
        QVERIFY2(startProgram([] { registerDigitalOutPages(); }), qPrintable(sim.errorString()));

        auto* page = openedPage<FrmPresko>(PagePresko);
        QVERIFY(page);
        // The search's progress text goes once its module is found and read;
        // nothing failed (the hidden page's release check, on a closed port,
        // reads nothing and says nothing).
        QVERIFY2(ui.status(1) != QStringLiteral("Check if a device is on line..."), qPrintable(ui.status(1)));
        QVERIFY2(!ui.status(1).contains(QStringLiteral("unable to read")), qPrintable(ui.status(1)));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PagePresko));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(PagePresko));
        QVERIFY(shared().PageActivated);
        QVERIFY(page->flagsRead());
        QCOMPARE(text("labSafetimeDOUT"), QStringLiteral("40000"));
        QCOMPARE(text("txtValTreshold"), QStringLiteral("2.5"));
        QCOMPARE(text("txtDelay"), QStringLiteral("20"));
        QCOMPARE(text("txtVoltage"), QStringLiteral("24.3"));
        QCOMPARE(ctl("buttOUTKorvik(0)")->property("picture").toInt(), 2);
        QVERIFY(!page->link().modCom().PortOpen());
        QVERIFY(!shared().StartComm);
        QVERIFY(ctl("buttStartDOUT")->isEnabled());

        // Start, watch and switch.
        press(QStringLiteral("buttStartDOUT"));
        QVERIFY(page->isPolling());
        QCOMPARE(text("labFW"), QStringLiteral("Firmware rel: 5"));
        sim.setReg(40009, 250);
        QTRY_COMPARE(text("txtVoltage"), QStringLiteral("25"));
        press(QStringLiteral("buttOUTKorvik(9)"));
        QCOMPARE(sim.reg(40003), quint16(0x0201));
        QTRY_COMPARE(ctl("buttOUTKorvik(9)")->property("picture").toInt(), 2);
        press(QStringLiteral("buttStopDOUT"));
        QVERIFY(!page->isPolling());

        // Diagnostics and defaults, idle.
        press(QStringLiteral("shDamage(1)"));
        QCOMPARE(sim.reg(40004), quint16(0x0004));
        press(QStringLiteral("shDefault(5)"));
        QCOMPARE(sim.reg(40005), quint16(0x0020));

        // Every setting, then Write.
        press(QStringLiteral("labAddressDOUT"));
        press(QStringLiteral("labSafetimeDOUT"));
        press(QStringLiteral("checkParity"));
        press(QStringLiteral("OptionEven"));
        press(QStringLiteral("CheckFailLed"));
        auto choose = [this](const QString& name, const QString& text) { // as the user chooses
            QComboBox* c = list(name);
            test::personPicks(c, c->findText(text));
            emit c->activated(c->currentIndex());
        };
        choose(QStringLiteral("cbBaudDOUT"), QStringLiteral("19200"));
        choose(QStringLiteral("ComboFailLed"), QStringLiteral("slow blink"));
        test::personTypes(qobject_cast<QLineEdit*>(ctl("txtValTreshold")), QStringLiteral("12.5"));
        test::personTypes(qobject_cast<QLineEdit*>(ctl("txtDelay")), QStringLiteral("7"));
        press(QStringLiteral("buttWEEPDOUT"));
        QCOMPARE(ui.messageTexts().last(), QStringLiteral("EEProm updated! Now you have to restart the module "));

        // The power restart: the module follows its new address, rate and parity.
        sim.restart();
        QCOMPARE(sim.address(), 17);
        QCOMPARE(sim.baud(), 19200);
        QCOMPARE(sim.parity(), 'e');
        shared().ModuleAddress = 17;
        shared().CommSettings = QStringLiteral("19200,n,8,1"); // a pseudo-terminal takes no parity
        qobject_cast<QLineEdit*>(ctl("txtDelay"))->clear();
        QVERIFY2(page->ReadEEPromFlags(), qPrintable(ui.status(1) + " / " + ui.status(2)));
        QCOMPARE(text("labAddressDOUT"), QStringLiteral("17"));
        QCOMPARE(text("labSafetimeDOUT"), QStringLiteral("1500"));
        QCOMPARE(list("cbBaudDOUT")->currentText(), QStringLiteral("19200"));
        QVERIFY(checked("checkParity") && checked("OptionEven"));
        QVERIFY(checked("CheckFailLed"));
        QCOMPARE(list("ComboFailLed")->currentIndex(), 1);
        QCOMPARE(text("txtValTreshold"), QStringLiteral("12.5"));
        QCOMPARE(text("txtDelay"), QStringLiteral("7"));
    }
};

QTEST_MAIN(TestPreskoScan)
#include "test_preskoscan.moc"
