/*
 * Checks the state that all pages share and the registry of loaded pages, without a module or a
 * serial port. The tests work on the one object behind shared(), so it is reset before each of
 * them. The page registry is separate state, which loadTokens clears for itself. Test pages then
 * stand in for real ones, to show how a loading gets its token and how a page picks the buffer
 * that a block read fills.
 */
#include "pageapi.h"
#include "state.h"
#include "testpage.h"
#include "ui.h"

#include <QtTest>

using namespace kalvix;

class TestState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so a value set by one
    // cannot reach the next.
    void init() { resetSharedState(); }

    void nrFinestraEmptyComparesAsZero()
    {
        // An unset page number reads as 0, which must differ from the home page's -1, or "nothing
        // chosen" would pass for "home".
        QVERIFY(!shared().NrFinestra.has_value());
        QCOMPARE(shared().nrFinestra(), 0);
        QVERIFY(shared().nrFinestra() != PageHome);
        shared().NrFinestra = PageHome;
        QCOMPARE(shared().nrFinestra(), -1);
    }

    void bufferHoldsNumbersOrTheirText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("number") << QVariant(771) << 771 << true;
        QTest::newRow("text") << QVariant(QStringLiteral("771")) << 771 << true;
        // The comma is the decimal separator, and the half rounds up: 2,5 gives 3, where rounding
        // to even would give 2.
        QTest::newRow("comma") << QVariant(QStringLiteral("2,5")) << 3 << true;
        // A failed conversion returns 0, which is also a valid reading, so only the flag tells the
        // two apart.
        QTest::newRow("garbage") << QVariant(QStringLiteral("x7")) << 0 << false;
        QTest::newRow("empty") << QVariant() << 0 << false;
    }
    void bufferHoldsNumbersOrTheirText()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        QFETCH(bool, ok);
        // Starts as the opposite of the expected flag, so the test passes only if bufferInt really
        // writes it.
        bool good = !ok;
        QCOMPARE(bufferInt(value, &good), expected);
        QCOMPARE(good, ok);
    }

    // Program start: everything empty; the main window's load values on top.
    void startupValues()
    {
        // A reference, so the checks after setStartupValues() see the new values.
        SharedState& s = shared();
        QVERIFY(s.CommSettings.isEmpty());
        QCOMPARE(s.ComPort, 0);
        QVERIFY(!s.ReadBuffer[1].isValid());
        s.NrFinestra.reset();
        s.ReadCount = 7;
        setStartupValues();
        QCOMPARE(s.CommSettings, QStringLiteral("9600,n,8,1"));
        QCOMPARE(s.ComPort, 1);
        QCOMPARE(s.ModuleAddress, 1);
        QVERIFY(s.DeviceFamilyFlag);
        QCOMPARE(s.AutoScan, 1);
        QVERIFY(!s.StartComm);
        // Block data starts at element 1, so element 0 is not checked.
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(s.ReadBuffer[i], QVariant(0));
        QVERIFY(!s.NrFinestra.has_value()); // still nothing until a page is chosen
        QCOMPARE(s.ReadCount, 7);           // not a start-up value: untouched
        QVERIFY(!s.ReadBufferA[1].isValid());
    }

    void pageTable()
    {
        QVERIFY(!modelPageInfo(PageHome));
        QVERIFY(!modelPageInfo(13));
        int codes = 0;
        // Page numbers in this range have no holes; 13, refused above, lies outside it.
        for (int n = PageTamsel; n <= PagePemmet2; ++n) {
            const PageInfo* p = modelPageInfo(n);
            QVERIFY(p);
            QCOMPARE(p->number, n);
            codes += p->modelCode;
            QCOMPARE(p->velmarFamily, n != PageWexlin && n != PageLintor);
        }
        QCOMPARE(modelPageInfo(PageUlvane)->modelCode, 10);
        QCOMPARE(modelPageInfo(PageGaveth)->modelCode, 7);
        QCOMPARE(modelPageInfo(PagePemmet2)->modelCode, 22);
        // The sum catches a changed code on any page in the loop, including those not checked by
        // name above.
        QCOMPARE(codes, 1 + 2 + 3 + 4 + 7 + 6 + 10 + 12 + 11 + 8 + 13 + 15 + 22);
    }

    // A loading is told apart from the next loading under the same number,
    // even at the same address.
    void loadTokens()
    {
        pages::clear();
        // Token 0 means that no page is loaded under this number.
        QCOMPARE(pages::loadToken(PageKorvik), quint64(0));
        quint64 first = 0;
        {
            // The inner scope destroys the page while it is still loaded, which is what the check
            // after the brace needs.
            test::TestPage page(PageKorvik);
            page.load();
            first = pages::loadToken(PageKorvik);
            QVERIFY(first != 0);
            page.load(); // announced again: the same loading
            QCOMPARE(pages::loadToken(PageKorvik), first);
            page.unload();
            QCOMPARE(pages::loadToken(PageKorvik), quint64(0));
            QVERIFY(!pages::loaded(PageKorvik));
            page.load();
            QVERIFY(pages::loadToken(PageKorvik) != first);
            // Keeps the token of the last loading, so the final comparison is against the page
            // that was just destroyed.
            first = pages::loadToken(PageKorvik);
        }
        QVERIFY(!pages::loaded(PageKorvik)); // the page unregisters itself
        test::TestPage again(PageKorvik);
        again.load();
        QVERIFY(pages::loadToken(PageKorvik) != first);
    }

    void blockTargetSizes()
    {
        test::TestPage page(PageUlvane);
        QCOMPARE(page.blockTargetSize(), 20); // ReadBuffer
        page.useCommstep(1);
        // The target is element 1, not 0, and the size counts from there: elements 1 to 9.
        QCOMPARE(page.blockTarget(), &shared().ReadBufferA[1]);
        QCOMPARE(page.blockTargetSize(), 9);
        page.useCommstep(2);
        QCOMPARE(page.blockTarget(), &shared().ReadBufferB[1]);
        QCOMPARE(page.blockTargetSize(), 9);
        // A buffer of the page's own: the base knows nothing of its length.
        page.useCommstep(0);
        QVariant own[3];
        page.target = &own[0];
        page.targetSize = 3;
        QCOMPARE(page.blockTargetSize(), 3);
        // The qualified call skips the test page's override and runs the base version, which
        // answers 0 for a buffer it does not know.
        QCOMPARE(page.ModelPageApi::blockTargetSize(), 0);
    }

    void nullInterfaceKeepsStatusFields()
    {
        // This test program installs no user interface, so ui() must still hand out an object that
        // remembers each status field by its number.
        setStatusText(1, QStringLiteral("unable to write 40005"));
        QCOMPARE(ui().status(1), QStringLiteral("unable to write 40005"));
        QCOMPARE(ui().status(2), QString());
    }
};

QTEST_GUILESS_MAIN(TestState)
#include "test_state.moc"
