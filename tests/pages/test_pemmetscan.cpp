// A technician's round with the whole program and a simulated Pemmet or
// Yarvel: the scan finds it and opens the Pemmet page with the module's
// channel count and settings; start and watch the values.
#include "frmpemmet.h"
#include "scanfixture.h"
#include "temperaturepages.h"

#include <QtTest>

using namespace kalvix;

class TestPemmetScan : public QObject, test::ScanFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { scanAtStartUp(); }
    void cleanup() { endProgram(); }

    void scanOpensPage_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("notice");
        QTest::newRow("Pemmet") << "Pemmet" << 4 << "";
        QTest::newRow("Yarvel") << "Yarvel" << 3 << "Yarvel, only 3 channels available";
    }
    void scanOpensPage()
    {
        QFETCH(QString, model);
        QFETCH(int, channels);
        QFETCH(QString, notice);
        QVERIFY(useModel(model));
        sim.setReg(40040, 0x08); // Kelvin, one decimal digit
        sim.setReg(40062 + 16 * (channels - 1), 0x0301);
        sim.setReg(40003, 2981);
        registerPages = registerTemperaturePages;
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));

        auto* page = openedPage<FrmPemmet>(PagePemmet);
        QVERIFY(page);
        // The search's progress text goes once its module is found and read.
        QVERIFY2(ui.status(1) != QStringLiteral("Check if a device is on line..."), qPrintable(ui.status(1)));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PagePemmet));
        QCOMPARE(page->channelCount(), channels);
        if (!notice.isEmpty())
            QVERIFY(ui.statusHistory.contains(QStringLiteral("1:") + notice));
        QCOMPARE(ui.status(2), QStringLiteral("Connected to %1, COM1,9600,n,8,1  Module Address:1").arg(model));
        QCOMPARE(list(QStringLiteral("cbDecimalNumbers"))->currentText(), QStringLiteral("1"));
        const QString last = controlArrayName(QStringLiteral("cbSensorType"), channels - 1);
        QCOMPARE(list(last)->currentText(), QStringLiteral("3-NI100"));
        QCOMPARE(ctl(controlArrayName(QStringLiteral("cbSensorType"), 3))->isEnabled(), channels == 4);
        QVERIFY(!page->link().modCom().PortOpen());

        press(QStringLiteral("StartPemmet"));
        QVERIFY(page->isPolling());
        QTRY_COMPARE(text(QStringLiteral("labTI_RTD(0)")), QStringLiteral("298.1"));
        press(QStringLiteral("StopPemmet2"));
        QVERIFY(!page->isPolling());
    }
};

QTEST_MAIN(TestPemmetScan)
#include "test_pemmetscan.moc"
