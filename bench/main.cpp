// kalvix-bench: timing figures of the Modbus master against the simulated
// module with wire-time emulation. One line per figure: `name value unit`.
//
//   kalvix-bench [group...]     groups: txn poll recovery silent late scan step babble noise stall (default: all)
//   kalvix-bench --help         the groups and what each measures
//
// An unknown group is an error (exit 2). Each group's progress goes to
// standard error, so standard output holds the figures alone.
// The module runs on its own thread (as a device would run on its own), so
// its work never shows up as a stall of the program's thread. The program's
// settings are a fresh, empty set (default response margin).

#include "devicescan.h"
#include "modcom.h"
#include "shellhost.h"
#include "state.h"
#include "rtu.h"
#include "simmodule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace kalvix;
using namespace kalvix::sim;

namespace {

constexpr int kFirst = 40002; // a 12-register block, as the pages poll
constexpr int kCount = 12;

void print(const char* name, double value, const char* unit)
{
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Runs the event loop for `ms` milliseconds.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds or `ms` pass.
bool spinUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Wire time of one 12-register exchange: request and reply at 10 bits a
// character plus one 3.5-character silence, in milliseconds.
double exchangeWireMs(int baud)
{
    const qint64 us = rtu::wireTimeUs(8 + rtu::readReplySize(kCount), baud, 10) + rtu::interFrameGapUs(baud, 10);
    return double(us) / 1000.0;
}

double median(QVector<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// A transceiver that leaves a 0x00 on the line as it turns round, around
// every reply of the module from now on: right before the reply, and right
// after it or `afterMs` ms after it. All false: none.
void addTurnaroundNoise(SimModule& sim, bool before, bool after, int afterMs)
{
    sim.setTurnaroundNoise(SimTurnaround{before, after, afterMs, 0x00});
}

// The simulated module on a thread of its own.
class SimHost {
public:
    SimHost()
    {
        ctx.moveToThread(&thread);
        thread.start();
        run([this] {
            sim = new SimModule;
            sim->setModel(QStringLiteral("Tamsel"));
            sim->setFirmware(3);
            sim->setAddress(1);
            sim->setWireTime(true);
            for (int i = 0; i < kCount; ++i)
                sim->setReg(kFirst + i, quint16(1000 + i));
            ok = sim->start();
            if (!ok)
                error = sim->errorString();
            else
                link = sim->linkPath();
        });
    }
    ~SimHost()
    {
        run([this] { delete sim; });
        thread.quit();
        thread.wait();
    }
    // Runs `fn` on the module's thread and waits for it.
    void run(const std::function<void()>& fn) { QMetaObject::invokeMethod(&ctx, fn, Qt::BlockingQueuedConnection); }
    void setBaud(int baud)
    {
        run([&] { sim->setBaud(baud); });
    }
    void silence()
    {
        run([this] { sim->injectFault(SimFault::Silence, -1); });
    }
    void everyFourthSilent()
    {
        run([this] { sim->injectFaultEvery(SimFault::Silence, 4); });
    }
    void clearFaults()
    {
        run([this] { sim->clearFaults(); });
    }
    void everyReplyLate(int ms)
    {
        run([this, ms] { sim->injectFaultEvery(SimFault::Late, 1, ms); });
    }
    void setReg(int reg, quint16 value)
    {
        run([=, this] { sim->setReg(reg, value); });
    }
    void replyDelay(int ms)
    {
        run([=, this] { sim->setReplyDelayMs(ms); });
    }
    void faultAt(int reg, SimFault fault, int count, int param)
    {
        run([=, this] { sim->injectFaultAt(reg, fault, count, param); });
    }
    quint16 reg(int reg)
    {
        quint16 value = 0;
        run([&] { value = sim->reg(reg); });
        return value;
    }
    void turnaroundNoise(bool before, bool after, int afterMs)
    {
        run([=, this] { addTurnaroundNoise(*sim, before, after, afterMs); });
    }

    bool ok = false;
    QString error;
    QString link;

private:
    QThread thread;
    QObject ctx;
    SimModule* sim = nullptr;
};

bool openAt(ModCom& mc, SimHost& host, int baud)
{
    mc.setPortOpen(false);
    host.setBaud(baud);
    mc.CommPort = 1;
    mc.Address = 1;
    mc.NumOfReadRetries = 3;
    mc.NumOfWriteRetries = 3;
    mc.Settings = QStringLiteral("%1,n,8,1").arg(baud);
    if (!mc.setPortOpen(true)) {
        std::fprintf(stderr, "kalvix-bench: %s\n", qPrintable(mc.lastError()));
        return false;
    }
    return true;
}

// Median time of a 12-register read through ModCom on a quiet line, divided
// by the exchange's wire time.
void txnOverhead(SimHost& host, int baud, const char* name)
{
    ModCom mc;
    if (!openAt(mc, host, baud))
        return;
    const int n = baud >= 38400 ? 200 : 100;
    QVector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < n; ++i) {
        spin(5); // the line is quiet before each read: no inter-frame wait is due
        t.start();
        const ModCom::Result r = mc.ReadPLC(kFirst, kCount);
        const double took = double(t.nsecsElapsed()) / 1e6;
        if (r.ok())
            ms.append(took);
    }
    if (ms.size() < n / 2) {
        std::fprintf(stderr, "kalvix-bench: %s: only %d of %d reads answered\n", name, int(ms.size()), n);
        return;
    }
    print(name, median(ms) / exchangeWireMs(baud), "ratio");
}

// Block reads per second from a 50 ms block-read timer over 10 s.
void pollRate(SimHost& host, int baud, const char* rateName, const char* ratioName)
{
    ModCom mc;
    if (!openAt(mc, host, baud))
        return;
    int good = 0;
    bool counting = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &mc, [&] {
        mc.readBlockAsync(kFirst, kCount, [&](const ModCom::Result& r) { good += r.ok() && counting ? 1 : 0; });
    });
    timer.start(50);
    spin(10000);
    counting = false;
    timer.stop();
    mc.waitWhileBusy();
    const double rate = good / 10.0;
    const double bound = std::min(20.0, 1000.0 / exchangeWireMs(baud));
    print(rateName, rate, "reads/s");
    print(ratioName, rate / bound, "ratio");
}

// The module goes silent for 5 s while the page polls at 9600; then the time
// until the first good read, and the reads in the second after it.
void pollRecovery(SimHost& host)
{
    ModCom mc;
    if (!openAt(mc, host, 9600))
        return;
    QElapsedTimer clock;
    clock.start();
    qint64 back = -1, firstGood = -1;
    QVector<qint64> goodAt;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &mc, [&] {
        mc.readBlockAsync(kFirst, kCount, [&](const ModCom::Result& r) {
            if (!r.ok())
                return;
            const qint64 now = clock.nsecsElapsed() / 1000;
            goodAt.append(now);
            if (back >= 0 && firstGood < 0)
                firstGood = now;
        });
    });
    timer.start(50);
    spin(2000);
    host.silence();
    spin(5000);
    host.clearFaults();
    back = clock.nsecsElapsed() / 1000;
    spinUntil([&] { return firstGood >= 0; }, 5000);
    spin(1500);
    timer.stop();
    mc.waitWhileBusy();
    if (firstGood < 0) {
        std::fprintf(stderr, "kalvix-bench: poll_recovery: no good read after the module came back\n");
        return;
    }
    const qint64 inSecond = std::count_if(goodAt.begin(), goodAt.end(),
                                          [&](qint64 t) { return t >= firstGood && t < firstGood + 1000000; });
    print("poll_recovery_ms", double(firstGood - back) / 1000.0, "ms");
    print("poll_recovery_reads_first_s", double(inSecond), "reads");
}

