#include "modcom.h"

#include "comports.h"
#include "rtu.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSerialPort>
#include <QSettings>
#include <QTimer>

#include <chrono>
#include <deque>

#include <sys/ioctl.h>
#include <unistd.h>

namespace kalvix {

namespace {

int bitsPerChar(const SerialSettings& s) { return 1 + s.dataBits + (s.parity == 'n' ? 0 : 1) + s.stopBits; }

int responseMarginMs()
{
    const QSettings settings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"));
    bool ok = false;
    const int margin = settings.value(QStringLiteral("Modbus/ResponseMarginMs"), 100).toInt(&ok);
    return ok && margin >= 0 ? margin : 100;
}

qint64 ceilMs(qint64 us) { return (us + 999) / 1000; }

qint64 steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One request from its first try to its result.
struct Job {
    bool block = false; // timed block read (callback) or single request (waits)
    rtu::Expect expect;
    QByteArray request;
    int tries = 1;                                         // total tries
    int triesDone = 0;                                     // tries that went on the line
    int triesNoisy = 0;                                    // tries that found the line never quiet and sent nothing
    bool triedInVain = false;                              // a try on the line timed out or was answered badly
    bool lastTryNoisy = false;                             // the try before this one found the line never quiet
    qint64 tryDeadlineUs = 0;                              // the try waiting for a quiet line fails at this moment
    qint64 lastSentUs = 0;                                 // when the last try went out
    ModCom::Outcome lastOutcome = ModCom::Outcome::Silent; // of the last try on the line
    QString lastWhy;
    bool finished = false;
    ModCom::Result result;
    ModCom::BlockDone done; // block reads

    int triesUsed() const { return triesDone + triesNoisy; }
};

using JobPtr = std::shared_ptr<Job>;

// What the serial line itself is in. The scan's master, each page's and the
// calibration dialog's open the same device one after the other; what one
// of them leaves on the line (replies still to come, frames nobody asked
// for) meets the next, so this lives with the device, not with a master.
struct LineState {
    qint64 quietSinceUs = 0; // last byte heard, or the end of the last frame sent
    // Out of step: replies may still come that belong to no request on the
    // line (a try that went unanswered, a frame nobody asked for). No new
    // request goes out until the line has been quiet for `windowUs`.
    bool outOfStep = false;
    qint64 windowUs = 0;
    qint64 lastWindowUs = 0; // the late window of the last request sent
    quint64 slips = 0;       // frames heard that no request asked for
    // The tries of the request that ended last that are still owed a reply
    // (of shape `owedShape`). On a line whose module has been heard answer
    // late (`answersLate`) the next request also waits for them, until
    // `owedCapUs` at the latest: a late module's replies may come later
    // than the quiet window. A reply counted twice only ends this wait
    // early; the quiet window holds all the same.
    int owed = 0;
    rtu::Expect owedShape;
    qint64 owedCapUs = 0;
    QByteArray lateRx; // bytes heard while out of step, not yet a whole reply
    bool answersLate = false;
};

std::shared_ptr<LineState> lineOf(const QString& device)
{
    // By the device the path leads to: a by-id link and its tty are one line.
    static QHash<QString, std::shared_ptr<LineState>> lines;
    const QString canonical = QFileInfo(device).canonicalFilePath();
    std::shared_ptr<LineState>& line = lines[canonical.isEmpty() ? device : canonical];
    if (!line)
        line = std::make_shared<LineState>();
    return line;
}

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
    std::shared_ptr<LineState> line = std::make_shared<LineState>();
    QString device;
    QString lastError;
    PortCheck openCheck;    // why the last open failed (None: it did not)
    QString settingsError;  // why the last settings could not be applied
    SerialSettings applied; // what the port is set to
    QString appliedText;
    int marginMs = 100; // reply margin, read when the port opens
    qint64 openedUs = 0;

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
    QTimer listenTimer;           // wakes a listen for late frames (listenForStep)
    QVector<QEventLoop*> waiters; // busy waits to wake on every change

    static qint64 nowUs() { return steadyUs(); }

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
        line = lineOf(device);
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
        openedUs = nowUs();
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
        phase = Phase::Idle;
        rx.clear();
        // A try on the line may still be answered, whoever opens the port next.
        if (current && current->triesDone > 0)
            owe(*current, false);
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

    // --- the line's step ---
    qint64 windowOf(const Job& job) const
    {
        return qint64(q->lateWindowMs(int(job.request.size()), job.expect.replySize())) * 1000;
    }

