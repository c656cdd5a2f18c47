// A technician's round with the whole program: the device scan finds a
// simulated Gaveth (release 2) answering at 2400 baud, opens its page and
// reads its settings; then start, watch, edit, write EEPROM, reset, and see
// the new settings.
#include "analoginpages.h"
#include "armetor.h"
#include "gaveth.h"
#include "scanfixture.h"

#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimRequest;

class TestGavethScan : public QObject, test::ScanFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { scanAtStartUp(); }
    void cleanup() { endProgram(); }

    void scanAt2400StartEditWriteReset()
    {
        answerEntries({QStringLiteral("-2000")});
        QVERIFY(useModel(QStringLiteral("Gaveth")));
        sim.setBaud(2400); // 40002 and 40066 hold code 7
        sim.setReg(40004, 3);
        QVERIFY2(startProgram(registerAnalogInPages), qPrintable(sim.errorString()));

        auto* page = openedPage<Gaveth>(PageGaveth);
        QVERIFY(page);
        QCOMPARE(ui.status(2), QStringLiteral("Connected to Gaveth, COM1,2400,n,8,1  Module Address:1"));
        // The device read found code 7 before the release offered it: the
        // list built for release 2 shows it (mended).
        QCOMPARE(list(QStringLiteral("BaudGaveth"))->count(), 7);
        QCOMPARE(list(QStringLiteral("BaudGaveth"))->currentText(), QStringLiteral("2400"));
        QCOMPARE(text(QStringLiteral("AddressGaveth")), QStringLiteral("1"));
        QCOMPARE(list(QStringLiteral("FilterGaveth(0)"))->currentIndex(), 3);
        QVERIFY(!page->link().modCom().PortOpen());

        // Start and watch an input.
        press(QStringLiteral("StartGaveth"));
        QVERIFY(page->isPolling());
        sim.setReg(40022, quint16(-7500));
        QTRY_COMPARE(text(QStringLiteral("ValueGaveth(4)")), QStringLiteral("-7500"));
        QTRY_COMPARE(ctl(QStringLiteral("BargGaveth(1)"))->property("percent").toInt(), 75);

        // Edit: speed-up live; a start scale for the EEPROM; write; reset.
        press(QStringLiteral("CheckGaveth(0)"));
        QCOMPARE(sim.reg(40003), quint16(0x0002));
        press(QStringLiteral("ValueGaveth(6)"));
        sim.clearRequests();
        press(QStringLiteral("WEEPGaveth"));
        QStringList written;
        for (const SimRequest& r : sim.requests())
            if (r.isWrite())
                written << QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue);
        QCOMPARE(written.size(), 14);
        QCOMPARE(written[0], QStringLiteral("40067=2"));
        QCOMPARE(written[10], QStringLiteral("40077=63536"));
        QCOMPARE(written[13], QStringLiteral("40066=1793"));
        QVERIFY(page->isPolling());
        press(QStringLiteral("ResetGaveth"));
        QVERIFY(!page->isPolling());
        QVERIFY(ui.messageTexts().contains(QStringLiteral("Module is Resetted! Comunication Stopped")));

        // The module runs with the new settings; the page reads them.
        QCOMPARE(sim.reg(40013), quint16(-2000));
        QVERIFY(page->ReadEEPromFlags());
        QCOMPARE(text(QStringLiteral("ValueGaveth(6)")), QStringLiteral("-2000"));
        QVERIFY(checked(QStringLiteral("CheckGaveth(0)")));
    }
};

QTEST_MAIN(TestGavethScan)
#include "test_gavethscan.moc"