// One read with 3 retries against a module that does not answer.
void silentPort(SimHost& host, int baud, const char* name)
{
    ModCom mc;
    if (!openAt(mc, host, baud))
        return;
    host.silence();
    spin(50);
    QVector<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        mc.ReadPLC(40001);
        ms.append(double(t.nsecsElapsed()) / 1e6);
        spin(50);
    }
    host.clearFaults();
    print(name, *std::max_element(ms.begin(), ms.end()), "ms");
}

// Every reply 150 ms late at 9600 (past the default time-out of a
// one-register read, 116 ms): single reads of registers that each hold a
// word of their own. The share of reads that returned another register's
// word, the share answered, and the median time of an answered read and of
// a read from one to the next (a late module holds the line longer).
void lateReplies(SimHost& host)
{
    ModCom mc;
    if (!openAt(mc, host, 9600))
        return;
    constexpr int kReads = 40;
    for (int i = 0; i < kCount; ++i)
        host.setReg(kFirst + i, quint16(5000 + i));
    host.everyReplyLate(150);
    int wrong = 0, answered = 0;
    QVector<double> readMs, cycleMs;
    QElapsedTimer cycle;
    cycle.start();
    for (int i = 0; i < kReads; ++i) {
        const int reg = kFirst + i % kCount;
        QElapsedTimer t;
        t.start();
        const ModCom::Result r = mc.ReadPLC(reg);
        readMs.append(double(t.nsecsElapsed()) / 1e6);
        if (r.ok()) {
            ++answered;
            wrong += r.word() != quint16(5000 + i % kCount) ? 1 : 0;
        }
    }
    mc.waitWhileBusy();
    const double totalMs = double(cycle.nsecsElapsed()) / 1e6;
    host.clearFaults();
    print("late_wrong_register_share", double(wrong) / kReads, "ratio");
    print("late_answered_share", double(answered) / kReads, "ratio");
    print("late_read_ms", median(readMs), "ms");
    print("late_read_cycle_ms", totalMs / kReads, "ms");
}

