#include "modcom.h"

#include "comports.h"
#include "linestep.h"
#include "rtu.h"

#include <QEventLoop>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>

#include <chrono>
#include <deque>

#include <sys/ioctl.h>
#include <unistd.h>

namespace kalvix {

namespace {

qint64 ceilMs(qint64 us) { return (us + 999) / 1000; }

// One request from its first try to its result.
struct Job {
    bool block = false; // timed block read (callback) or single request (waits)
    rtu::Expect expect;
    QByteArray request;
    int tries = 1;                                         // total tries
    int triesDone = 0;                                     // tries that went on the line
    int triesNoisy = 0;                                    // tries that found the line never quiet and sent nothing
    int triesFailed = 0;                                   // tries on the line that timed out or were answered badly
    bool lastTryNoisy = false;                             // the try before this one found the line never quiet
    qint64 tryDeadlineUs = 0;                              // the try waiting for a quiet line fails at this moment
    qint64 waitFromUs = 0;                                 // when the try waiting for a quiet line began to wait
    qint64 lastSentUs = 0;                                 // when the last try went out
    ModCom::Outcome lastOutcome = ModCom::Outcome::Silent; // of the last try on the line
    QString lastWhy;
    bool finished = false;
    ModCom::Result result;
    ModCom::BlockDone done; // block reads

    int triesUsed() const { return triesDone + triesNoisy; }
};

using JobPtr = std::shared_ptr<Job>;

} // namespace

class ModComPrivate {
public:
    explicit ModComPrivate(ModCom* q) : q(q)
    {
        gapTimer.setSingleShot(true);
        gapTimer.setTimerType(Qt::PreciseTimer);
        replyTimer.setSingleShot(true);
        replyTimer.setTimerType(Qt::PreciseTimer);
        listenTimer.setSingleShot(true);
        listenTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&gapTimer, &QTimer::timeout, q, [this] { gapElapsed(); });
        QObject::connect(&replyTimer, &QTimer::timeout, q, [this] { replyTimedOut(); });
        QObject::connect(&listenTimer, &QTimer::timeout, q, [this] { wakeWaiters(); });
    }

    ModCom* q;
    QSerialPort* port = nullptr; // open port, or null
    std::shared_ptr<LineStep> line = std::make_shared<LineStep>();
    QString device;
    QString lastError;
    PortCheck openCheck;    // why the last open failed (None: it did not)
    QString settingsError;  // why the last settings could not be applied
    SerialSettings applied; // what the port is set to
    QString appliedText;
    int marginMs = kDefaultResponseMarginMs; // reply margin, read when the port opens

    std::deque<JobPtr> queue; // waiting for the line, in order of arrival
    JobPtr held;              // the held block read (also in queue)
    JobPtr current;           // on the line
    enum class Phase {
        Idle,
        Gap, // a try waits for the line to be quiet
        AwaitReply
    } phase = Phase::Idle;
    QByteArray rx; // reply bytes so far
    QTimer gapTimer;
    QTimer replyTimer;
    QTimer listenTimer;           // wakes keptStep's listen
    QVector<QEventLoop*> waiters; // busy waits to wake on every change

    // The steady clock every time of the line is on, in microseconds.
    static qint64 nowUs()
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

    bool busy() const { return current || !queue.empty(); }

    // --- port ---
    bool applySettings(const QString& text)
    {
        SerialSettings s;
        if (!parseSerialSettings(text, &s)) {
            settingsError = QStringLiteral("Invalid serial settings \"%1\"").arg(text);
            return false;
        }
        if (text == appliedText)
            return true;
        if (!applySerialSettings(*port, s)) {
            settingsError =
                QStringLiteral("Serial port %1 refuses the settings \"%2\": %3").arg(device, text, port->errorString());
            appliedText.clear();
            port->clearError();
            return false;
        }
        applied = s;
        appliedText = text;
        return true;
    }

