// The timed block read, through a real ModCom on a pseudo-terminal to the
// simulated module.
#include "modcom.h"
#include "pageapi.h"
#include "registers.h"
#include "scriptedui.h"
#include "replymargin.h"
#include "simmodule.h"
#include "state.h"
#include "testpage.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimModule;
using kalvix::sim::SimRequest;
using kalvix::test::TestPage;

namespace {
const QString kOk = QStringLiteral("OK");
const QString kError = QStringLiteral("ERROR! Wrong Comm.");
const QString kUntouched = QStringLiteral("untouched");
constexpr int kBaud = 38400;
} // namespace

class TestRegisters : public QObject {
    Q_OBJECT

    SimModule* m_sim = nullptr;
    test::ScriptedUserInterface* m_ui = nullptr;

    // A page on COM1 with its port open, registered under `number`.
    std::unique_ptr<TestPage> openPage(int number, int ioType = 0)
    {
        auto page = std::make_unique<TestPage>(number);
        page->ioType = ioType;
        ModCom& mc = page->modCom();
        mc.CommPort = 1;
        mc.Settings = QStringLiteral("38400,n,8,1");
        mc.Address = 1;
        mc.NumOfReadRetries = 1;
        mc.NumOfWriteRetries = 1;
        if (!mc.setPortOpen(true))
            qWarning() << "port:" << mc.lastError();
        page->label = kUntouched;
        page->load();
        return page;
    }

    // Polling page `n` on the block first..first+count-1.
    static void poll(int n, int first, int count)
    {
        shared().StartComm = true;
        shared().NrFinestra = n;
        shared().ReadStartAddress = first;
        shared().ReadCount = count;
    }

    static void fill(std::array<QVariant, 21>& b, const QVariant& v)
    {
        for (auto& e : b)
            e = v;
    }

    // Lets a read that should not happen have every chance to happen.
    // LeggiModulo, then the page's ModCom waited on until its block read,
    // the single reads after it and a tick held behind them are all reported.
    // A tick's outcome is told once its late window is over: until then.
    static void readAndWait(TestPage& page)
    {
        const qsizetype told = page.labelHistory.size();
        LeggiModulo();
        ModCom& com = page.modCom();
        for (int idle = 0; idle < 3;) {
            if (com.CommBusy()) {
                idle = 0;
                com.waitWhileBusy();
                continue;
            }
            QCoreApplication::sendPostedEvents(&com, QEvent::MetaCall);
            ++idle;
        }
        (void)QTest::qWaitFor([&] { return page.labelHistory.size() > told; }, 3 * com.lateWindowMs(8, 255));
    }

    void settle(TestPage& page)
    {
        page.modCom().waitWhileBusy();
        QTest::qWait(30);
    }