// The main window's side of the scan, for a scan with no window: it finds
// nothing, so no page is asked for.
class BenchShell : public ShellHost {
public:
    void setHomeEntryEnabled(bool) override {}
    void choosePage(int) override {}
    void showPage(int) override {}
    ModCom& scanModCom() override { return modCom; }
    void setMainWindowEnabled(bool) override {}
    void showScanWindow() override {}
    void raiseScanWindow() override {}
    void hideScanWindow() override {}
    ModCom modCom;
};

// Runs of single reads whose words are used together, as a settings read
// uses them (ten registers, each holding a word of its own, then the
// listen of keptStep), at 9600 with every reply 50 ms late (in time):
// - a normal module: a run's time, and the same reads without the listen;
// - one register's replies later than its tries and the window after them;
// - one register's reply sent twice, 5 and 30 ms apart.
// For each, the share of reads whose run kept step and that returned
// another register's word (what a page would use), and the median read.
void stepRuns(SimHost& host)
{
    ModCom mc;
    if (!openAt(mc, host, 9600))
        return;
    constexpr int kRunRegs = 10;
    constexpr int kRuns = 8;
    for (int i = 0; i < kCount; ++i)
        host.setReg(kFirst + i, quint16(5000 + i));
    host.replyDelay(50);
    struct Case {
        const char* name;
        SimFault fault;
        int param;
        bool step;
    } cases[] = {
        {"normal_no_listen", SimFault::None, 0, false}, {"normal", SimFault::None, 0, true},
        {"beyond_window", SimFault::Late, 500, true},   {"twice_5ms", SimFault::Twice, 5, true},
        {"twice_30ms", SimFault::Twice, 30, true},
    };
    for (const Case& c : cases) {
        int wrong = 0, reads = 0, kept = 0;
        QVector<double> readMs, runMs;
        for (int run = 0; run < kRuns; ++run) {
            if (c.fault != SimFault::None)
                host.faultAt(kFirst + 2, c.fault, c.fault == SimFault::Late ? 3 : 1, c.param);
            QElapsedTimer runClock;
            runClock.start();
            const quint64 mark = mc.stepMark();
            int wrongHere = 0;
            for (int i = 0; i < kRunRegs; ++i) {
                QElapsedTimer t;
                t.start();
                const ModCom::Result r = mc.ReadPLC(kFirst + i);
                readMs.append(double(t.nsecsElapsed()) / 1e6);
                wrongHere += r.ok() && r.word() != quint16(5000 + i) ? 1 : 0;
            }
            const bool inStep = !c.step || mc.keptStep(mark) == ModCom::Step::Kept;
            runMs.append(double(runClock.nsecsElapsed()) / 1e6);
            reads += kRunRegs;
            if (inStep) {
                ++kept;
                wrong += wrongHere;
            }
            host.clearFaults();
            spin(c.fault == SimFault::None ? 0 : 1200); // the line quiet again
        }
        const QByteArray n(c.name);
        if (c.fault != SimFault::None) {
            print(("step_" + n + "_wrong_register_share").constData(), double(wrong) / reads, "ratio");
            print(("step_" + n + "_runs_kept_share").constData(), double(kept) / kRuns, "ratio");
        }
        print(("step_" + n + "_read_ms").constData(), median(readMs), "ms");
        print(("step_" + n + "_run_ms").constData(), median(runMs), "ms");
    }
    host.replyDelay(0);
}

