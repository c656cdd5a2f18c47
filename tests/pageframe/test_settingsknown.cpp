// Write EEPROM never writes a page's defaults as if they were the module's:
// after the page's settings read failed it refuses and says how to read
// them, until a read succeeds or a settings file is loaded. A page that read
// nothing writes what the user set on it.
#include "allpagemodels.h"
#include "modelpage.h"
#include "pagefixture.h"

#include <QPushButton>
#include <QtTest>

using namespace kalvix;

class TestSettingsKnown : public QObject, test::PageFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::registerAllPageModels(); }

    void failedReadRefusesWrite_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QString>("howToRead");
        QTest::newRow("Presko") << int(PagePresko) << true << "press Start";
        QTest::newRow("Brisko") << int(PageBrisko) << true << "press Start";
        QTest::newRow("Pemmet2") << int(PagePemmet2) << false << "press Start";
        QTest::newRow("Korvik") << int(PageKorvik) << true << "run Check Connection";
    }
    void failedReadRefusesWrite()
    {
        QFETCH(int, pageNumber);
        QFETCH(bool, hasFile);
        QFETCH(QString, howToRead);
        QVERIFY(setUpPage(pageNumber, 5, 9600));
        auto page = shownPage<ModelPage>(pageNumber);
        QVERIFY(page);
        auto writeEeprom = [&] {
            ui.clear();
            sim->clearRequests();
            page->weepButton()->click();
            return writes().size();
        };

        // Read from the module: the page writes what it shows.
        QVERIFY2(page->readSettingsFromModule(), qPrintable(ui.status(1)));
        QVERIFY(page->settingsKnown());
        QVERIFY2(writeEeprom() > 0, qPrintable(ui.messageTexts().join(" / ")));
        std::optional<QByteArray> file;
        if (hasFile) {
            file = savedFile();
            QVERIFY(file);
        }

        // The settings read fails: the page shows its defaults, and Write
        // EEPROM refuses them with the reason and the way to read them.
        sim->injectFault(sim::SimFault::Silence, -1);
        QVERIFY(!page->readSettingsFromModule());
        sim->clearFaults();
        QVERIFY(!page->settingsKnown());
        QCOMPARE(writeEeprom(), 0);
        QCOMPARE(ui.messageTexts().size(), 1);
        const QString refusal = ui.messageTexts().first();
        QVERIFY2(refusal.contains(QStringLiteral("not read from the module")) && refusal.contains(howToRead),
                 qPrintable(refusal));
        QCOMPARE(sim->requestCount(), 0);

        // A settings file, or a good read, makes the values known again.
        if (hasFile) {
            QVERIFY2(loadFile(*file), qPrintable(ui.messageTexts().join(" / ")));
        } else {
            QVERIFY2(page->readSettingsFromModule(), qPrintable(ui.status(1)));
        }
        QVERIFY(page->settingsKnown());
        QVERIFY2(writeEeprom() > 0, qPrintable(ui.messageTexts().join(" / ")));
    }

    // A page that reads nothing when opened by its label: edited, then
    // written, without any read.
    void unreadPageWrites()
    {
        QVERIFY(setUpPage(PageGaveth, 5, 9600));
        auto page = shownPage<ModelPage>(PageGaveth);
        QVERIFY(page);
        QVERIFY(page->settingsKnown());
        entries.enqueue(QStringLiteral("7"));
        QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("AddressGaveth")), Qt::LeftButton);
        page->weepButton()->click();
        QVERIFY2(!writes().isEmpty(), qPrintable(ui.messageTexts().join(" / ")));
    }
};

QTEST_MAIN(TestSettingsKnown)
#include "test_settingsknown.moc"