    bool open()
    {
        if (port)
            return true;
        openCheck = {};
        device = comPortDevice(q->CommPort);
        SerialSettings s;
        if (!parseSerialSettings(q->Settings, &s)) {
            lastError = QStringLiteral("Invalid serial settings \"%1\"").arg(q->Settings);
            return false;
        }
        if (device.isEmpty()) {
            lastError = QStringLiteral("COM%1 is not a serial port").arg(q->CommPort);
            openCheck = {PortProblem::NotFound, QStringLiteral("not a serial port")};
            return false;
        }
        auto* p = new QSerialPort;
        p->setPortName(device);
        if (!p->open(QIODevice::ReadWrite)) {
            openCheck = portOpenFailure(device, p->error(), p->errorString());
            delete p;
            lastError = describePortOpenFailure(device, openCheck);
            return false;
        }
        port = p;
        line = LineStep::of(device);
        appliedText.clear();
        marginMs = responseMarginMs();
        if (!applySettings(q->Settings)) {
            lastError = settingsError;
            closePort();
            return false;
        }
        port->clear(QSerialPort::Input);
        QObject::connect(port, &QSerialPort::readyRead, q, [this] { onReadyRead(); });
        QObject::connect(port, &QSerialPort::errorOccurred, q,
                         [this](QSerialPort::SerialPortError e) { onPortError(e); });
        lastError.clear();
        // A gap from now before the first request. A window the last master
        // left open runs on from where it was: what came while the port was
        // closed is gone, only what comes from now on could meet a request.
        line->opened(nowUs(), timing(8, rtu::readReplySize(1)));
        return true;
    }

    void closePort()
    {
        if (!port)
            return;
        QObject::disconnect(port, nullptr, q, nullptr);
        port->close();
        // User code never runs inside a port signal (see onReadyRead), so the
        // port can go at once.
        delete port;
        port = nullptr;
        appliedText.clear();
    }

    // Close, failing whatever is on the line or waiting for it.
    void shutDown(const QString& why)
    {
        gapTimer.stop();
        replyTimer.stop();
        // A try cut short while it waited for a line that talked found it
        // talking as much as one that ran out of time.
        if (current && phase == Phase::Gap && line->quietSinceUs() > current->waitFromUs)
            ++current->triesNoisy;
        phase = Phase::Idle;
        rx.clear();
        // A try on the line may still be answered, whoever opens the port next.
        if (current && current->triesDone > 0)
            line->requestEnded(current->expect, timingOf(*current), current->triesDone, current->triesDone, false,
                               false);
        closePort();
        std::deque<JobPtr> failing;
        if (current)
            failing.push_back(std::exchange(current, nullptr));
        for (auto& j : queue)
            failing.push_back(j);
        queue.clear();
        held.reset();
        for (auto& j : failing)
            settle(j, false, {}, why, ModCom::Outcome::PortLost);
        wakeWaiters();
    }