// Runs of single reads 40002..40012 at 9600, each register holding a word of
// its own and every reply 50 ms late (in time), where 40004's reply comes
// twice and the second copy is taken by a later try:
// - unanswered: 40005's first try goes unanswered, its retry takes the copy;
// - badcrc: 40005's first try gets a CRC-bad reply, its retry takes the copy;
// - verylate: 40005's first try is answered later than its window, its
//   retry takes the copy;
// - unheard: the module does not hear 40005's request, whose only try takes
//   the copy in time (no reply is missing afterwards and none comes unasked:
//   nothing on the line tells);
// each run judged as one by keptStep; the share of runs that kept step
// although a read returned another register's word (and the share of runs
// where one did). And single reads outside a run, each judged on its own:
// the copy comes after 40004's listen and 40005's only try takes it; the
// share of runs with a wrong word that keptStep flagged (and the share of
// runs that had one).
void wrongStepRuns(SimHost& host)
{
    ModCom mc;
    if (!openAt(mc, host, 9600))
        return;
    constexpr int kRuns = 20;
    constexpr int kRegs = 11;
    constexpr int kDelayMs = 50;
    constexpr int kTwiceReg = kFirst + 2;
    for (int i = 0; i < kRegs; ++i)
        host.setReg(kFirst + i, quint16(1000 + i));
    host.replyDelay(kDelayMs);
    // When the copy must come to meet the try that is to take it, counted
    // from 40004's reply: halfway through that try's wait for its reply.
    const int gapMs = (mc.interFrameGapUs() + 999) / 1000;
    const int timeoutMs = mc.replyTimeoutMs(8, 7);
    const int windowMs = mc.lateWindowMs(8, 7);
    const int replyMs = kDelayMs + int((rtu::wireTimeUs(8 + 7, 9600, 10) + 999) / 1000) + gapMs;
    const int afterTimeout = gapMs + timeoutMs + replyMs / 2;
    const int afterBadReply = 2 * gapMs + replyMs + replyMs / 2;
    const int afterListen = std::max(windowMs - replyMs, timeoutMs) + replyMs / 2;
    const int inFirstTry = gapMs + replyMs / 2;
    struct Case {
        const char* name;
        SimFault next; // what 40005's first try meets
        int nextParam;
        int copyMs; // the copy this long after 40004's reply
        bool single;
    } cases[] = {
        {"unanswered", SimFault::Silence, 0, afterTimeout, false},
        {"badcrc", SimFault::BadCrc, 0, afterBadReply, false},
        {"verylate", SimFault::Late, windowMs, afterTimeout, false},
        {"unheard", SimFault::Silence, 0, inFirstTry, false},
        {"single", SimFault::None, 0, afterListen, true},
    };
    for (const Case& c : cases) {
        int wrongRuns = 0, wrongKept = 0, wrongFlagged = 0;
        for (int run = 0; run < kRuns; ++run) {
            host.faultAt(kTwiceReg, SimFault::Twice, 1, c.copyMs);
            if (c.next != SimFault::None)
                host.faultAt(kTwiceReg + 1, c.next, 1, c.nextParam);
            bool wrong = false, wrongUnflagged = false;
            const quint64 mark = mc.stepMark();
            for (int i = 0; i < kRegs; ++i) {
                const quint64 own = mc.stepMark();
                const ModCom::Result r = mc.ReadPLC(kFirst + i);
                const bool wrongHere = r.ok() && r.word() != quint16(1000 + i);
                wrong = wrong || wrongHere;
                if (c.single && mc.keptStep(own) == ModCom::Step::Kept && wrongHere)
                    wrongUnflagged = true;
            }
            if (!c.single && mc.keptStep(mark) == ModCom::Step::Kept && wrong)
                ++wrongKept;
            wrongRuns += wrong ? 1 : 0;
            wrongFlagged += wrong && !wrongUnflagged ? 1 : 0;
            host.clearFaults();
            spin(300); // the line quiet again
        }
        const QByteArray n(c.name);
        if (c.single) {
            print("step_wrong_flagged_single", wrongRuns ? double(wrongFlagged) / wrongRuns : 0.0, "ratio");
            print("step_wrong_runs_single", double(wrongRuns) / kRuns, "ratio");
        } else {
            print(("step_wrong_kept_" + n).constData(), double(wrongKept) / kRuns, "ratio");
            print(("step_wrong_runs_" + n).constData(), double(wrongRuns) / kRuns, "ratio");
        }
    }
    host.replyDelay(0);
}