    qint64 timeoutOf(const Job& job) const
    {
        return qint64(q->replyTimeoutMs(int(job.request.size()), job.expect.replySize())) * 1000;
    }

    // Replies may come that belong to no request now on the line: the next
    // request waits for a quiet window first.
    void fallOutOfStep(qint64 windowUs)
    {
        line->windowUs = line->outOfStep ? std::max(line->windowUs, windowUs) : windowUs;
        line->outOfStep = true;
    }

    // A request one of whose tries went unanswered has ended (`answered`:
    // by one of them): the others are owed a reply.
    void owe(const Job& job, bool answered)
    {
        fallOutOfStep(windowOf(job));
        line->owed = job.triesDone - (answered ? 1 : 0);
        line->owedShape = job.expect;
        line->owedCapUs = job.lastSentUs + 2 * windowOf(job);
        line->lateRx.clear();
    }

    // Bytes heard while the line is out of step: whole replies of the owed
    // shape are counted off, and tell that the module answers late.
    void heardLate(const QByteArray& data)
    {
        if (line->owed <= 0)
            return;
        line->lateRx += data;
        for (;;) {
            const rtu::Reply r = rtu::parseReply(line->owedShape, line->lateRx);
            if (r.status == rtu::Status::Incomplete)
                return;
            if (r.status == rtu::Status::Bad) {
                line->lateRx.clear();
                return;
            }
            line->lateRx.remove(0, r.length);
            line->answersLate = true;
            if (--line->owed <= 0)
                return;
        }
    }

    // A frame (or the start of one) that no request asked for.
    void slipped()
    {
        ++line->slips;
        fallOutOfStep(line->lastWindowUs ? line->lastWindowUs : q->lateWindowMs(8, rtu::readReplySize(1)) * 1000);
    }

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
        if (held == current)
            held.reset();
        if (!applySettings(q->Settings)) {
            finish(false, {}, settingsError, ModCom::Outcome::NotOpen);
            return;
        }
        waitForQuiet();
    }

    qint64 gapUs() const { return rtu::interFrameGapUs(applied.baud, bitsPerChar(applied)); }

    // How long the line must have been quiet before the waiting try goes
    // out: the inter-frame gap, or a whole late window while out of step.
    qint64 quietNeededUs() const { return line->outOfStep ? std::max(gapUs(), line->windowUs) : gapUs(); }

    // When the line lets the waiting try go: quiet for as long as it needs,
    // and, on a line whose module answers late, the replies owed came (or
    // their time is up).
    qint64 dueUs(bool firstTry, qint64 quietUs) const
    {
        const qint64 quiet = std::max(line->quietSinceUs + quietUs, openedUs + gapUs());
        const bool waitOwed = firstTry && line->outOfStep && line->owed > 0 && line->answersLate;
        return waitOwed ? std::max(quiet, line->owedCapUs) : quiet;
    }
    qint64 dueUs() const { return dueUs(current->triesUsed() == 0, quietNeededUs()); }

