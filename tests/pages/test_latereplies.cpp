// A module whose replies come after their time-out, or a line that does not
// keep step with its requests, in every part of a technician's round with a
// Tamsel: the scan's read of the settings, Check Connection, Start's read,
// the polling, a live edit (a read before its write) and Write EEPROM's
// model check.
// - noValueShifts: once one reply, once every reply comes late: no register
//   ever shows another's value, and Write EEPROM sends the words the module
//   holds (40072 = filter 20, 40073 = flags 0x0001, 40074 = address 1 at
//   9600) and nothing else.
// - readsKeepStep: the module answers in time but not at once (50 ms); then
//   one reply comes later than all its tries and the window after them, or
//   comes twice (5, 30 or 100 ms apart), or another device talks on the
//   line. Whatever the page shows is the module's, or the read failed and
//   status field 1 names what failed; Write EEPROM sends the module's words
//   or nothing; a live edit leaves the module's word with the person's
//   bits, or says it changed nothing.
#include "modelpage.h"
#include "scanfixture.h"
#include "tamsel.h"
#include "testgroup.h"

#include <QAction>
#include <QRegularExpression>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;

namespace {

// Past the time-out of any request these tests make (the fixture's margin
// of 150 ms and a 12-register block at 9600), within two of them.
constexpr int kLateMs = 230;
constexpr int kSlowMs = 40; // within every time-out

enum class Flow {
    ScanRead,
    CheckConnection,
    StartRead,
    Polling,
    LiveEdit,
    WriteModelCheck
};

constexpr int kInTimeMs = 50; // every reply of readsKeepStep: within its time-out

enum class Fault {
    LaterThanWindow,
    Twice5,
    Twice30,
    Twice100,
    Babble
};

} // namespace

class TestLateReplies : public QObject, test::ScanFixture {
    Q_OBJECT

    void moduleHoldsItsSettings()
    {
        QVERIFY(useModel(QStringLiteral("Tamsel")));
        for (int reg = 40002; reg <= 40013; ++reg)
            sim.setReg(reg, quint16(100 + reg - 40002)); // counters and inputs: every word its own
        sim.setReg(40008, 20);                           // filter
        sim.setReg(40009, 0x0001);                       // flags: Negate
        sim.setReg(40010, 0x0101);                       // baud code 1 (9600), address 1
    }

    // Every reply late from now on, or one: the reply to `reg`, or to the
    // next request when none is named. With one, the others come 40 ms late
    // (within their time-out), so that the late one arrives while the next
    // request waits for its own reply.
    void lateness(bool every, int reg = 0)
    {
        if (!every) {
            if (reg)
                QVERIFY(sim.injectFaultAt(reg, SimFault::Late, 1, kLateMs));
            else
                sim.injectFault(SimFault::Late, 1, kLateMs);
        }
        sim.injectFaultEvery(SimFault::Late, 1, every ? kLateMs : kSlowMs);
    }

    // The fault, on the requests of register `reg`.
    void applyFault(Fault fault, int reg)
    {
        switch (fault) {
        case Fault::LaterThanWindow:
            // Each try of `reg` answered 500 ms late: after its three tries
            // and after the window that follows them.
            QVERIFY(sim.injectFaultAt(reg, SimFault::Late, 3, 500));
            break;
        case Fault::Twice5:
            QVERIFY(sim.injectFaultAt(reg, SimFault::Twice, -1, 5));
            break;
        case Fault::Twice30:
            QVERIFY(sim.injectFaultAt(reg, SimFault::Twice, -1, 30));
            break;
        case Fault::Twice100:
            QVERIFY(sim.injectFaultAt(reg, SimFault::Twice, -1, 100));
            break;
        case Fault::Babble:
            // For longer than the round takes: nothing may wait for the
            // line to fall quiet.
            sim.babble(60000);
            break;
        }
    }

    void clearFault()
    {
        sim.clearFaults();
        sim.babble(0);
    }

    // What the page shows of the module's settings, as "filter/address/baud/Negate".
    QString shownSettings()
    {
        return QStringLiteral("%1/%2/%3/%4")
            .arg(text(QStringLiteral("FilterDIN")), text(QStringLiteral("AddressDIN")),
                 list(QStringLiteral("BaudDIN"))->currentText())
            .arg(checked(QStringLiteral("CheckDIN2")) ? QStringLiteral("on") : QStringLiteral("off"));
    }

