// The way Write EEPROM's refusal gives to read the module, followed as the
// technician would in the program: after a failed read of the settings the
// refusal names Check Connection only where the scan finds the module
// (address 1 at 38400, 9600 or 2400 baud, no parity), and the way it names
// does read the settings, after which Write EEPROM sends the module's words.
#include "allpagemodels.h"
#include "modelpage.h"
#include "scanfixture.h"
#include "settingsfile.h"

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

    // A Presko whose activation read fails part way (the model answered):
    // the refusal names activating the page again, Start and a settings
    // file, and each of them, followed, reads (or gives) every setting, after
    // which Write EEPROM sends.
    void preskoEveryWayItNames_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("activate again") << "activate the stopped page again";
        QTest::newRow("Start") << "press Start, which reads them";
        QTest::newRow("settings file") << "load a settings file";
    }
    void preskoEveryWayItNames()
    {
        QFETCH(QString, way);
        QVERIFY(useModel(QStringLiteral("Presko")));
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QTRY_VERIFY(openedPage<ModelPage>(PagePresko));
        auto* page = openedPage<ModelPage>(PagePresko);
        QTRY_VERIFY(!shared().ScanRunning && !page->isActing());
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Module);
        const QString file = dir.filePath(QStringLiteral("presko.txt"));
        QVERIFY(SaveData(file));

        QVERIFY(sim.injectFaultAt(40010, sim::SimFault::Exception, 1, 2));
        page->windowDeactivated();
        page->windowActivated();
        QTRY_VERIFY(!page->isActing());
        sim.clearFaults();
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Unknown);
        QVERIFY(writeEeprom(page).isEmpty());
        QCOMPARE(ui.messageTexts().size(), 1);
        QVERIFY2(ui.messageTexts().first().contains(way), qPrintable(ui.messageTexts().first()));

        if (way.startsWith(QLatin1String("activate"))) {
            page->windowDeactivated();
            page->windowActivated();
        } else if (way.startsWith(QLatin1String("press Start"))) {
            page->startButton()->click();
            QTRY_VERIFY(page->isPolling());
            const int from = sim.requestCount();
            QTRY_VERIFY(sim.requestCount() > from + 3);
            page->stopButton()->click();
        } else {
            QVERIFY(LoadData(file));
        }
        QTRY_VERIFY(!page->isPolling() && !page->isActing());
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Module);
        QVERIFY2(!writeEeprom(page).isEmpty(), qPrintable(ui.messageTexts().join(" / ")));
    }
};

QTEST_MAIN(TestReadAdvice)
#include "test_readadvice.moc"