    // A try waits for a quiet line, for about one reply time-out at most
    // beyond the moment a quiet line would let it go (a try after one that
    // found the line never quiet: from now). The first try of a request on
    // a line out of step may meet the late replies it waits out: a window
    // more for it, so that one of them does not fail it.
    void waitForQuiet()
    {
        const qint64 now = nowUs();
        const qint64 from = current->lastTryNoisy ? now : std::max(now, dueUs());
        const bool lateMayCome = line->outOfStep && current->triesUsed() == 0;
        current->tryDeadlineUs = from + timeoutOf(*current) + (lateMayCome ? quietNeededUs() : 0);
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
        line->outOfStep = false; // quiet for as long as it needed
        line->owed = 0;
        ++current->triesDone;
        current->lastTryNoisy = false;
        const int bits = bitsPerChar(applied);
        const qint64 reqUs = rtu::wireTimeUs(int(current->request.size()), applied.baud, bits);
        phase = Phase::AwaitReply;
        port->write(current->request);
        port->flush();
        current->lastSentUs = nowUs();
        line->quietSinceUs = std::max(line->quietSinceUs, current->lastSentUs + reqUs);
        line->lastWindowUs = windowOf(*current);
        // Input was discarded just before the write, so every byte from here
        // on is the reply (of this try, or late of an earlier try of the same
        // request). It may come long before our frame could have crossed the
        // wire: pseudo-terminals, network bridges and adapters that pass whole
        // frames deliver an immediate answer at once.
        replyTimer.start(q->replyTimeoutMs(int(current->request.size()), current->expect.replySize()));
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
            const QByteArray data = port->readAll();
            port->clear(QSerialPort::Input);
            heardUnasked(data);
        }
        return any;
    }

    // Bytes that no try on the line waits for. Between the tries of one
    // request they are its own late reply; after a request one of whose
    // tries went unanswered they are the replies still owed to it; any
    // other time nobody asked for them.
    void heardUnasked(const QByteArray& data)
    {
        line->quietSinceUs = std::max(line->quietSinceUs, nowUs());
        const bool ownLate = current && current->triesDone > 0;
        if (ownLate)
            return;
        if (line->outOfStep)
            heardLate(data);
        else
            slipped();
    }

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
        line->quietSinceUs = std::max(line->quietSinceUs, nowUs());
        rx += data;
        const rtu::Reply r = rtu::parseReply(current->expect, rx);
        if ((r.status == rtu::Status::Ok || r.status == rtu::Status::Exception) && rx.size() > r.length)
            slipped(); // a frame follows that nobody asked for: which was ours is not sure
        switch (r.status) {
        case rtu::Status::Incomplete:
            return;
        case rtu::Status::Ok:
            rx.clear();
            if (current->triesDone == 1)
                line->answersLate = false; // answered in time
            finish(true, r.words, QString());
            return;
        case rtu::Status::Exception:
            // The module answered and refused: asking again changes nothing.
            rx.clear();
            current->result.exceptionCode = r.exceptionCode;
            finish(false, {}, QStringLiteral("Module refused the request (%1)").arg(r.why), ModCom::Outcome::Refused);
            return;
        case rtu::Status::Bad:
            // The module's reply to another request: the line is out of step.
            if (r.otherRequest && !line->outOfStep)
                slipped();
            rx.clear();
            tryFailed(QStringLiteral("Bad reply: %1").arg(r.why), ModCom::Outcome::BadReply);
            return;
        }
    }

    void replyTimedOut()
    {
        if (phase != Phase::AwaitReply)
            return;
        tryFailed(QStringLiteral("No reply"), ModCom::Outcome::Silent);
    }

    // A try that failed on the line: the request goes out again while tries
    // are left. The outcome of the last try on the line is the request's.
    void tryFailed(const QString& why, ModCom::Outcome outcome)
    {
        current->triedInVain = true;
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
        fallOutOfStep(windowOf(*current));
        if (current->triesUsed() < current->tries) {
            waitForQuiet();
            return;
        }
        if (current->triesDone > 0) {
            finish(false, {}, current->lastWhy, current->lastOutcome);
            return;
        }
        finish(false, {},
               QStringLiteral("The line is never quiet: another device is talking on COM%1").arg(q->CommPort),
               ModCom::Outcome::Noisy);
    }

    void finish(bool ok, const QVector<quint16>& words, const QString& why,
                ModCom::Outcome outcome = ModCom::Outcome::Ok)
    {
        replyTimer.stop();
        gapTimer.stop();
        phase = Phase::Idle;
        JobPtr job = std::exchange(current, nullptr);
        // A try that went unanswered may still be answered: its reply must
        // not meet the next request.
        if (job->triedInVain)
            owe(*job, outcome == ModCom::Outcome::Ok || outcome == ModCom::Outcome::Refused);
        settle(job, ok, words, why, outcome);
        startNext();
        wakeWaiters();
    }
    void settle(const JobPtr& job, bool ok, const QVector<quint16>& words, const QString& why, ModCom::Outcome outcome)
    {
        job->finished = true;
        job->result.triesSent = job->triesDone;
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
    const auto slave = quint8(Address);
    const auto expect = rtu::Expect::read(slave, quint16(addr), quint16(count));
    auto job = d->makeJob(false, expect, rtu::readRequest(slave, quint16(addr), quint16(count)), NumOfReadRetries);
    return ModComPrivate::runSingle(this, job);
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
    const auto slave = quint8(Address);
    const auto expect = rtu::Expect::read(slave, quint16(addr), quint16(count));
    QByteArray request = rtu::readRequest(slave, quint16(addr), quint16(count));
    if (d->held) {
        // A newer tick replaces the one still held: it keeps its place in line.
        d->held->expect = expect;
        d->held->request = std::move(request);
        d->held->tries = std::max(1, NumOfReadRetries);
        d->held->done = std::move(done);
        return;
    }
    auto job = d->makeJob(true, expect, std::move(request), NumOfReadRetries);
    job->done = std::move(done);
    if (d->busy())
        d->held = job;
    d->enqueue(job);
}