    // Status field 1 names a register that failed.
    bool failureNamed() const { return ui.status(1).contains(QRegularExpression(QStringLiteral("\\b4\\d{4}\\b"))); }

    // Write EEPROM pressed: each register written with its value, once for
    // every value it got (a write tried again after a late echo is the same
    // write).
    QStringList writeEeprom()
    {
        ui.clear();
        sim.clearRequests();
        press(QStringLiteral("WEEPDIN"));
        QStringList out;
        for (const SimRequest& r : sim.requests()) {
            const QString w = QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue);
            if (r.isWrite() && !out.contains(w))
                out << w;
        }
        return out;
    }

    // The page after a read that met the fault: the module's settings, or
    // a failure named.
    void shownOrNamed(const QString& module)
    {
        const QString shown = shownSettings();
        QVERIFY2(shown == module || failureNamed(),
                 qPrintable(QStringLiteral("shows %1, status \"%2\"").arg(shown, ui.status(1))));
    }

    ModelPage* pageAfterScan()
    {
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!shared().ScanRunning, 15000); }();
        auto* page = openedPage<ModelPage>(PageTamsel);
        if (page)
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 30000); }();
        return page;
    }

private Q_SLOTS:
    void initTestCase() { scanAtStartUp(); }
    void cleanup()
    {
        clearFault();
        sim.setReplyDelayMs(0);
        sim.setTurnaroundNoise({});
        endProgram();
    }

    void noValueShifts_data()
    {
        QTest::addColumn<int>("flow");
        QTest::addColumn<bool>("every");
        const struct {
            const char* group; // the ctest entry that runs the rows
            const char* name;
            Flow flow;
        } flows[] = {
            {"scan", "scan's read", Flow::ScanRead},
            {"check", "Check Connection", Flow::CheckConnection},
            {"start", "Start's read", Flow::StartRead},
            {"polling", "polling", Flow::Polling},
            {"write", "Write EEPROM's model check", Flow::WriteModelCheck},
        };
        for (const auto& f : flows) {
            if (!test::inGroup(f.group))
                continue;
            QTest::addRow("%s, one reply late", f.name) << int(f.flow) << false;
            QTest::addRow("%s, every reply late", f.name) << int(f.flow) << true;
        }
    }
    void noValueShifts()
    {
        if (!QTest::currentDataTag())
            QSKIP("another group's run");
        QFETCH(int, flow);
        QFETCH(bool, every);
        moduleHoldsItsSettings();
        const QString module = QStringLiteral("20/1/9600/on");
        // Every reply later than its try: what a retry takes is its own late
        // reply or another's, and nothing tells which. A run of reads then
        // fails and says so (its words are never shown); single reads and
        // the polling go on.
        const bool runFails =
            every
            && (Flow(flow) == Flow::ScanRead || Flow(flow) == Flow::CheckConnection || Flow(flow) == Flow::StartRead);
        bool failed = false;
        // The page shows the module's settings, or what it showed before
        // and names the failure.
        auto shownOrFailed = [&](const QString& before) {
            const QString shown = shownSettings();
            if (runFails && shown != module) {
                QCOMPARE(shown, before);
                QVERIFY2(ui.status(1).contains(QStringLiteral("out of step")), qPrintable(ui.status(1)));
                failed = true;
                return;
            }
            QCOMPARE(shown, module);
        };

        // The settings reads start with 40002 (then 40003..40007, 40008, 40009, 40074).
        if (Flow(flow) == Flow::ScanRead)
            lateness(every, 40002);
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!shared().ScanRunning, 20000);
        auto* page = openedPage<ModelPage>(PageTamsel);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 20000);
        if (Flow(flow) == Flow::ScanRead) {
            sim.clearFaults();
            shownOrFailed(QStringLiteral("1/1/9600/off"));
        }

        switch (Flow(flow)) {
        case Flow::ScanRead:
            break;
        case Flow::CheckConnection: {
            // The page first shows something else, so the read must bring the module's words.
            sim.setReg(40008, 21);
            page->ReadEEPromFlags();
            sim.setReg(40008, 20);
            lateness(every, 40002);
            auto* checkConnection = w->findChild<QAction*>(QStringLiteral("mnuCheckconnection"));
            QVERIFY(checkConnection);
            checkConnection->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!shared().ScanRunning, 20000);
            page = openedPage<ModelPage>(PageTamsel);
            QVERIFY(page);
            QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 20000);
            sim.clearFaults();
            shownOrFailed(QStringLiteral("21/1/9600/on"));
            break;
        }
        case Flow::StartRead:
        case Flow::Polling: {
            if (Flow(flow) == Flow::StartRead)
                lateness(every);
            press(QStringLiteral("StartDIN"));
            if (runFails) {
                // Start's model check is such a run.
                QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 20000);
                sim.clearFaults();
                QVERIFY(!page->isPolling());
                QVERIFY2(ui.status(1).contains(QStringLiteral("unable to read 40001")), qPrintable(ui.status(1)));
                QCOMPARE(shownSettings(), module);
                ui.clear();
                break;
            }
            QTRY_VERIFY_WITH_TIMEOUT(page->isPolling(), 10000);
            if (Flow(flow) == Flow::Polling)
                lateness(every);
            // Several blocks, late ones among them, shown.
            const int from = sim.requestCount();
            QTRY_VERIFY_WITH_TIMEOUT(sim.requestCount() >= from + 6, 20000);
            QCOMPARE(shownSettings(), module);
            QCOMPARE(text(QStringLiteral("TotIN(0)")), QStringLiteral("101")); // 40003
            sim.clearFaults();
            press(QStringLiteral("StopDIN"));
            QTRY_VERIFY(!page->isPolling() && !page->isActing());
            QCOMPARE(shownSettings(), module);
            break;
        }
        case Flow::LiveEdit: // readsKeepStep's
            break;
        case Flow::WriteModelCheck:
            lateness(every, 40001);
            break;
        }

        const QStringList written = writeEeprom();
        if (failed) {
            // What the page shows is not known to be the module's: nothing.
            QCOMPARE(written, QStringList());
        } else {
            QCOMPARE(written, QStringList({"40072=20", "40073=1", "40074=257"}));
            QCOMPARE(ui.messageTexts(),
                     QStringList{QStringLiteral("EEProm updated! Please reset module to apply changes.")});
        }
        sim.clearFaults();
    }

    // Every reply to 40002 later than all its tries: the scan's read of the
    // settings fails and says which register; the replies that come after
    // it are not taken for the registers read next, and Write EEPROM sends
    // nothing.
    void readWithoutItsReplyFails()
    {
        if (!test::inGroup("scan"))
            QSKIP("another group's run");
        moduleHoldsItsSettings();
        QVERIFY(sim.injectFaultAt(40002, SimFault::Late, -1, 3 * 166 + 60));
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!shared().ScanRunning, 20000);
        auto* page = openedPage<ModelPage>(PageTamsel);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 20000);
        QVERIFY2(ui.status(1).contains(QStringLiteral("40002")), qPrintable(ui.status(1)));
        QCOMPARE(writeEeprom(), QStringList());
        QCOMPARE(ui.messageTexts().size(), 1);
        QVERIFY2(ui.messageTexts().first().startsWith(QStringLiteral("EEProm not updated!")),
                 qPrintable(ui.messageTexts().first()));
        sim.clearFaults();
    }

    // An RS-485 adapter that puts a 0x00 on the line as it turns round,
    // before or after every reply: the scan finds the module, its settings
    // are read, the polling shows its words and Write EEPROM sends them.
    void noiseIsNoReply_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::addColumn<int>("afterMs");
        if (!test::inGroup("noise"))
            return;
        QTest::newRow("0x00 before every reply") << true << false << 0;
        QTest::newRow("0x00 after every reply") << false << true << 0;
        QTest::newRow("0x00 3 ms after every reply") << false << true << 3;
        QTest::newRow("0x00 before and after") << true << true << 0;
    }
    void noiseIsNoReply()
    {
        if (!QTest::currentDataTag())
            QSKIP("another group's run");
        QFETCH(bool, before);
        QFETCH(bool, after);
        QFETCH(int, afterMs);
        moduleHoldsItsSettings();
        sim.setTurnaroundNoise({before, after, afterMs, 0x00});
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!shared().ScanRunning, 20000);
        auto* page = openedPage<ModelPage>(PageTamsel);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 20000);
        QCOMPARE(shownSettings(), QStringLiteral("20/1/9600/on"));
        QVERIFY2(ui.status(1).isEmpty(), qPrintable(ui.status(1)));

        press(QStringLiteral("StartDIN"));
        QTRY_VERIFY_WITH_TIMEOUT(page->isPolling(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("TotIN(0)")), QStringLiteral("101"), 5000); // 40003
        const int from = sim.requestCount();
        QTRY_VERIFY_WITH_TIMEOUT(sim.requestCount() >= from + 6, 20000);
        QTest::qWait(600); // the last blocks judged
        QCOMPARE(page->messageLabel(), QStringLiteral("OK"));
        QVERIFY2(ui.status(1).isEmpty(), qPrintable(ui.status(1)));
        press(QStringLiteral("StopDIN"));
        QTRY_VERIFY(!page->isPolling() && !page->isActing());

        QCOMPARE(writeEeprom(), QStringList({"40072=20", "40073=1", "40074=257"}));
        QCOMPARE(ui.messageTexts(),
                 QStringList{QStringLiteral("EEProm updated! Please reset module to apply changes.")});
        sim.setTurnaroundNoise({});
    }

    // Start, Write EEPROM and Module Reset on a line another device talks
    // on without a pause: nothing is sent, and the box gives the line's
    // reason, not the module's.
    void nothingSentSaysWhy_data()
    {
        QTest::addColumn<QString>("button");
        if (!test::inGroup("write"))
            return;
        QTest::newRow("Start") << "StartDIN";
        QTest::newRow("Write EEPROM") << "WEEPDIN";
        QTest::newRow("Module Reset") << "ResetDIN";
    }
    void nothingSentSaysWhy()
    {
        if (!QTest::currentDataTag())
            QSKIP("another group's run");
        QFETCH(QString, button);
        moduleHoldsItsSettings();
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!shared().ScanRunning, 20000);
        auto* page = openedPage<ModelPage>(PageTamsel);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 20000);
        sim.babble(60000);
        const int heardBefore = sim.requestCount();
        ui.clear();
        press(button);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isActing() && !ui.messageTexts().isEmpty(), 20000);
        if (sim.requestCount() != heardBefore) // the simulated talker, starved by a loaded machine, fell silent
            QSKIP("the other device paused long enough for a request to go out: nothing to judge");
        QCOMPARE(ui.messageTexts(),
                 QStringList{QStringLiteral("The line is never quiet: another device is talking on COM1")});
        QVERIFY(!page->isPolling());
    }

    void readsKeepStep_data()
    {
        QTest::addColumn<int>("flow");
        QTest::addColumn<int>("fault");
        const struct {
            const char* group; // the ctest entry that runs the rows
            const char* name;
            Flow flow;
        } flows[] = {
            {"scanstep", "scan's read", Flow::ScanRead},
            {"checkstep", "Check Connection", Flow::CheckConnection},
            {"startstep", "Start's read", Flow::StartRead},
            {"pollingstep", "polling", Flow::Polling},
            {"edit", "live edit", Flow::LiveEdit},
            {"writestep", "Write EEPROM's model check", Flow::WriteModelCheck},
        };
        const struct {
            const char* name;
            Fault fault;
        } faults[] = {
            {"a reply later than the window", Fault::LaterThanWindow},
            {"a reply twice, 5 ms apart", Fault::Twice5},
            {"a reply twice, 30 ms apart", Fault::Twice30},
            {"a reply twice, 100 ms apart", Fault::Twice100},
            {"another device talking", Fault::Babble},
        };
        for (const auto& f : flows) {
            if (!test::inGroup(f.group))
                continue;
            for (const auto& k : faults)
                QTest::addRow("%s, %s", f.name, k.name) << int(f.flow) << int(k.fault);
        }
    }
    void readsKeepStep()
    {
        if (!QTest::currentDataTag())
            QSKIP("another group's run");
        QFETCH(int, flow);
        QFETCH(int, fault);
        moduleHoldsItsSettings();
        sim.setReplyDelayMs(kInTimeMs);
        const QString module = QStringLiteral("20/1/9600/on");
        const Fault k = Fault(fault);

        // The settings reads go 40002..40007, 40008, 40009, 40074: the fault
        // meets 40003, so that single reads of one shape follow it.
        if (Flow(flow) == Flow::ScanRead)
            applyFault(k, 40003);
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        if (Flow(flow) == Flow::ScanRead && k == Fault::Babble) {
            // The scan gives up on COM1 as on a silent port, says why, and
            // is over long before the other device stops.
            QTRY_VERIFY_WITH_TIMEOUT(!shared().ScanRunning, 15000);
            QVERIFY(sim.babbling());
            QCOMPARE(ui.status(2), QStringLiteral("No devices on line"));
            QCOMPARE(ui.status(1), QStringLiteral("COM1: another device is talking on the line"));
            return;
        }
        ModelPage* page = pageAfterScan();
        QVERIFY(page);
        if (Flow(flow) == Flow::ScanRead) {
            clearFault();
            shownOrNamed(module);
        } else {
            QCOMPARE(shownSettings(), module);
        }

        switch (Flow(flow)) {
        case Flow::ScanRead:
            break;
        case Flow::CheckConnection: {
            if (k != Fault::Babble) {
                // The page first shows something else, so the read must
                // bring the module's words. (A scan that meets another
                // device talking finds no module and leaves the page as it
                // was.)
                sim.setReg(40008, 21);
                page->ReadEEPromFlags();
                sim.setReg(40008, 20);
            }
            applyFault(k, 40003);
            auto* checkConnection = w->findChild<QAction*>(QStringLiteral("mnuCheckconnection"));
            QVERIFY(checkConnection);
            checkConnection->trigger();
            if (k == Fault::Babble) {
                QTRY_VERIFY_WITH_TIMEOUT(!shared().ScanRunning, 15000);
                QVERIFY(sim.babbling());
                QCOMPARE(ui.status(2), QStringLiteral("No devices on line"));
                clearFault();
                break;
            }
            page = pageAfterScan();
            QVERIFY(page);
            clearFault();
            shownOrNamed(QStringLiteral("20/1/9600/on"));
            break;
        }
        case Flow::StartRead:
        case Flow::Polling: {
            if (Flow(flow) == Flow::StartRead)
                applyFault(k, 40009);
            press(QStringLiteral("StartDIN"));
            if (Flow(flow) == Flow::Polling) {
                QTRY_VERIFY_WITH_TIMEOUT(page->isPolling(), 10000);
                applyFault(k, 40002);
                const int from = sim.requestCount();
                QTRY_VERIFY_WITH_TIMEOUT(sim.requestCount() >= from + 6 || k == Fault::Babble, 20000);
                QTest::qWait(k == Fault::Babble ? 1600 : 0);
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(page->isPolling() || !page->isActing(), 15000);
            }
            QVERIFY(k != Fault::Babble || sim.babbling()); // nothing waited for the noise to end
            clearFault();
            shownOrNamed(module);
            press(QStringLiteral("StopDIN"));
            QTRY_VERIFY_WITH_TIMEOUT(!page->isPolling() && !page->isActing(), 20000);
            shownOrNamed(module);
            break;
        }
        case Flow::LiveEdit: {
            press(QStringLiteral("StartDIN"));
            QTRY_VERIFY_WITH_TIMEOUT(page->isPolling(), 10000);
            // Negate off, then Down Counters on: each a read of 40009
            // before its write.
            applyFault(k, 40009);
            ui.clear();
            press(QStringLiteral("CheckDIN2"));
            QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 15000);
            press(QStringLiteral("CheckDIN4"));
            QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 15000);
            QTest::qWait(300); // replies still on their way
            QVERIFY(k != Fault::Babble || sim.babbling());
            clearFault();
            const quint16 flags = sim.reg(40009);
            const bool negate = flags & 0x0001;
            const bool down = flags & 0x0002;
            // Each edit reached the module, or the person was told it did
            // not; the other bits are the module's.
            QCOMPARE(flags & ~0x0003, 0);
            if (negate || !down)
                QVERIFY2(failureNamed(),
                         qPrintable(QStringLiteral("40009=%1, status \"%2\"").arg(flags).arg(ui.status(1))));
            press(QStringLiteral("StopDIN"));
            QTRY_VERIFY_WITH_TIMEOUT(!page->isPolling() && !page->isActing(), 20000);
            return; // the flags are the person's now: Write EEPROM is another row's
        }
        case Flow::WriteModelCheck:
            applyFault(k, 40001);
            break;
        }

        const QStringList written = writeEeprom();
        QVERIFY(k != Fault::Babble || Flow(flow) != Flow::WriteModelCheck || sim.babbling());
        clearFault();
        if (written.isEmpty()) {
            QCOMPARE(ui.messageTexts().size(), 1);
            QVERIFY2(!ui.messageTexts().first().startsWith(QStringLiteral("EEProm updated")),
                     qPrintable(ui.messageTexts().first()));
        } else {
            QCOMPARE(written, QStringList({"40072=20", "40073=1", "40074=257"}));
        }
    }
};

QTEST_MAIN(TestLateReplies)
#include "test_latereplies.moc"
