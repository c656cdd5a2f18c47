#include "modcom.h"

#include "comports.h"
#include "rtu.h"

#include <QElapsedTimer>
#include <QEventLoop>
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

// How a request's answer is handed back.
struct Job {
    bool block = false; // timed block read (callback) or single request (waits)
    rtu::Expect expect;
    QByteArray request;
    int tries = 1; // total tries
    int triesDone = 0;
    bool triedInVain = false; // a try timed out or was answered badly
    qint64 lastSentUs = 0;    // when the last try went out
    bool finished = false;
    ModCom::Result result;
    ModCom::BlockDone done; // block reads
};

using JobPtr = std::shared_ptr<Job>;

qint64 steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A late window still open when its port was closed: the replies it waits
// for come on the line whichever master opens the device next (the scan's
// master closes the port and the page's opens it at once).
struct LateLine {
    qint64 untilSteadyUs = 0;
    qint64 capSteadyUs = 0;
    qint64 windowUs = 0;
    int owed = 0;
    rtu::Expect expect;
};

QHash<QString, LateLine>& lateLines()
{
    static QHash<QString, LateLine> lines;
    return lines;
}

} // namespace

class ModComPrivate {
public:
    explicit ModComPrivate(ModCom* q) : q(q)
    {
        clock.start();
        gapTimer.setSingleShot(true);
        gapTimer.setTimerType(Qt::PreciseTimer);
        replyTimer.setSingleShot(true);
        replyTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&gapTimer, &QTimer::timeout, q, [this] { gapElapsed(); });
        QObject::connect(&replyTimer, &QTimer::timeout, q, [this] { replyTimedOut(); });
    }

    ModCom* q;
    QSerialPort* port = nullptr; // open port, or null
    QString device;
    QString lastError;
    PortCheck openCheck;    // why the last open failed (None: it did not)
    QString settingsError;  // why the last settings could not be applied
    SerialSettings applied; // what the port is set to
    QString appliedText;
    int marginMs = 100; // reply margin, read when the port opens

    std::deque<JobPtr> queue; // waiting for the line, in order of arrival
    JobPtr held;              // the held block read (also in queue)
    JobPtr current;           // on the line
    enum class Phase {
        Idle,
        Gap,
        AwaitReply
    } phase = Phase::Idle;
    QByteArray rx; // reply bytes so far
    QElapsedTimer clock;
    qint64 lineQuietSinceUs = 0; // last byte heard or sent (end of its wire time)
    // The late window (see modcom.h): until lateUntilUs, replies are owed to
    // `lateOwed` tries of the request that ended last (`lateExpect` is their
    // shape). No other request goes out before every owed reply came or the
    // window is over; each byte heard keeps the window open for another
    // lateWindowUs, as more replies may follow.
    qint64 lateUntilUs = 0;
    qint64 lateWindowUs = 0;
    qint64 lateCapUs = 0; // bytes heard keep the window open until then at most
    int lateOwed = 0;
    rtu::Expect lateExpect;
    QByteArray lateRx; // late bytes not yet counted as a reply
    QTimer gapTimer;
    QTimer replyTimer;
    QVector<QEventLoop*> waiters; // busy waits to wake on every change

    qint64 nowUs() const { return clock.nsecsElapsed() / 1000; }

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
        takeOverLateWindow();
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
        lineQuietSinceUs = nowUs();
        return true;
    }

    void closePort()
    {
        if (!port)
            return;
        handOverLateWindow();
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
            openLateWindow(*current, false);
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
        sendAfterGap();
    }

    qint64 gapUs() const { return rtu::interFrameGapUs(applied.baud, bitsPerChar(applied)); }

    // Keep the line quiet for the inter-frame gap (and, for another request,
    // past the late window of the last one), then send.
    void sendAfterGap()
    {
        phase = Phase::Gap;
        const qint64 due = std::max(lineQuietSinceUs + gapUs(), current->triesDone ? 0 : lateUntilUs);
        const qint64 remaining = due - nowUs();
        if (remaining <= 0) {
            send();
            return;
        }
        gapTimer.start(int(ceilMs(remaining)));
    }

    void gapElapsed()
    {
        if (phase == Phase::Gap)
            sendAfterGap();
    }

    void send()
    {
        // Anything still arriving (a late reply, noise) is thrown away and
        // the line must be quiet for a whole gap again before we talk.
        if (discardInput()) {
            sendAfterGap();
            return;
        }
        rx.clear();
        ++current->triesDone;
        const int bits = bitsPerChar(applied);
        const qint64 reqUs = rtu::wireTimeUs(int(current->request.size()), applied.baud, bits);
        phase = Phase::AwaitReply;
        port->write(current->request);
        port->flush();
        current->lastSentUs = nowUs();
        lineQuietSinceUs = current->lastSentUs + reqUs;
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
            port->clear(QSerialPort::Input);
            port->readAll();
            lineQuietSinceUs = std::max(lineQuietSinceUs, nowUs());
        }
        return any;
    }

    void onReadyRead()
    {
        if (!port)
            return;
        const QByteArray data = port->readAll();
        if (data.isEmpty())
            return;
        const qint64 now = nowUs();
        lineQuietSinceUs = std::max(lineQuietSinceUs, now);
        if (phase != Phase::AwaitReply) {
            // Nobody asked: a late reply or noise; the gap restarts.
            if (now < lateUntilUs)
                heardLate(data, now);
            return;
        }
        rx += data;
        const rtu::Reply r = rtu::parseReply(current->expect, rx);
        switch (r.status) {
        case rtu::Status::Incomplete:
            return;
        case rtu::Status::Ok:
            rx.clear();
            finish(true, r.words, QString());
            return;
        case rtu::Status::Exception:
            // The module answered and refused: asking again changes nothing.
            rx.clear();
            current->result.exceptionCode = r.exceptionCode;
            finish(false, {}, QStringLiteral("Module refused the request (%1)").arg(r.why), ModCom::Outcome::Refused);
            return;
        case rtu::Status::Bad:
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

    // A request one of whose tries went unanswered has ended: every try
    // but the one answered (whichever it was) may still be answered.
    void openLateWindow(const Job& job, bool answered)
    {
        lateWindowUs = qint64(q->lateWindowMs(int(job.request.size()), job.expect.replySize())) * 1000;
        lateUntilUs = job.lastSentUs + lateWindowUs;
        lateCapUs = job.lastSentUs + 2 * lateWindowUs;
        lateOwed = job.triesDone - (answered ? 1 : 0);
        lateExpect = job.expect;
        lateRx.clear();
        if (lateOwed <= 0)
            endLateWindow();
    }

    // The port closes: a window still open stays with the device.
    void handOverLateWindow()
    {
        const qint64 left = lateUntilUs - nowUs();
        if (lateUntilUs && left > 0)
            lateLines().insert(
                device, {steadyUs() + left, steadyUs() + (lateCapUs - nowUs()), lateWindowUs, lateOwed, lateExpect});
        else
            lateLines().remove(device);
        endLateWindow();
    }

    // The port opens: the window the device's last master left, if any.
    void takeOverLateWindow()
    {
        endLateWindow();
        const LateLine line = lateLines().take(device);
        const qint64 left = line.untilSteadyUs - steadyUs();
        if (left <= 0)
            return;
        lateUntilUs = nowUs() + left;
        lateCapUs = nowUs() + (line.capSteadyUs - steadyUs());
        lateWindowUs = line.windowUs;
        lateOwed = line.owed;
        lateExpect = line.expect;
    }

    void endLateWindow()
    {
        lateUntilUs = 0;
        lateOwed = 0;
        lateRx.clear();
    }

    // Bytes inside the late window: whole replies of the owed shape are
    // counted off; once none is owed the next request need only wait for
    // the quiet gap. Anything else is noise that says nothing of them.
    void heardLate(const QByteArray& data, qint64 now)
    {
        // Bounded: a line that never falls quiet (noise, another talker)
        // does not hold the next request back for ever.
        lateUntilUs = std::max(lateUntilUs, std::min(now + lateWindowUs, lateCapUs));
        lateRx += data;
        for (;;) {
            const rtu::Reply r = rtu::parseReply(lateExpect, lateRx);
            if (r.status == rtu::Status::Incomplete)
                break;
            if (r.status == rtu::Status::Bad) {
                lateRx.clear();
                break;
            }
            lateRx.remove(0, r.length);
            if (--lateOwed <= 0) {
                endLateWindow();
                break;
            }
        }
        if (lateUntilUs == 0 && phase == Phase::Gap && current) {
            gapTimer.stop();
            sendAfterGap(); // the gap now counts from this byte alone
        }
    }

    // A try that failed: the request goes out again while tries are left.
    // The outcome of the last try is the request's.
    void tryFailed(const QString& why, ModCom::Outcome outcome)
    {
        current->triedInVain = true;
        replyTimer.stop();
        discardInput();
        rx.clear();
        if (current->triesDone < current->tries) {
            sendAfterGap(); // the gap counts from the last byte heard
            return;
        }
        finish(false, {}, why, outcome);
    }

    void finish(bool ok, const QVector<quint16>& words, const QString& why,
                ModCom::Outcome outcome = ModCom::Outcome::Ok)
    {
        replyTimer.stop();
        gapTimer.stop();
        phase = Phase::Idle;
        JobPtr job = std::exchange(current, nullptr);
        if (job->triedInVain)
            openLateWindow(*job, outcome == ModCom::Outcome::Ok || outcome == ModCom::Outcome::Refused);
        settle(job, ok, words, why, outcome);
        startNext();
        wakeWaiters();
    }

    void settle(const JobPtr& job, bool ok, const QVector<quint16>& words, const QString& why, ModCom::Outcome outcome)
    {
        job->finished = true;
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