    // Fails the request that follows the one for register `after` (0: the next request).
    void failAfter(int after)
    {
        if (after == 0) {
            m_sim->injectFault(SimFault::Exception);
            return;
        }
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(m_sim, &SimModule::requestReceived, this, [this, after, conn](const SimRequest& r) {
            if (r.reg == after) {
                m_sim->injectFault(SimFault::Exception);
                disconnect(*conn);
            }
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sim = new SimModule(this);
        m_sim->setModelCode(22);
        m_sim->setFirmware(3);
        m_sim->setBaud(kBaud);
        m_sim->setAddress(1);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        sim::pointComAt(1, m_sim->linkPath());
        m_ui = new test::ScriptedUserInterface;
    }
    void cleanupTestCase() { delete m_ui; }

    void init()
    {
        resetSharedState();
        setStartupValues();
        pages::clear();
        m_sim->clearFaults();
        m_sim->clearRequests();
        m_ui->clear();
        for (int r = 40002; r <= 40020; ++r)
            m_sim->setReg(r, quint16(r - 40000));
    }

    // The block read does nothing unless a loaded page is polling.
    void inertUnlessPolling_data()
    {
        QTest::addColumn<bool>("startComm");
        QTest::addColumn<int>("nrFinestra");
        QTest::newRow("StartComm false") << false << int(PageKorvik);
        QTest::newRow("home page") << true << int(PageHome);
        QTest::newRow("page not loaded") << true << int(PageMeralt);
        QTest::newRow("no such page") << true << 13;
    }
    void inertUnlessPolling()
    {
        QFETCH(bool, startComm);
        QFETCH(int, nrFinestra);
        auto page = openPage(PageKorvik, 5);
        poll(nrFinestra, 40002, 5);
        shared().StartComm = startComm;
        fill(shared().ReadBuffer, kUntouched);

        LeggiModulo();
        QVERIFY(!page->modCom().CommBusy());
        readAndWait(*page);
        settle(*page);

        QCOMPARE(m_sim->requestCount(), 0);
        QCOMPARE(page->label, kUntouched);
        QVERIFY(page->labelHistory.isEmpty());
        QCOMPARE(shared().ReadBuffer[1], QVariant(kUntouched));
    }

    // Values land in elements 1..ReadCount; the rest keep what they held.
    void blockFillsBufferAndLabel_data()
    {
        QTest::addColumn<int>("ioType");
        QTest::addColumn<int>("expected");
        QTest::newRow("unsigned") << 0 << 65534;
        QTest::newRow("signed (ioType 5)") << 5 << -2;
    }
    void blockFillsBufferAndLabel()
    {
        QFETCH(int, ioType);
        QFETCH(int, expected);
        auto page = openPage(PageKorvik, ioType);
        poll(PageKorvik, 40002, 5);
        m_sim->setReg(40004, 0xFFFE);
        shared().ReadBuffer[6] = QStringLiteral("12"); // text after a file load: kept

        LeggiModulo();
        QCOMPARE(page->label, kUntouched); // never waits
        QTRY_COMPARE(page->label, kOk);

        QCOMPARE(shared().ReadBuffer[1], QVariant(2));
        QCOMPARE(shared().ReadBuffer[2], QVariant(3));
        QCOMPARE(shared().ReadBuffer[3], QVariant(expected));
        QCOMPARE(shared().ReadBuffer[5], QVariant(6));
        QCOMPARE(shared().ReadBuffer[6], QVariant(QStringLiteral("12")));
        QCOMPARE(page->afterBlockReadCalls, QList<bool>{true});
        QCOMPARE(m_sim->requestCount(), 1);
        QCOMPARE(m_sim->requests().first().reg, 40002);
        QCOMPARE(m_sim->requests().first().countOrValue, 5);
    }

    // NrFinestra holding nothing counts as page 0.
    void emptyPageNumberIsPageZero()
    {
        auto page = openPage(PageTamsel);
        poll(PageTamsel, 40002, 2);
        shared().NrFinestra.reset();
        readAndWait(*page);
        QCOMPARE(page->label, kOk);
        QCOMPARE(shared().ReadBuffer[2], QVariant(3));
    }

    // A failed read says so and keeps the buffer as it was; polling goes on.
    void failureKeepsBuffer_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("exception reply") << int(SimFault::Exception);
        QTest::newRow("CRC error") << int(SimFault::BadCrc);
        QTest::newRow("silence") << int(SimFault::Silence);
    }
    void failureKeepsBuffer()
    {
        QFETCH(int, fault);
        auto page = openPage(PageGaveth, 5);
        poll(PageGaveth, 40002, 4);
        fill(shared().ReadBuffer, 99);
        m_sim->injectFault(SimFault(fault));

        readAndWait(*page);
        QCOMPARE(page->label, kError);
        QCOMPARE(page->afterBlockReadCalls, QList<bool>{false});
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(shared().ReadBuffer[i], QVariant(99));

        readAndWait(*page); // the next tick reads again
        QCOMPARE(page->label, kOk);
        QCOMPARE(shared().ReadBuffer[1], QVariant(2));
    }

    // The Ulvane page: commstep 1 fills ReadBufferA, anything else ReadBufferB.
    void commstepSelectsBuffer_data()
    {
        QTest::addColumn<int>("commstep");
        QTest::newRow("1: A") << 1;
        QTest::newRow("2: B") << 2;
        QTest::newRow("7: B") << 7;
    }
    void commstepSelectsBuffer()
    {
        QFETCH(int, commstep);
        auto page = openPage(PageUlvane);
        page->useCommstep(commstep);
        const int first = commstep == 1 ? 40002 : 40011;
        poll(PageUlvane, first, 9);
        for (int i = 1; i <= 9; ++i)
            shared().ReadBufferA[i] = shared().ReadBufferB[i] = kUntouched;
        shared().ReadBuffer[1] = kUntouched;

        readAndWait(*page);
        QCOMPARE(page->label, kOk);
        auto& filled = commstep == 1 ? shared().ReadBufferA : shared().ReadBufferB;
        auto& other = commstep == 1 ? shared().ReadBufferB : shared().ReadBufferA;
        for (int i = 1; i <= 9; ++i) {
            QCOMPARE(filled[i], QVariant(first - 40000 + i - 1));
            QCOMPARE(other[i], QVariant(kUntouched));
        }
        QCOMPARE(shared().ReadBuffer[1], QVariant(kUntouched));
    }

    // A block that does not fit the page's buffer (or none set) is not sent.
    void unsoundBlockIsRefused_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("10 into ReadBufferA") << 40002 << 10;
        QTest::newRow("count 0") << 40002 << 0;
        QTest::newRow("no start register") << 0 << 5;
    }
    void unsoundBlockIsRefused()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        auto page = openPage(PageUlvane);
        page->useCommstep(1);
        poll(PageUlvane, first, count);
        if (!first)
            shared().ReadStartAddress.reset();
        for (int i = 1; i <= 9; ++i)
            shared().ReadBufferA[i] = kUntouched;
        readAndWait(*page);
        QTRY_COMPARE(page->label, kError);
        settle(*page);
        QCOMPARE(m_sim->requestCount(), 0);
        QCOMPARE(shared().ReadBufferA[9], QVariant(kUntouched));
    }

    // A page with extra reads (the Pemmet2 page's: 40016..40019 into
    // elements 6..9) has them made after its block, and "OK" only when all
    // five reads succeeded.
    void pemmet2ExtraReads_data()
    {
        QTest::addColumn<int>("failAfterReg"); // -1: nothing fails; 0: the block fails
        QTest::addColumn<QString>("label");
        QTest::newRow("all good") << -1 << kOk;
        QTest::newRow("block fails, 40019 good") << 0 << kError;
        QTest::newRow("40016 fails") << 40002 << kError;
        QTest::newRow("40018 fails") << 40017 << kError;
        QTest::newRow("40019 fails") << 40018 << kError;
    }
    void pemmet2ExtraReads()
    {
        QFETCH(int, failAfterReg);
        QFETCH(QString, label);
        auto page = openPage(PagePemmet2, 5);
        page->extraReads = {40016, 4, 6};
        poll(PagePemmet2, 40002, 5);
        m_sim->setReg(40017, 0xFF85); // -123 as a signed word
        fill(shared().ReadBuffer, kUntouched);
        if (failAfterReg >= 0)
            failAfter(failAfterReg);

        readAndWait(*page);
        QCOMPARE(page->label, label);
        QCOMPARE(page->labelHistory.size(), 1); // set once, with the final outcome

        const auto reqs = m_sim->requests();
        QCOMPARE(reqs.size(), 5);
        QCOMPARE(reqs[0].reg, 40002);
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(reqs[k + 1].reg, 40016 + k);
            QCOMPARE(reqs[k + 1].countOrValue, 1);
        }
        if (failAfterReg != 0)
            QCOMPARE(shared().ReadBuffer[5], QVariant(6));
        else
            QCOMPARE(shared().ReadBuffer[5], QVariant(kUntouched));
        QCOMPARE(shared().ReadBuffer[6], failAfterReg == 40002 ? QVariant(kUntouched) : QVariant(16));
        QCOMPARE(shared().ReadBuffer[7], QVariant(-123));
        QCOMPARE(shared().ReadBuffer[9], failAfterReg == 40018 ? QVariant(kUntouched) : QVariant(19));
        QCOMPARE(shared().ReadBuffer[10], QVariant(kUntouched));
    }

    // Ticks while a read is out: one is held (the newest), none queue up.
    void ticksWhileBusyAreHeldNotQueued()
    {
        auto page = openPage(PageKorvik, 5);
        poll(PageKorvik, 40002, 3);
        LeggiModulo();
        LeggiModulo();
        LeggiModulo();
        shared().ReadCount = 2; // the newest tick asks for two registers
        LeggiModulo();
        QTRY_COMPARE(page->labelHistory.size(), 2);
        settle(*page);
        QCOMPARE(page->labelHistory, QStringList({kOk, kOk}));
        const auto reqs = m_sim->requests();
        QCOMPARE(reqs.size(), 2);
        QCOMPARE(reqs[0].countOrValue, 3);
        QCOMPARE(reqs[1].countOrValue, 2);
    }

    // A completion that comes after Stop, after another page became current,
    // or after the page went away touches neither buffer nor label.
    void lateCompletionIsHarmless_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("stopped") << "stop";
        QTest::newRow("other page current") << "other";
        QTest::newRow("unloaded") << "unload";
        QTest::newRow("unloaded and loaded again") << "reload";
    }
    void lateCompletionIsHarmless()
    {
        QFETCH(QString, what);
        const test::ReplyMargin margin(500); // the answer below is late, never missing
        auto page = openPage(PageKorvik, 5);
        poll(PageKorvik, 40002, 3);
        fill(shared().ReadBuffer, kUntouched);
        m_sim->injectFault(SimFault::Late, 1, 30);

        LeggiModulo();
        if (what == QLatin1String("stop"))
            shared().StartComm = false;
        else if (what == QLatin1String("other"))
            shared().NrFinestra = PageHome;
        else
            page->unload();
        if (what == QLatin1String("reload"))
            page->load();
        settle(*page);
        QTest::qWait(50);

        QCOMPARE(m_sim->requestCount(), 1);
        QCOMPARE(page->label, kUntouched);
        QVERIFY(page->afterBlockReadCalls.isEmpty());
        QCOMPARE(shared().ReadBuffer[1], QVariant(kUntouched));

        if (what == QLatin1String("reload")) {
            // The new loading polls normally.
            shared().StartComm = true;
            shared().NrFinestra = PageKorvik;
            readAndWait(*page);
            QCOMPARE(page->label, kOk);
        }
    }

    // The page (and its ModCom) destroyed with a read out: nothing happens.
    void pageDestroyedWhileReading()
    {
        auto page = openPage(PageKorvik, 5);
        poll(PageKorvik, 40002, 3);
        fill(shared().ReadBuffer, kUntouched);
        LeggiModulo();
        page.reset();
        QTest::qWait(50);
        QCOMPARE(shared().ReadBuffer[1], QVariant(kUntouched));

        auto next = openPage(PageKorvik, 5); // a new page under the same number
        readAndWait(*next);
        QCOMPARE(next->label, kOk);
    }
};

QTEST_GUILESS_MAIN(TestRegisters)
#include "test_registers.moc"
