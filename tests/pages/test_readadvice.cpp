// The way Write EEPROM's refusal gives to read the module, followed as the
// technician would in the program: after a failed read of the settings the
// refusal names Check Connection only where the scan finds the module
// (address 1 at 38400, 9600 or 2400 baud, no parity), and the way it names
// does read the settings, after which Write EEPROM sends the module's words.
#include "allpagemodels.h"
#include "modelpage.h"
#include "scanfixture.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

using namespace kalvix;

class TestReadAdvice : public QObject, test::ScanFixture {
    Q_OBJECT

    // The page's own read of its settings, made to fail.
    static void failRead(ModelPage* page, sim::SimModule& sim)
    {
        sim.injectFault(sim::SimFault::Silence, -1);
        if (page->row().scan.steps.contains(ScanStep::ReadInputType))
            page->ReadInputType();
        else
            page->ReadEEPromFlags();
        sim.clearFaults();
    }

    // Write EEPROM pressed: the writes sent (after the model check).
    QList<sim::SimRequest> writeEeprom(ModelPage* page)
    {
        ui.clear();
        sim.clearRequests();
        page->writeEepromButton()->click();
        QList<sim::SimRequest> out;
        for (const sim::SimRequest& r : sim.requests())
            if (r.isWrite())
                out << r;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        scanAtStartUp();
        registerPages = test::registerAllPageModels;
    }
    void cleanup() { endProgram(); }

    // A module the scan finds: Check Connection, run from the Options menu,
    // reads the settings again.
    void checkConnectionReadsThem_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("pageNumber");
        QTest::newRow("Tamsel") << "Tamsel" << int(PageTamsel);
        QTest::newRow("Dravon") << "Dravon" << int(PageDravon);
        QTest::newRow("Hobrel") << "Hobrel" << int(PageHobrel);
    }
    void checkConnectionReadsThem()
    {
        QFETCH(QString, model);
        QFETCH(int, pageNumber);
        QVERIFY(useModel(model));
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QTRY_VERIFY(openedPage<ModelPage>(pageNumber));
        auto* page = openedPage<ModelPage>(pageNumber);
        QTRY_VERIFY(!shared().ScanRunning && !page->isActing());
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Module);

        failRead(page, sim);
        QVERIFY(writeEeprom(page).isEmpty());
        QCOMPARE(ui.messageTexts().size(), 1);
        QVERIFY2(ui.messageTexts().first().contains(QStringLiteral("run Check Connection from the Options menu")),
                 qPrintable(ui.messageTexts().first()));

        auto* checkConnection = w->findChild<QAction*>(QStringLiteral("mnuCheckconnection"));
        QVERIFY(checkConnection);
        checkConnection->trigger();
        QTRY_VERIFY(!shared().ScanRunning && !page->isActing());
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Module);
        QVERIFY2(!writeEeprom(page).isEmpty(), qPrintable(ui.messageTexts().join(" / ")));
    }

    // A module at address 5, 19200 baud, set on the PC-Setup page: the scan
    // cannot find it, so the refusal does not send the technician there; it
    // names Start, which reads the settings.
    void awayFromTheScanStartReadsThem()
    {
        QVERIFY(useModel(QStringLiteral("Korvik")));
        sim.setAddress(5);
        sim.setBaud(19200);
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QTRY_VERIFY(!shared().ScanRunning);
        SharedState& s = shared();
        s.CommSettings = QStringLiteral("19200,n,8,1");
        s.ModuleAddress = 5;
        w->choosePage(PageKorvik);
        auto* page = openedPage<ModelPage>(PageKorvik);
        QVERIFY(page);
        QVERIFY(page->ReadEEPromFlags());
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Module);

        failRead(page, sim);
        QVERIFY(writeEeprom(page).isEmpty());
        QCOMPARE(ui.messageTexts().size(), 1);
        const QString refusal = ui.messageTexts().first();
        QVERIFY2(!refusal.contains(QStringLiteral("run Check Connection")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("press Start, which reads them")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("PC-Setup")), qPrintable(refusal));

        page->startButton()->click();
        QTRY_VERIFY(page->isPolling());
        const int from = sim.requestCount();
        QTRY_VERIFY(sim.requestCount() > from + 3);
        page->stopButton()->click();
        QTRY_VERIFY(!page->isPolling() && !page->isActing());
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Module);
        QVERIFY2(!writeEeprom(page).isEmpty(), qPrintable(ui.messageTexts().join(" / ")));
    }
};

QTEST_MAIN(TestReadAdvice)
#include "test_readadvice.moc"
