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

    // The registers each row names, as numbers: the start blocks and the
    // polled block (first register, count), the reset, firmware and
    // copy-read registers, the single reads after each block (first, count,
    // element) and the Write EEPROM registers in their order. The rows build
    // them from the pages' register maps and declarations; the numbers here
    // are the modules'.
    void rowsNameTheModulesRegisters_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("startBlocks");
        QTest::addColumn<QList<int>>("pollBlock");
        QTest::addColumn<int>("reset");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("copyRead");
        QTest::addColumn<QList<int>>("extraReads");
        QTest::addColumn<QList<int>>("eeprom");
        auto span = [](int first, int last) {
            QList<int> regs;
            for (int r = first; r <= last; ++r)
                regs << r;
            return regs;
        };
        const QList<int> none;
        const QList<int> noExtra{0, 0, 0};
        QTest::newRow("Tamsel") << int(PageTamsel) << QList<int>{40002, 9} << QList<int>{40002, 9} << 40011 << 0 << 0
                                << noExtra << QList<int>{40072, 40073, 40074};
        QTest::newRow("Ulvane") << int(PageUlvane) << QList<int>{40002, 9} << QList<int>{40002, 9} << 40022 << 0 << 0
                                << noExtra << QList<int>{40084, 40082, 40085, 40083};
        QTest::newRow("Dravon") << int(PageDravon) << QList<int>{40002, 12} << QList<int>{40002, 12} << 40013 << 0
                                << 40073 << noExtra << span(40066, 40072) + QList<int>{40074, 40073};
        QTest::newRow("Meralt") << int(PageMeralt) << QList<int>{40002, 10, 40011, 12} << QList<int>{40011, 12} << 40022
                                << 0 << 0 << noExtra << span(40066, 40083);
        QTest::newRow("Brisko") << int(PageBrisko) << none << QList<int>{40004, 4} << 40008 << 40010 << 0 << noExtra
                                << QList<int>{40068, 40066, 40067, 40069, 40070, 40071};
        QTest::newRow("Hobrel") << int(PageHobrel) << QList<int>{40002, 10} << QList<int>{40012, 5} << 40012 << 0
                                << 40066 << noExtra << span(40067, 40075) + QList<int>{40066};
        QTest::newRow("Wexlin") << int(PageWexlin) << QList<int>{40002, 10} << QList<int>{40012, 5} << 40012 << 0 << 0
                                << noExtra << span(40067, 40075);
        QTest::newRow("Gaveth") << int(PageGaveth) << QList<int>{40002, 11, 40013, 12} << QList<int>{40013, 12} << 40016
                                << 0 << 40066 << noExtra << span(40067, 40079) + QList<int>{40066};
        QTest::newRow("Lintor") << int(PageLintor) << QList<int>{40002, 11, 40013, 12} << QList<int>{40013, 12} << 40016
                                << 0 << 0 << noExtra << span(40067, 40079);
        QTest::newRow("Pemmet") << int(PagePemmet) << none << QList<int>{40002, 5} << 0 << 0 << 0 << noExtra
                                << QList<int>{40040, 40062, 40063, 40078, 40079, 40094, 40095, 40110, 40111, 40035};
        QTest::newRow("Pemmet2") << int(PagePemmet2) << none << QList<int>{40002, 5} << 0 << 0 << 0
                                 << QList<int>{40016, 4, 6} << QList<int>{40037, 40038, 40039, 40040, 40036, 40035};
    }
    void rowsNameTheModulesRegisters()
    {
        QFETCH(int, page);
        test::registerAllPageModels();
        const PageRow* row = pageRow(page);
        QVERIFY(row);
        QList<int> blocks;
        for (const PolledBlock& b : row->startBlocks)
            blocks << b.start << b.count;
        QTEST(blocks, "startBlocks");
        QTEST((QList<int>{row->pollBlock.start, row->pollBlock.count}), "pollBlock");
        QTEST(row->resetRegister, "reset");
        QTEST(row->firmwareRegister, "firmware");
        QTEST(row->copyReadAfterBlock.reg, "copyRead");
        const BlockExtraReads& x = row->blockExtraReads;
        QTEST((QList<int>{x.first, x.count, x.element}), "extraReads");
        QTEST(row->eepromRegisters, "eeprom");
    }
};

QTEST_MAIN(TestPageTable)
#include "test_pagetable.moc"