    void onPortError(QSerialPort::SerialPortError e)
    {
        if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError || !port)
            return;
        const QString why = QStringLiteral("Serial port %1 lost: %2").arg(device, port->errorString());
        // Stop listening now (an unplugged device may keep signalling), close
        // outside the port's own signal.
        QObject::disconnect(port, nullptr, q, nullptr);
        QMetaObject::invokeMethod(
            q, [this, why] { portLost(why); }, Qt::QueuedConnection);
    }

    void portLost(const QString& why)
    {
        if (!port)
            return;
        lastError = why;
        shutDown(why);
        Q_EMIT q->portLost(why);
    }

    // --- the line's step (linestep.h has the rule) ---
    LineStep::Timing timing(int requestBytes, int replyBytes) const
    {
        const qint64 timeoutUs = q->replyTimeoutUs(requestBytes, replyBytes);
        return {timeoutUs, 2 * timeoutUs};
    }
    LineStep::Timing timingOf(const Job& job) const { return timing(int(job.request.size()), job.expect.replySize()); }

    // --- requests ---
    void enqueue(const JobPtr& job)
    {
        queue.push_back(job);
        startNext();
    }

    void startNext()
    {
        if (current || queue.empty() || !port)
            return;
        current = queue.front();
        queue.pop_front();
        current->result.stepMark = line->mark();
        if (held == current)
            held.reset();
        if (!applySettings(q->Settings)) {
            finish(false, {}, settingsError, ModCom::Outcome::NotOpen);
            return;
        }
        waitForQuiet();
    }

    qint64 gapUs() const { return lineGapUs(applied); }

    qint64 dueUs() const { return line->dueUs(current->triesUsed() == 0, gapUs()); }

    // A try waits for a quiet line until LineStep says it waited enough.
    void waitForQuiet()
    {
        const qint64 now = nowUs();
        current->waitFromUs = now;
        current->tryDeadlineUs =
            line->tryDeadlineUs(now, current->triesUsed() == 0, current->lastTryNoisy, gapUs(), timingOf(*current));
        phase = Phase::Gap;
        sendWhenQuiet();
    }

    void sendWhenQuiet()
    {
        const qint64 due = dueUs();
        const qint64 now = nowUs();
        if (now >= due) {
            send();
            return;
        }
        if (now >= current->tryDeadlineUs) {
            tryNoisy();
            return;
        }
        gapTimer.start(int(ceilMs(std::min(due, current->tryDeadlineUs) - now)));
    }

    void gapElapsed()
    {
        if (phase == Phase::Gap)
            sendWhenQuiet();
    }

    void send()
    {
        // Anything still arriving (a late reply, noise) is thrown away and
        // the line must be quiet again before we talk.
        if (discardInput()) {
            sendWhenQuiet();
            return;
        }
        rx.clear();
        ++current->triesDone;
        current->lastTryNoisy = false;
        const int bits = bitsPerChar(applied);
        const qint64 reqUs = rtu::wireTimeUs(int(current->request.size()), applied.baud, bits);
        phase = Phase::AwaitReply;
        port->write(current->request);
        port->flush();
        current->lastSentUs = nowUs();
        // Quiet for as long as it needed.
        line->sent(current->lastSentUs, current->lastSentUs + reqUs, current->expect, timingOf(*current));
        // Input was discarded just before the write, so every byte from here
        // on is the reply (of this try, or late of an earlier try of the same
        // request). It may come long before our frame could have crossed the
        // wire: pseudo-terminals, network bridges and adapters that pass whole
        // frames deliver an immediate answer at once.
        replyTimer.start(int(ceilMs(timingOf(*current).timeoutUs)));
    }

    // Throws away input read or still waiting in the driver. True when there
    // was some (the line was not quiet).
    bool discardInput()
    {
        if (!port)
            return false;
        int pending = 0;
        if (port->handle() >= 0 && ::ioctl(port->handle(), FIONREAD, &pending) != 0)
            pending = 0;
        const bool any = pending > 0 || port->bytesAvailable() > 0;
        if (any) {
            // What is still in the driver is heard too: a reply's second
            // copy there is a slip, not something to throw away unheard.
            QByteArray data = port->readAll();
            if (pending > 0) {
                QByteArray driver(pending, Qt::Uninitialized);
                const ssize_t got = ::read(port->handle(), driver.data(), size_t(pending));
                if (got > 0)
                    data += driver.left(got);
            }
            port->clear(QSerialPort::Input);
            heardUnasked(data);
        }
        return any;
    }

    // Bytes that no try on the line takes as its reply: between the tries
    // of one request, after a whole reply, or with none on the line.
    void heardUnasked(const QByteArray& data) { line->heard(nowUs(), data, current && current->triesDone > 0); }

    void onReadyRead()
    {
        if (!port)
            return;
        const QByteArray data = port->readAll();
        if (data.isEmpty())
            return;
        if (phase != Phase::AwaitReply) {
            heardUnasked(data);
            return;
        }
        line->heardReply(nowUs());
        rx += data;
        // A transceiver turning round may put a 0x00 on the line before the
        // reply: a slave never answers as address 0.
        qsizetype noise = 0;
        while (noise < rx.size() && rx.at(noise) == 0 && current->expect.slave != 0)
            ++noise;
        if (noise > 0) {
            rx.remove(0, noise);
            line->skippedNoise(int(noise));
        }
        if (rx.isEmpty())
            return;
        const rtu::Reply r = rtu::parseReply(current->expect, rx);
        switch (r.status) {
        case rtu::Status::Incomplete:
            return;
        case rtu::Status::Ok:
        case rtu::Status::Exception: {
            // What follows the reply is no try's: noise, or a frame nobody
            // asked for (a slip).
            const QByteArray after = rx.mid(r.length);
            rx.clear();
            line->tryEnded(LineStep::TryEnd::Answered, current->triesDone == 1);
            if (!after.isEmpty())
                line->heard(nowUs(), after, false);
            if (r.status == rtu::Status::Ok) {
                finish(true, r.words, QString());
            } else {
                // The module answered and refused: asking again changes nothing.
                current->result.exceptionCode = r.exceptionCode;
                finish(false, {}, QStringLiteral("Module refused the request (%1)").arg(r.why),
                       ModCom::Outcome::Refused);
            }
            return;
        }
        case rtu::Status::Bad:
            // The module's reply to another request: the line is out of step.
            line->tryEnded(r.otherRequest ? LineStep::TryEnd::OtherRequest : LineStep::TryEnd::Garbled,
                           current->triesDone == 1);
            rx.clear();
            tryFailed(QStringLiteral("Bad reply: %1").arg(r.why), ModCom::Outcome::BadReply);
            return;
        }
    }

    void replyTimedOut()
    {
        if (phase != Phase::AwaitReply)
            return;
        line->tryEnded(LineStep::TryEnd::Unanswered, current->triesDone == 1);
        tryFailed(QStringLiteral("No reply"), ModCom::Outcome::Silent);
    }

    // A try that failed on the line: the request goes out again while tries
    // are left. The outcome of the last try on the line is the request's.
    void tryFailed(const QString& why, ModCom::Outcome outcome)
    {
        ++current->triesFailed;
        current->lastOutcome = outcome;
        current->lastWhy = why;
        replyTimer.stop();
        discardInput();
        rx.clear();
        if (current->triesUsed() < current->tries) {
            waitForQuiet(); // the gap counts from the last byte heard
            return;
        }
        finish(false, {}, why, outcome);
    }

    // A try that found the line never quiet sent nothing; the next waits
    // afresh. With none left, the request fails as the last try on the line
    // did, or, when none went out, as a line another device talks on.
    void tryNoisy()
    {
        gapTimer.stop();
        ++current->triesNoisy;
        current->lastTryNoisy = true;
        line->tryNoisy(timingOf(*current));
        if (current->triesUsed() < current->tries) {
            waitForQuiet();
            return;
        }
        const bool sent = current->triesDone > 0;
        finish(false, {},
               sent ? current->lastWhy
                    : QStringLiteral("The line is never quiet: another device is talking on COM%1").arg(q->CommPort),
               sent ? current->lastOutcome : ModCom::Outcome::Noisy);
    }

    void finish(bool ok, const QVector<quint16>& words, const QString& why,
                ModCom::Outcome outcome = ModCom::Outcome::Ok)
    {
        replyTimer.stop();
        gapTimer.stop();
        phase = Phase::Idle;
        JobPtr job = std::exchange(current, nullptr);
        line->requestEnded(job->expect, timingOf(*job), job->triesDone, job->triesFailed,
                           outcome == ModCom::Outcome::Ok || outcome == ModCom::Outcome::Refused, ok);
        job->result.settleUs = job->lastSentUs + timingOf(*job).windowUs;
        settle(job, ok, words, why, outcome);
        startNext();
        wakeWaiters();
    }
    void settle(const JobPtr& job, bool ok, const QVector<quint16>& words, const QString& why, ModCom::Outcome outcome)
    {
        job->finished = true;
        job->result.triesSent = job->triesDone;
        job->result.triesNoisy = job->triesNoisy;
        job->result.outcome = ok ? ModCom::Outcome::Ok : outcome;
        if (ok)
            job->result.words = words;
        job->result.why = ok ? QString() : why;
        if (job->block && job->done) {
            // Callbacks run from the event loop, never inside a port signal, so
            // they may close the port or destroy this ModCom.
            QMetaObject::invokeMethod(
                q,
                [job] {
                    auto done = std::move(job->done);
                    done(job->result);
                },
                Qt::QueuedConnection);
        }
    }

    void wakeWaiters()
    {
        for (QEventLoop* loop : std::as_const(waiters))
            loop->quit();
    }

    JobPtr makeJob(bool block, const rtu::Expect& expect, QByteArray request, int tries)
    {
        auto job = std::make_shared<Job>();
        job->block = block;
        job->expect = expect;
        job->request = std::move(request);
        job->tries = std::max(1, tries);
        return job;
    }
    // Function 03 of `count` registers from wire address `addr`.
    JobPtr readJob(bool block, int addr, int count)
    {
        const auto slave = quint8(q->Address);
        return makeJob(block, rtu::Expect::read(slave, quint16(addr), quint16(count)),
                       rtu::readRequest(slave, quint16(addr), quint16(count)), q->NumOfReadRetries);
    }

    // The busy wait: the one place that runs window messages while a caller
    // waits for the line or for its answer. Returns when `ready` holds or the
    // ModCom is gone.
    static void busyWait(ModCom* self, const std::function<bool()>& ready)
    {
        QPointer<ModCom> guard(self);
        if (ready())
            return;
        QEventLoop loop;
        self->d->waiters.append(&loop);
        while (guard && !ready()) {
            if (loop.exec() < 0) // the application is quitting: loops refuse to run
                loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (guard)
            self->d->waiters.removeOne(&loop);
    }

    // Runs a single request to its end and gives its own result (a failure
    // when the ModCom went away meanwhile).
    static ModCom::Result runSingle(ModCom* self, const JobPtr& job)
    {
        if (!self->d->port)
            return {ModCom::Outcome::NotOpen, {}, QStringLiteral("Port not open")};
        self->d->enqueue(job);
        busyWait(self, [&job] { return job->finished; });
        if (!job->finished)
            return {ModCom::Outcome::PortLost, {}, QStringLiteral("Closed")};
        return job->result;
    }

    static bool soundBlock(int wireAddress, int count)
    {
        return wireAddress >= 0 && count >= 1 && count <= rtu::MaxReadCount && wireAddress + count <= 0x10000;
    }
};