// A settings read of a Tamsel with a transceiver that leaves a 0x00 on the
// line as it turns round: none (for comparison), before every reply, right
// after every reply and 3 ms after every reply, at 9600. A run is the single
// reads of 40002..40009 and 40074, then keptStep; the share of runs that
// kept step with every read answered with its register's word, and the
// mean time of a run.
void noiseRuns(SimHost& host)
{
    ModCom mc;
    if (!openAt(mc, host, 9600))
        return;
    constexpr int kRuns = 20;
    QVector<int> regs;
    for (int reg = 40002; reg <= 40009; ++reg) {
        regs << reg;
        host.setReg(reg, quint16(3000 + reg - 40002));
    }
    regs << 40074; // the EEPROM copy of the baud/address word, as it is
    QVector<quint16> words;
    for (int reg : std::as_const(regs))
        words << host.reg(reg);
    struct Case {
        const char* name;
        bool before, after;
        int afterMs;
    } cases[] = {
        {"none", false, false, 0},
        {"before", true, false, 0},
        {"after", false, true, 0},
        {"after3ms", false, true, 3},
    };
    for (const Case& c : cases) {
        host.turnaroundNoise(c.before, c.after, c.afterMs);
        int good = 0;
        double totalMs = 0;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            const quint64 mark = mc.stepMark();
            bool own = true;
            for (qsizetype i = 0; i < regs.size(); ++i) {
                const ModCom::Result r = mc.ReadPLC(regs.at(i));
                own = own && r.ok() && r.word() == words.at(i);
            }
            const bool kept = mc.keptStep(mark) == ModCom::Step::Kept;
            totalMs += double(t.nsecsElapsed()) / 1e6;
            good += own && kept ? 1 : 0;
        }
        const QByteArray n(c.name);
        print(("noise_" + n + "_ok_share").constData(), double(good) / kRuns, "ratio");
        print(("noise_" + n + "_run_ms").constData(), totalMs / kRuns, "ms");
    }
    host.turnaroundNoise(false, false, 0);
}

// The whole device scan over COM1..COM4, each a serial line whose module
// answers another address (the lines are there, nobody answers address 1);
// with `babble`, another device also talks on COM1 all the while. Its time
// in milliseconds, or a negative number when a line could not be made.
double timedScan(SimHost& host, bool babble)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<SimModule>> lines;
    for (int n = 1; n <= 4; ++n) {
        auto line = std::make_unique<SimModule>();
        line->setModel(QStringLiteral("Tamsel"));
        line->setAddress(200);
        if (!line->start(dir.filePath(QStringLiteral("com%1").arg(n)))) {
            std::fprintf(stderr, "kalvix-bench: scan: %s\n", qPrintable(line->errorString()));
            return -1;
        }
        pointComAt(n, line->linkPath());
        lines.push_back(std::move(line));
    }
    if (babble)
        lines.front()->babble(60000);
    BenchShell shell;
    setShellHost(&shell);
    shared().StartComm = false;
    QElapsedTimer t;
    t.start();
    CheckIfDeviceIsOnLine();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    lines.front()->babble(0);
    setShellHost(nullptr);
    pointComAt(1, host.link);
    return ms;
}

void silentScan(SimHost& host)
{
    const double ms = timedScan(host, false);
    if (ms >= 0)
        print("scan_four_silent_ports_ms", ms, "ms");
}

void babbleScan(SimHost& host)
{
    const double ms = timedScan(host, true);
    if (ms >= 0)
        print("scan_babbling_com1_ms", ms, "ms");
}

// Longest gap of a 10 ms heartbeat on the program's thread while a
// page-like client polls at 9600 (50 ms block reads, and a single read from
// a 200 ms timer waiting in the busy wait) and one request in four goes
// unanswered.
void stall(SimHost& host)
{
    ModCom mc;
    if (!openAt(mc, host, 9600))
        return;
    host.everyFourthSilent();
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1, worst = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            worst = std::max(worst, now - last);
        last = now;
    });
    QTimer block;
    QObject::connect(&block, &QTimer::timeout, &mc,
                     [&] { mc.readBlockAsync(kFirst, kCount, [](const ModCom::Result&) {}); });
    QTimer single;
    int singles = 0, singleGood = 0;
    bool inSingle = false;
    QObject::connect(&single, &QTimer::timeout, &mc, [&] {
        if (inSingle)
            return; // a page's handler is not entered twice by its own timer
        inSingle = true;
        ++singles;
        singleGood += mc.ReadPLC(40001).ok() ? 1 : 0;
        inSingle = false;
    });
    heartbeat.start(10);
    block.start(50);
    single.start(200);
    spin(10000);
    block.stop();
    single.stop();
    mc.waitWhileBusy();
    heartbeat.stop();
    host.clearFaults();
    print("stall_max_ms", double(worst) / 1e6, "ms");
}

