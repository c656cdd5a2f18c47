// A technician's round with the whole program: the device scan finds a
// simulated Dravon (release 3) answering at 38400 baud, opens its page and
// reads its settings; then start, watch, change a flag live, write EEPROM,
// reset, and see the new settings.
#include "armetor.h"
#include "dravon.h"
#include "processpages.h"
#include "scanfixture.h"

#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimRequest;

class TestDravonScan : public QObject, test::ScanFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { scanAtStartUp(); }
    void cleanup() { endProgram(); }

    void scanAt38400StartEditWriteReset()
    {
        QVERIFY(useModel(QStringLiteral("Dravon")));
        sim.setFirmware(3);
        sim.setBaud(38400);
        sim.setReg(40002, 0x0603); // input type 6, filter 3
        sim.setReg(40066, 0x0603);
        for (int reg : {40003, 40067})
            sim.setReg(reg, 800); // a measure full scale within type 6's limits
        QVERIFY2(startProgram(registerProcessPages), qPrintable(sim.errorString()));

        auto* page = openedPage<Dravon>(PageDravon);
        QVERIFY2(page, qPrintable(ui.status(1) + " | " + ui.status(2) + " | " + ui.messageTexts().join(" / ")));
        QVERIFY2(ui.status(2).startsWith(QStringLiteral("Connected to Dravon, COM1,38400,n,8,1")),
                 qPrintable(ui.status(2)));
        // The scan read the settings, then let the release shape the page.
        QCOMPARE(list(QStringLiteral("BaudDAQ"))->count(), 7);
        QCOMPARE(list(QStringLiteral("BaudDAQ"))->currentText(), QStringLiteral("38400"));
        QCOMPARE(text(QStringLiteral("AddressDAQ")), QStringLiteral("1"));
        QCOMPARE(list(QStringLiteral("InputTypeDAQ"))->currentIndex(), 5);
        QCOMPARE(list(QStringLiteral("InputFilterDAQ"))->currentIndex(), 3);
        QVERIFY(ctl(QStringLiteral("CheckDAQ4"))->isEnabled());
        QVERIFY(!page->link().modCom().PortOpen());

        // Start and watch the input.
        press(QStringLiteral("StartDAQ"));
        QVERIFY(page->isPolling());
        sim.setReg(40012, 7500);
        QTRY_COMPARE(text(QStringLiteral("InputScaledDAQ")), QStringLiteral("7500"));
        QTRY_COMPARE(ctl(QStringLiteral("BargDAQ1"))->property("percent").toInt(), 75);

        // Square root on, live; then Write EEPROM while polling, and reset.
        press(QStringLiteral("CheckDAQ1"));
        QCOMPARE(sim.reg(40010), quint16(0x0100));
        sim.clearRequests();
        press(QStringLiteral("WEEPDAQ"));
        QStringList written;
        for (const SimRequest& r : sim.requests())
            if (r.isWrite())
                written << QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue);
        QVERIFY2(written.size() == 9, qPrintable(ui.messageTexts().join(" / ") + " | " + ui.status(1)));
        QCOMPARE(written[0], QStringLiteral("40066=1539"));
        QCOMPARE(written[7], QStringLiteral("40074=256"));
        QVERIFY(page->isPolling());
        press(QStringLiteral("ResetDAQ"));
        QVERIFY(!page->isPolling());

        // The module runs with the new settings; the page reads them.
        QCOMPARE(sim.reg(40010), quint16(0x0100));
        QVERIFY(page->ReadEEPromFlags());
        QVERIFY(checked(QStringLiteral("CheckDAQ1")));
        QCOMPARE(list(QStringLiteral("InputTypeDAQ"))->currentIndex(), 5);
    }
};

QTEST_MAIN(TestDravonScan)
#include "test_dravonscan.moc"