// ---------------------------------------------------------------------------

ModCom::ModCom(QObject* parent) : QObject(parent), d(std::make_unique<ModComPrivate>(this)) {}

ModCom::~ModCom()
{
    // Block-read callbacks are dropped (they were posted to this object);
    // single requests waiting in a busy wait end as failures.
    d->shutDown(QStringLiteral("Closed"));
}

bool ModCom::setPortOpen(bool open)
{
    if (open)
        return d->open();
    if (d->port)
        d->shutDown(QStringLiteral("Port closed"));
    return true;
}

bool ModCom::PortOpen() const { return d->port != nullptr; }
QString ModCom::lastError() const { return d->lastError; }
PortCheck ModCom::openCheck() const { return d->openCheck; }
QString ModCom::devicePath() const { return d->port ? d->device : comPortDevice(CommPort); }
bool ModCom::CommBusy() const { return d->busy(); }

ModCom::Result ModCom::ReadPLC(int reg, int count)
{
    const int addr = registerToWireAddress(reg);
    if (!ModComPrivate::soundBlock(addr, count))
        return {Outcome::NotOpen, {}, QStringLiteral("Invalid register or count")};
    return ModComPrivate::runSingle(this, d->readJob(false, addr, count));
}

ModCom::Result ModCom::WritePLC(int reg, quint16 value)
{
    const int addr = registerToWireAddress(reg);
    if (addr < 0)
        return {Outcome::NotOpen, {}, QStringLiteral("Invalid register %1").arg(reg)};
    const auto slave = quint8(Address);
    const auto expect = rtu::Expect::write(slave, quint16(addr), value);
    auto job = d->makeJob(false, expect, rtu::writeRequest(slave, quint16(addr), value), NumOfWriteRetries);
    Result r = ModComPrivate::runSingle(this, job);
    r.words = {value};
    return r;
}

