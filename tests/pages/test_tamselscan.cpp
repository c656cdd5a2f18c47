// A technician's round with the whole program: the device scan finds a
// simulated Tamsel (40001 = 0x0102), opens its page and reads its settings;
// then start, watch, edit, write EEPROM, reset, and see the new settings.
#include "modcom.h"
#include "scanfixture.h"
#include "tamsel.h"

#include <QMdiArea>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimRequest;

class TestTamselScan : public QObject, test::ScanFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { scanAtStartUp(); }
    void cleanup() { endProgram(); }

    void scanStartEditWriteReset()
    {
        answerEntries({QStringLiteral("50")});
        QVERIFY(useModel(QStringLiteral("Tamsel")));
        sim.setReg(40002, 0x0003);
        sim.setReg(40003, 120);
        sim.setReg(40008, 20);
        sim.setReg(40009, 0x0001);
        sim.setReg(40073, 0x0001);
        QVERIFY2(startProgram(), qPrintable(sim.errorString())); // scans: COM1 answers at 9600

        auto* page = openedPage<Tamsel>(PageTamsel);
        QVERIFY(page);
        auto* baud = list(QStringLiteral("BaudDIN"));

        // The scan opened the page and let it read the module.
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageTamsel));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(PageTamsel));
        QCOMPARE(ui.status(2), QStringLiteral("Connected to Tamsel, COM1,9600,n,8,1  Module Address:1"));
        QCOMPARE(text("FirmwDIN"), QStringLiteral("FW. Release: 2"));
        QCOMPARE(baud->count(), 5);
        QCOMPARE(baud->currentText(), QStringLiteral("9600"));
        QCOMPARE(text("FilterDIN"), QStringLiteral("20"));
        QCOMPARE(text("AddressDIN"), QStringLiteral("1"));
        QCOMPARE(text("TotIN(0)"), QStringLiteral("120"));
        QVERIFY(checked("CheckDIN2"));
        QCOMPARE(page->flagWord(), quint16(0x0001));
        QVERIFY(!page->link().modCom().PortOpen());
        QVERIFY(!shared().StartComm);

        // Start and watch the inputs and counters change.
        press("StartDIN");
        QVERIFY(page->isPolling());
        QCOMPARE(text("FirmwDIN"), QStringLiteral("Firmware rel: 2"));
        sim.setReg(40002, 0x0010);
        sim.setReg(40003, 32768);
        QTRY_COMPARE(text("TotIN(0)"), QStringLiteral("32768"));
        QTRY_COMPARE(ctl("BargDIN1")->property("percent").toInt(), 50);

        // Edit: a flag live, the filter for the EEPROM; write; reset.
        press("CheckDIN4");
        QCOMPARE(sim.reg(40009), quint16(0x0003));
        press("FilterDIN");
        QCOMPARE(text("FilterDIN"), QStringLiteral("50"));
        sim.clearRequests();
        press("WEEPDIN");
        QStringList written;
        for (const SimRequest& r : sim.requests())
            if (r.isWrite())
                written << QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue);
        QCOMPARE(written, QStringList({"40072=50", "40073=3", "40074=257"}));
        QVERIFY(page->isPolling());
        press("ResetDIN");
        QVERIFY(!page->isPolling());
        QVERIFY(ui.messageTexts().contains(QStringLiteral("Module is Resetted! Comunication Stopped")));

        // After the reset the module runs with the new settings.
        QCOMPARE(sim.reg(40008), quint16(50));
        page->ReadEEPromFlags();
        QCOMPARE(text("FilterDIN"), QStringLiteral("50"));
        QVERIFY(checked("CheckDIN4") && checked("CheckDIN2"));
        QCOMPARE(text("TotIN(0)"), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestTamselScan)
#include "test_tamselscan.moc"