struct Group {
    const char* name;
    const char* what;
};
constexpr Group kGroups[] = {
    {"txn", "median time of a 12-register read on a quiet line over its wire time, at 9600 and 38400"},
    {"poll", "block reads per second from a 50 ms timer over 10 s, at 38400, 9600 and 2400"},
    {"recovery", "after the module was silent for 5 s while polled at 9600: time to the first good read"},
    {"silent", "one read with 3 tries against a module that does not answer, at 2400 and 38400"},
    {"late", "every reply 150 ms late at 9600: reads that return another register's word, and their time"},
    {"scan", "the whole device scan of COM1..COM4 where no module answers address 1"},
    {"step", "runs of reads used together at 9600: a normal module, a reply later than the window, a reply twice "
             "(also taken by a retry, or by the next single read)"},
    {"babble", "the whole device scan with another device talking on COM1 all the time"},
    {"noise", "settings reads at 9600 with a 0x00 before, right after or 3 ms after every reply: runs right, and time"},
    {"stall", "longest gap of a 10 ms heartbeat while a page-like client polls at 9600, one request in four lost"},
};

void usage(FILE* to)
{
    std::fprintf(to, "Usage: kalvix-bench [group...]\n"
                     "Times the Modbus master against the simulated module (with wire-time emulation) and\n"
                     "prints one `name value unit` line per figure; progress goes to standard error.\n"
                     "Without a group every group runs. Groups:\n");
    for (const Group& g : kGroups)
        std::fprintf(to, "  %-9s %s\n", g.name, g.what);
}

} // namespace

int main(int argc, char** argv)
{
    // A fresh settings set: the figures are for the default margin.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);

    QStringList known;
    for (const Group& g : kGroups)
        known << QString::fromLatin1(g.name);
    QStringList groups = app.arguments().mid(1);
    if (groups.contains(QLatin1String("--help")) || groups.contains(QLatin1String("-h"))) {
        usage(stdout);
        return 0;
    }
    for (const QString& g : std::as_const(groups)) {
        if (!known.contains(g)) {
            std::fprintf(stderr, "kalvix-bench: unknown group \"%s\"\n", qPrintable(g));
            usage(stderr);
            return 2;
        }
    }
    if (groups.isEmpty())
        groups = known;
    int step = 0;
    const int steps =
        int(std::count_if(known.begin(), known.end(), [&](const QString& g) { return groups.contains(g); }));
    QElapsedTimer groupClock;
    auto want = [&](const char* g) {
        if (!groups.contains(QLatin1String(g)))
            return false;
        std::fprintf(stderr, "kalvix-bench: [%d/%d] %s ...\n", ++step, steps, g);
        groupClock.start();
        return true;
    };
    auto done = [&](const char* g) {
        std::fprintf(stderr, "kalvix-bench: [%d/%d] %s done in %.1f s\n", step, steps, g,
                     double(groupClock.elapsed()) / 1000.0);
    };

    SimHost host;
    if (!host.ok) {
        std::fprintf(stderr, "kalvix-bench: cannot start the simulated module: %s\n", qPrintable(host.error));
        return 1;
    }
    pointComAt(1, host.link);

    if (want("txn")) {
        txnOverhead(host, 9600, "txn_overhead_9600");
        txnOverhead(host, 38400, "txn_overhead_38400");
        done("txn");
    }
    if (want("poll")) {
        pollRate(host, 38400, "poll_rate_38400", "poll_ratio_38400");
        pollRate(host, 9600, "poll_rate_9600", "poll_ratio_9600");
        pollRate(host, 2400, "poll_rate_2400", "poll_ratio_2400");
        done("poll");
    }
    if (want("recovery")) {
        pollRecovery(host);
        done("recovery");
    }
    if (want("silent")) {
        silentPort(host, 2400, "silent_port_ms_2400");
        silentPort(host, 38400, "silent_port_ms_38400");
        done("silent");
    }
    if (want("late")) {
        lateReplies(host);
        done("late");
    }
    if (want("scan")) {
        silentScan(host);
        done("scan");
    }
    if (want("step")) {
        stepRuns(host);
        wrongStepRuns(host);
        done("step");
    }
    if (want("babble")) {
        babbleScan(host);
        done("babble");
    }
    if (want("noise")) {
        noiseRuns(host);
        done("noise");
    }
    if (want("stall")) {
        stall(host);
        done("stall");
    }
    return 0;
}