void ModCom::ClearCommPort()
{
    d->discardInput();
    if (d->phase != ModComPrivate::Phase::AwaitReply)
        d->rx.clear();
}

void ModCom::readBlockAsync(int firstRegister, int count, BlockDone done)
{
    const int addr = registerToWireAddress(firstRegister);
    if (!d->port || !ModComPrivate::soundBlock(addr, count)) {
        const Result failed{Outcome::NotOpen,
                            {},
                            d->port ? QStringLiteral("Invalid register or count") : QStringLiteral("Port not open")};
        if (done)
            QMetaObject::invokeMethod(
                this, [done, failed] { done(failed); }, Qt::QueuedConnection);
        return;
    }
    JobPtr job = d->readJob(true, addr, count);
    if (d->held) {
        // A newer tick replaces the one still held: it keeps its place in line.
        d->held->expect = job->expect;
        d->held->request = job->request;
        d->held->tries = job->tries;
        d->held->done = std::move(done);
        return;
    }
    job->done = std::move(done);
    if (d->busy())
        d->held = job;
    d->enqueue(job);
}

void ModCom::waitWhileBusy()
{
    ModComPrivate::busyWait(this, [this] { return !d->busy(); });
}

quint64 ModCom::stepMark() const { return d->line->mark(); }

ModCom::Step ModCom::keptStep(quint64 mark)
{
    QPointer<ModCom> guard(this);
    waitWhileBusy();
    if (!guard || !d->port)
        return Step::PortLost;
    // Until a late reply of the run's last try can no longer come and the
    // line has been quiet long enough (linestep.h); a window and a half
    // more at most on a line that never falls quiet.
    const LineStep& line = *d->line;
    const qint64 deadlineUs = std::max(ModComPrivate::nowUs(), line.listenUntilUs()) + line.windowUs() * 3 / 2;
    ModComPrivate::busyWait(this, [&] {
        if (!guard || !d->port)
            return true;
        if (d->busy())
            return false; // a request of its own on the line: listen on after it
        const qint64 now = ModComPrivate::nowUs();
        const qint64 until = std::min(line.listenUntilUs(), deadlineUs);
        if (now >= until)
            return true;
        d->listenTimer.start(int(ceilMs(until - now)));
        return false;
    });
    if (!guard || !d->port)
        return Step::PortLost;
    d->listenTimer.stop();
    d->discardInput();
    const qint64 now = ModComPrivate::nowUs();
    if (now < line.listenUntilUs())
        return Step::Slipped; // never quiet: what is still coming is nobody's
    return stepOf(mark, line.settleUs());
}