void ModCom::waitWhileBusy()
{
    ModComPrivate::busyWait(this, [this] { return !d->busy(); });
}

quint64 ModCom::stepMark() const { return d->line->slips; }

bool ModCom::keptStep(quint64 mark)
{
    waitWhileBusy();
    if (!d->port)
        return false;
    // Quiet for a reply time-out after the last reply: a reply that came
    // twice was taken in place of another request's, whose own reply then
    // comes within its time-out. As long as the next request's first try
    // would wait where the line is out of step (late replies owed may still
    // come); a window and a reply time-out more at most.
    const qint64 windowUs = d->line->lastWindowUs ? d->line->lastWindowUs : qint64(lateWindowMs(8, 7)) * 1000;
    QPointer<ModCom> guard(this);
    auto quietUntil = [this, windowUs] { return d->dueUs(true, std::max(windowUs / 2, d->quietNeededUs())); };
    const qint64 deadlineUs = std::max(ModComPrivate::nowUs(), quietUntil()) + windowUs + windowUs / 2;
    ModComPrivate::busyWait(this, [&] {
        if (!guard || !d->port || d->busy())
            return true; // gone, closed, or another request took the line
        const qint64 now = ModComPrivate::nowUs();
        if (now >= quietUntil() || now >= deadlineUs)
            return true;
        d->listenTimer.start(int(ceilMs(std::min(quietUntil(), deadlineUs) - now)));
        return false;
    });
    if (!guard || !d->port)
        return false;
    d->listenTimer.stop();
    d->discardInput();
    const bool quiet = ModComPrivate::nowUs() >= quietUntil() || CommBusy();
    return quiet && d->line->slips == mark;
}

int ModCom::replyTimeoutMs(int requestBytes, int replyBytes) const
{
    SerialSettings s;
    if (!parseSerialSettings(Settings, &s))
        s = SerialSettings{};
    const qint64 wireUs = rtu::wireTimeUs(requestBytes + replyBytes, s.baud, bitsPerChar(s));
    return int(ceilMs(wireUs)) + (d->port ? d->marginMs : responseMarginMs());
}

int ModCom::lateWindowMs(int requestBytes, int replyBytes) const
{
    return 2 * replyTimeoutMs(requestBytes, replyBytes);
}

int ModCom::interFrameGapUs() const
{
    SerialSettings s;
    if (!parseSerialSettings(Settings, &s))
        s = SerialSettings{};
    return int(rtu::interFrameGapUs(s.baud, bitsPerChar(s)));
}

// ---------------------------------------------------------------------------

bool parseSerialSettings(const QString& text, SerialSettings* out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    SerialSettings s;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud < 50 || s.baud > 4000000)
        return false;
    const QString parity = parts[1].trimmed().toLower();
    if (parity != QLatin1String("n") && parity != QLatin1String("e") && parity != QLatin1String("o"))
        return false;
    s.parity = parity.at(0).toLatin1();
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return false;
    s.stopBits = parts[3].trimmed().toInt(&ok);
    if (!ok || (s.stopBits != 1 && s.stopBits != 2))
        return false;
    if (out)
        *out = s;
    return true;
}

bool applySerialSettings(QSerialPort& port, const SerialSettings& s)
{
    const auto parity = s.parity == 'e'   ? QSerialPort::EvenParity
                        : s.parity == 'o' ? QSerialPort::OddParity
                                          : QSerialPort::NoParity;
    return port.setBaudRate(s.baud) && port.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits))
           && port.setParity(parity) && port.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
           && port.setFlowControl(QSerialPort::NoFlowControl);
}

QString modbusExceptionName(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("illegal function");
    case 2:
        return QStringLiteral("illegal data address");
    case 3:
        return QStringLiteral("illegal data value");
    case 4:
        return QStringLiteral("device failure");
    case 5:
        return QStringLiteral("acknowledge");
    case 6:
        return QStringLiteral("device busy");
    case 8:
        return QStringLiteral("memory parity error");
    case 10:
        return QStringLiteral("gateway path unavailable");
    case 11:
        return QStringLiteral("gateway target failed to respond");
    }
    return {};
}

int registerToWireAddress(int reg) { return reg >= 40001 && reg <= 49999 ? reg - 40001 : -1; }

int registerToWireAddress(const QString& reg)
{
    const QString t = reg.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && t.size() == 5 ? registerToWireAddress(n) : -1;
}

} // namespace kalvix
