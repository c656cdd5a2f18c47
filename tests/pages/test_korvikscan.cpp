// A technician's round with the whole program: the device scan finds a
// simulated Korvik (40001 = 0x0203), opens its page and reads its settings;
// then write EEPROM what the page shows, reset, start at the new settings,
// switch an output, a safe state and a flag.
#include "digitaloutpages.h"
#include "korvik.h"
#include "modcom.h"
#include "scanfixture.h"

#include <QMdiArea>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimOutcome;
using kalvix::sim::SimRequest;

class TestKorvikScan : public QObject, test::ScanFixture {
    Q_OBJECT

    QStringList answered(bool reads) const
    {
        QStringList out;
        for (const SimRequest& r : sim.requests())
            if (r.outcome == SimOutcome::Answered && r.isRead() == reads)
                out << QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue);
        return out;
    }

private Q_SLOTS:
    void initTestCase() { scanAtStartUp(); }
    void cleanup() { endProgram(); }

    void scanWriteResetStart()
    {
        QVERIFY(useModel(QStringLiteral("Korvik")));
        sim.setFirmware(3);
        sim.setReg(40002, 0x0005);
        sim.setReg(40003, 0x0003);
        sim.setReg(40004, 50);
        sim.setReg(40005, 0x0088);
        sim.setReg(40070, 0x0207); // the module takes 19200 and address 7 at its next reset
        QVERIFY2(startProgram(registerDigitalOutPages), qPrintable(sim.errorString()));

        auto* page = openedPage<Korvik>(PageKorvik);
        QVERIFY(page);
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageKorvik));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(PageKorvik));
        QCOMPARE(ui.status(2), QStringLiteral("Connected to Korvik, COM1,9600,n,8,1  Module Address:1"));
        // The scan's read, then the page's six.
        QCOMPARE(answered(true),
                 QStringList({"40001=1", "40001=1", "40002=1", "40003=1", "40004=1", "40005=1", "40070=1"}));
        QVERIFY(answered(false).isEmpty());
        QCOMPARE(list(QStringLiteral("BaudDOUT"))->count(), 7);
        QCOMPARE(list(QStringLiteral("BaudDOUT"))->currentText(), QStringLiteral("19200"));
        QCOMPARE(text("AddressDOUT"), QStringLiteral("7"));
        QCOMPARE(text("SafetimeDOUT"), QStringLiteral("50"));
        QVERIFY(checked("CheckDOUT1") && checked("CheckDOUT5") && !checked("CheckDOUT2"));
        QCOMPARE(ctl("SafeKorvik2")->property("picture").toInt(), 2);
        QCOMPARE(ctl("OutKorvik3")->property("picture").toInt(), 2);
        QVERIFY(!page->link().modCom().PortOpen());
        QVERIFY(!shared().StartComm);

        // Write EEPROM sends what the device read showed; the reset applies it.
        sim.clearRequests();
        press("WEEPDOUT");
        QCOMPARE(answered(false), QStringList({"40067=3", "40068=50", "40069=136", "40070=519"}));
        press("ResetDOUT");
        QVERIFY(ui.messageTexts().contains(QStringLiteral("Module is Resetted!")));
        QCOMPARE(sim.address(), 7);
        QCOMPARE(sim.baud(), 19200);

        // Start at the module's new settings: the page shows them.
        shared().ModuleAddress = 7;
        shared().CommSettings = QStringLiteral("19200,n,8,1");
        press("StartDOUT");
        QVERIFY(page->isPolling());
        QCOMPARE(text("FirmwDOUT"), QStringLiteral("Firmware rel:  3"));
        QCOMPARE(text("AddressDOUT"), QStringLiteral("7"));
        QCOMPARE(list(QStringLiteral("BaudDOUT"))->currentText(), QStringLiteral("19200"));
        QCOMPARE(ctl("OutKorvik1")->property("picture").toInt(), 1); // outputs start from their copy

        press("OutKorvik2");
        QCOMPARE(sim.reg(40002), quint16(0x0002));
        press("SafeKorvik1");
        QCOMPARE(sim.reg(40003), quint16(0x0002));
        QCOMPARE(sim.reg(40005), quint16(0x0088));
        press("CheckDOUT2");
        QCOMPARE(sim.reg(40005), quint16(0x0089));
        QTRY_COMPARE(ctl("OutKorvik2")->property("picture").toInt(), 2);
        press("StopDOUT");
        QVERIFY(!page->isPolling());
        QVERIFY(!ctl("OutKorvik2")->isEnabled());
    }
};

QTEST_MAIN(TestKorvikScan)
#include "test_korvikscan.moc"