ModCom::Step ModCom::stepOf(quint64 mark, qint64 settleUs) const
{
    if (!d->port)
        return Step::PortLost;
    switch (d->line->verdict(mark, settleUs, ModComPrivate::nowUs())) {
    case LineStep::Verdict::Kept:
        return Step::Kept;
    case LineStep::Verdict::Slipped:
        return Step::Slipped;
    case LineStep::Verdict::Pending:
        break;
    }
    return Step::Pending;
}

qint64 ModCom::msUntil(qint64 steadyUs) { return std::max<qint64>(0, ceilMs(steadyUs - ModComPrivate::nowUs())); }

quint64 ModCom::noiseBytes() const { return d->line->noiseBytes(); }

qint64 ModCom::replyTimeoutUs(int requestBytes, int replyBytes) const
{
    return lineReplyTimeoutUs(settingsOrDefault(Settings), d->port ? d->marginMs : responseMarginMs(), requestBytes,
                              replyBytes);
}

int ModCom::replyTimeoutMs(int requestBytes, int replyBytes) const
{
    return int(ceilMs(replyTimeoutUs(requestBytes, replyBytes)));
}

int ModCom::lateWindowMs(int requestBytes, int replyBytes) const
{
    return 2 * replyTimeoutMs(requestBytes, replyBytes);
}

int ModCom::interFrameGapUs() const { return int(lineGapUs(settingsOrDefault(Settings))); }

} // namespace kalvix
