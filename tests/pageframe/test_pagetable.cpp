// The registries of rows, settings-file lists and page creators that the
// page families fill at start-up.

#include "allpagemodels.h"
#include "pagetable.h"
#include "settingsfile.h"
#include "state.h"

#include <QSet>
#include <QWidget>
#include <QtTest>

using namespace kalvix;

class TestPageTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { clearPageModels(); }

    // Every model of the page table has its row once all families have
    // registered, under its own number and with the table's name and code.
    void everyModelHasItsRow()
    {
        test::registerAllPageModels();
        QSet<QString> windows;
        for (int n = PageTamsel; n <= PagePemmet2; ++n) {
            const PageInfo* info = modelPageInfo(n);
            const PageRow* row = pageRow(n);
            QVERIFY2(row, info->model);
            QCOMPARE(row->pageNumber, n);
            QCOMPARE(row->modelName, QLatin1String(info->model));
            QVERIFY(row->acceptsModelCode(info->modelCode));
            windows << row->formName;
            if (const SettingsList* list = settingsList(n))
                QCOMPARE(list->modelName, row->modelName);
        }
        QCOMPARE(windows.size(), 13); // no two page windows share a name
        // Registering the families again (as a test's init does) changes nothing.
        const PageRow before = *pageRow(PageUlvane);
        test::registerAllPageModels();
        QCOMPARE(*pageRow(PageUlvane), before);
    }

    // A number holds one row and one list: the same again is accepted, a
    // different one refused, the first kept; with a refused row nothing of
    // that model is registered.
    void secondEntryForANumberIsRefused()
    {
        PageRow row = pagerows::baseRow(PageKorvik);
        QCOMPARE(registerPageRow(row), Registration::Added);
        QCOMPARE(registerPageRow(row), Registration::AlreadyThere);
        PageRow other = row;
        other.resetRegister = 40099;
        QTest::ignoreMessage(QtWarningMsg, "page row refused: page 1 has a different one");
        QCOMPARE(registerPageRow(other), Registration::Refused);
        QCOMPARE(pageRow(PageKorvik)->resetRegister, 0);

        const SettingsList list = filelist::pageBuilt(PageKorvik, 0, {filelist::show()});
        QCOMPARE(registerSettingsList(list), Registration::Added);
        QCOMPARE(registerSettingsList(list), Registration::AlreadyThere);
        QTest::ignoreMessage(QtWarningMsg, "settings list refused: page 1 has a different one");
        QCOMPARE(registerSettingsList(filelist::pageBuilt(PageKorvik, 4, {})), Registration::Refused);
        QCOMPARE(settingsList(PageKorvik)->count, 0);

        QTest::ignoreMessage(QtWarningMsg, "page row refused: 13 is no model page");
        QCOMPARE(registerPageRow(pagerows::baseRow(13)), Registration::Refused);
        QVERIFY(!pageRow(13));

        PageRow dravon = pagerows::baseRow(PageDravon);
        QCOMPARE(registerPageModel(dravon), Registration::Added);
        dravon.resetRegister = 40013;
        QTest::ignoreMessage(QtWarningMsg, "page row refused: page 2 has a different one");
        const PageCreator creator = [](QWidget*) { return PageWidget{}; };
        QCOMPARE(registerPageModel(dravon, filelist::pageBuilt(PageDravon, 0, {}), creator), Registration::Refused);
        QVERIFY(!settingsList(PageDravon));
        QVERIFY(!hasPageCreator(PageDravon));
    }
};

QTEST_MAIN(TestPageTable)
#include "test_pagetable.moc"
