// How often a request goes on the line, page by page and by what the page
// does: the declared table, and for a few pages the tries a silent module
// actually sees.
#include "allpagemodels.h"
#include "devicescan.h"
#include "dlgcalform.h"
#include "modelpage.h"
#include "pagefixture.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimFault;

Q_DECLARE_METATYPE(kalvix::Retries)

namespace {

const Retries k3{3, 3};
const Retries k6{6, 6};

} // namespace

class TestRetryPolicy : public QObject, test::PageFixture {
    Q_OBJECT

    std::unique_ptr<ModelPage> m_page;

    // The one-word reads of 40001 the module received.
    int modelReads() const
    {
        int n = 0;
        for (const sim::SimRequest& r : sim->requests())
            if (r.isRead() && r.countOrValue == 1 && r.reg == 40001)
                ++n;
        return n;
    }

private slots:
    void initTestCase() { test::registerAllPageModels(); }
    void cleanup()
    {
        if (m_page && m_page->isPolling())
            m_page->StopCommunication();
        m_page.reset();
        if (sim)
            sim->clearFaults();
    }

    // Page, what it does, retries: idle requests (the page's own set-up),
    // Start, a device read inside Start, the polling.
    void declaredTable_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<Retries>("idle");
        QTest::addColumn<Retries>("start");
        QTest::addColumn<Retries>("startRead");
        QTest::addColumn<Retries>("polling");
        const QList<int> older{PageTamsel, PageKorvik, PageDravon, PageMeralt, PageGaveth, PageHobrel,
                               PageUlvane, PageWexlin, PageLintor, PagePemmet, PagePemmet2};
        for (int page : older)
            QTest::newRow(qPrintable(pageRow(page)->modelName)) << page << k3 << k3 << k3 << k3;
        // 6 when idle; Start opens with 3 and polls with them.
        QTest::newRow("Presko") << int(PagePresko) << k6 << k3 << k3 << k3;
        // 6 when idle; Start opens with 3, its settings read sets the port up
        // as when idle, and the polling keeps those.
        QTest::newRow("Brisko") << int(PageBrisko) << k6 << k3 << k6 << k6;
    }
    void declaredTable()
    {
        QFETCH(int, page);
        QFETCH(Retries, idle);
        QFETCH(Retries, start);
        QFETCH(Retries, startRead);
        QFETCH(Retries, polling);
        const PageRow* row = pageRow(page);
        QVERIFY(row);
        QCOMPARE(row->retries.idle, idle);
        QCOMPARE(row->retries.start, start);
        QCOMPARE(row->retries.startRead, startRead);
        QCOMPARE(row->retries.polling, polling);
    }

    // The scan's own master and the calibration dialog.
    void scanAndCalibration()
    {
        QCOMPARE(kScanRetries, (Retries{3, 1}));
        QCOMPARE(calibration::kCalibrationRetries, (Retries{2, 2}));
    }

    // A silent module sees each read as often as the table says: the model
    // check of an idle exchange, of Start, and a read while the page polls.
    void triesOnTheWire_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("idle");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("polling");
        QTest::newRow("Tamsel") << int(PageTamsel) << 3 << 3 << 3 << 3;
        QTest::newRow("Presko") << int(PagePresko) << 7 << 6 << 3 << 3;
        QTest::newRow("Brisko") << int(PageBrisko) << 3 << 6 << 3 << 6;
    }
    void triesOnTheWire()
    {
        QFETCH(int, page);
        QFETCH(int, firmware);
        QFETCH(int, idle);
        QFETCH(int, start);
        QFETCH(int, polling);
        QVERIFY2(setUpPage(page, firmware, 9600), qPrintable(sim->errorString()));
        m_page = shownPage<ModelPage>(page);
        QVERIFY(m_page);
        QTRY_VERIFY(!m_page->isActing()); // an activation read has ended

        // Idle: the page's own set-up.
        sim->clearRequests();
        sim->injectFault(SimFault::Silence, 50);
        bool ran = false;
        QCOMPARE(m_page->link().withCheckedModule([&] { ran = true; }), DeviceReadOutcome::NoAnswer);
        QVERIFY(!ran);
        QCOMPARE(modelReads(), idle);

        // Start: its model check with Start's retries; it fails.
        sim->clearFaults();
        sim->clearRequests();
        sim->injectFault(SimFault::Silence, 50);
        m_page->startButton()->click();
        QVERIFY(!m_page->isPolling());
        QCOMPARE(modelReads(), start);

        // Polling: a read between two block reads.
        sim->clearFaults();
        QVERIFY(startPolling(m_page.get()));
        m_page->readTimer()->stop();
        m_page->link().modCom().waitWhileBusy();
        sim->clearRequests();
        sim->injectFault(SimFault::Silence, 50);
        QCOMPARE(m_page->link().readRegister(40001).status, RegOutcome::Silent);
        QCOMPARE(modelReads(), polling);
        sim->clearFaults();
    }
};

QTEST_MAIN(TestRetryPolicy)
#include "test_retrypolicy.moc"
