/*
 * Simulates a bus module that speaks Modbus RTU over a pseudo-terminal and can be told to
 * misbehave. Bytes from the port gather until the line falls silent, then the frame is checked for
 * length, baud, CRC and address, recorded, and carried out on a 256-register file. A queued fault
 * may drop, alter or delay the reply, which is then sent by the module's own clock. SimModule is a
 * thin front for SimModulePrivate, which holds the state and hands itself to the model's hooks as
 * SimRegisters. Choosing a model resets the registers, whereas starting, stopping or losing the
 * port leaves them as they are.
 */
#include "simmodule.h"

#include "simframe.h"
#include "simmodel.h"
#include "simpty.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace kalvix::sim {

namespace {

constexpr int kFirstReg = 40001;
constexpr int kRegCount = 256;   // 40001..40256
constexpr int kMaxFrame = 256;   // an RTU frame is never longer
constexpr int kWholeRequest = 8; // a whole 03 or 06 request
// Distance from a working settings register to its EEPROM copy: 40006 has its copy at 40070.
constexpr int kEepromOffset = 64;

// One entry in the fault queue. The count in left falls each time the fault is taken, and the
// entry is removed when it reaches 0; a negative count never falls, so such an entry stays until
// the faults are cleared.
struct QueuedFault {
    SimFault fault = SimFault::None;
    int left = 1; // < 0: for ever
    int param = 0;
    int period = 0; // > 0: every period-th request it applies to
    int seen = 0;
    int reg = 0; // > 0: only requests on this register (a write of it, a read that covers it)
};

struct Reply {
    QByteArray frame;
    bool send = true;
};

} // namespace

// ---------------------------------------------------------------------------

QString outcomeName(SimOutcome o)
{
    // There is no default case, so a compiler can warn when a new outcome has no name here. A
    // value outside the enum falls through to the null string below.
    switch (o) {
    case SimOutcome::Answered:
        return QStringLiteral("answered");
    case SimOutcome::ExceptionReply:
        return QStringLiteral("exception");
    case SimOutcome::Broadcast:
        return QStringLiteral("broadcast");
    case SimOutcome::OtherAddress:
        return QStringLiteral("other-address");
    case SimOutcome::WrongBaud:
        return QStringLiteral("wrong-baud");
    case SimOutcome::BadFrame:
        return QStringLiteral("bad-frame");
    case SimOutcome::Silenced:
        return QStringLiteral("silenced");
    case SimOutcome::Restarting:
        return QStringLiteral("restarting");
    }
    return QString();
}

// These names are also what faultFromName() compares with, so they must stay lower case and
// without dashes or underscores.
QString faultName(SimFault f)
{
    switch (f) {
    case SimFault::None:
        return QStringLiteral("none");
    case SimFault::Silence:
        return QStringLiteral("silence");
    case SimFault::BadCrc:
        return QStringLiteral("badcrc");
    case SimFault::Exception:
        return QStringLiteral("exception");
    case SimFault::Late:
        return QStringLiteral("late");
    case SimFault::WrongModel:
        return QStringLiteral("wrongmodel");
    case SimFault::Vanish:
        return QStringLiteral("vanish");
    case SimFault::RestartSilently:
        return QStringLiteral("restartsilently");
    case SimFault::Twice:
        return QStringLiteral("twice");
    }
    return QString();
}

// The list of faults that can be asked for by name. None is left out, so faultFromName() does not
// accept "none".
QVector<SimFaultKind> simFaultKinds()
{
    auto kind = [](SimFault f, const char* what, const char* example) {
        return SimFaultKind{f, faultName(f), QString::fromLatin1(what), QString::fromLatin1(example)};
    };
    return {
        kind(SimFault::Silence, "the request is not heard: not done, not answered", "fault silence 3"),
        kind(SimFault::BadCrc, "the request is done; the reply's CRC is corrupted", "fault badcrc 1"),
        kind(SimFault::Exception, "not done; exception reply with code PARAM (4 when 0; 256 sends code 0)",
             "fault exception 1 2"),
        kind(SimFault::Late, "the request is done; the reply comes PARAM ms late", "fault late 1 300"),
        kind(SimFault::WrongModel, "reads of 40001 show model code PARAM", "fault wrongmodel 1 10"),
        kind(SimFault::Vanish, "the request arrives, then the port vanishes (no reply)", "fault vanish 1"),
        kind(SimFault::RestartSilently, "a write of 1 to the reset register restarts the module without a reply",
             "fault restartsilently 1"),
        kind(SimFault::Twice, "the request is done; the reply is sent, then again PARAM ms later", "fault twice 1 30"),
    };
}

bool faultFromName(const QString& name, SimFault* out)
{
    // Spelling is forgiven before the comparison: " Bad-CRC" and "bad_crc" both become "badcrc".
    const QString n = name.trimmed().toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    for (const SimFaultKind& k : simFaultKinds()) {
        if (k.name == n) {
            // A caller that just wants to know whether the name exists may pass null.
            if (out)
                *out = k.fault;
            return true;
        }
    }
    return false;
}

// Builds one log line from the fields the frame was long enough to fill, for example "baud=9600
// slave=1 fn=03 reg=40001 count=2 -> answered" after the time stamp. Fields still negative (or 0
// for the register) are left out.
QString SimRequest::toLogLine() const
{
    QString line = when.toString(Qt::ISODateWithMs);
    line += QStringLiteral(" baud=%1").arg(baud);
    if (slave >= 0)
        line += QStringLiteral(" slave=%1").arg(slave);
    if (function >= 0)
        line += QStringLiteral(" fn=%1").arg(function, 2, 10, QLatin1Char('0'));
    if (reg > 0)
        line += QStringLiteral(" reg=%1").arg(reg);
    // The same field holds the value of a write (function 6) or the register count of a read, so
    // the label depends on the function.
    if (countOrValue >= 0)
        line += (function == 6 ? QStringLiteral(" value=%1") : QStringLiteral(" count=%1")).arg(countOrValue);
    line += QStringLiteral(" -> ") + outcomeName(outcome);
    if (fault != SimFault::None)
        line += QStringLiteral(" (fault ") + faultName(fault) + QLatin1Char(')');
    // The raw bytes are added for these two outcomes because the decoded fields above may be
    // nonsense: they were read before the CRC was checked.
    if (outcome == SimOutcome::BadFrame || outcome == SimOutcome::WrongBaud)
        line += QStringLiteral(" [") + QString::fromLatin1(frame.toHex(' ')) + QLatin1Char(']');
    return line;
}

namespace {

SimModelInfo infoOf(const SimModelDef& m) { return {m.code, m.name, m.resetRegister}; }

} // namespace

// Never fails: a code that is not in the table gives a generic model with that code, so 99 becomes
// "Model99" with the other fields at their defaults. Callers that must reject unknown models have
// to look them up by name.
SimModelDef simModelDefByCode(int code)
{
    for (const auto& m : simModelDefs())
        if (m.code == code)
            return m;
    SimModelDef generic;
    generic.code = code;
    generic.name = QStringLiteral("Model%1").arg(code);
    return generic;
}

QVector<SimModelInfo> simModels()
{
    QVector<SimModelInfo> infos;
    for (const auto& m : simModelDefs())
        infos.append(infoOf(m));
    return infos;
}

// The name is matched without regard to case or surrounding blanks. With no match the result is a
// default info, which setModel() recognises by its code of 0.
SimModelInfo simModelByName(const QString& name)
{
    for (const auto& m : simModelDefs())
        if (m.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return infoOf(m);
    return {};
}

SimModelInfo simModelByCode(int code) { return infoOf(simModelDefByCode(code)); }

// Computes a blinking pattern from the step number alone, so no state is kept. Input i flips every
// 200 * (i + 1) ms, a step being 100 ms. At step 5 (500 ms) with three inputs, 500/200 = 2 is
// even, 500/400 = 1 is odd and 500/600 = 0 is even, so the result is 2, or 5 when negated.
quint16 simDemoInputs(qint64 step, int count, bool negate)
{
    const qint64 t = step * 100; // ms
    quint16 state = 0;
    for (int i = 0; i < count; ++i)
        if ((((t / (200 * (i + 1))) % 2) == 1) != negate)
            state |= quint16(1u << i);
    return state;
}

// Adds step to a 16-bit counter and tells whether it wrapped, so that the caller can carry. 65535
// + 1 stores 0 and returns true; 0 - 1 stores 65535 and returns true as well.
bool simDemoCount(SimRegisters& regs, int reg, int step)
{
    const int v = regs.get(reg) + step;
    regs.put(reg, quint16(v & 0xFFFF));
    return v > 0xFFFF || v < 0;
}

// Must stay the exact inverse of baudOfCode(): restart() reads back with that one what commWord()
// encoded with this one. Code 5 is unassigned in both, and -1 means there is no code for the
// speed.
int baudCodeOf(int baud)
{
    switch (baud) {
    case 4800:
        return 0;
    case 9600:
        return 1;
    case 19200:
        return 2;
    case 38400:
        return 3;
    case 57600:
        return 4;
    case 1200:
        return 6;
    case 2400:
        return 7;
    default:
        return -1;
    }
}

int baudOfCode(int code)
{
    switch (code) {
    case 0:
        return 4800;
    case 1:
        return 9600;
    case 2:
        return 19200;
    case 3:
        return 38400;
    case 4:
        return 57600;
    case 6:
        return 1200;
    case 7:
        return 2400;
    default:
        return -1;
    }
}

// Sets an environment variable of this process, so it is seen here and in children started
// afterwards. Port 3 sets KALVIX_COM3 to the path in the file system's own encoding.
void pointComAt(int comPort, const QString& path)
{
    qputenv(QStringLiteral("KALVIX_COM%1").arg(comPort).toLatin1().constData(), QFile::encodeName(path));
}

// ---------------------------------------------------------------------------

class SimModulePrivate final : public SimRegisters {
public:
    explicit SimModulePrivate(SimModule* q) : q(q), pty(q)
    {
        // The timer measures the silence that ends a frame. It is single-shot and started again
        // with every chunk of bytes, so it fires after the last one.
        gapTimer.setSingleShot(true);
        gapTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&gapTimer, &QTimer::timeout, q, [this] { onSilence(); });
        QObject::connect(&pty, &SimPty::received, q, [this](const QByteArray& b) { onBytes(b); });
        // 100 ms matches the step length that simDemoInputs() assumes; change them together.
        animateTimer.setInterval(100);
        QObject::connect(&animateTimer, &QTimer::timeout, q, [this] { animateTick(); });
        clock.start();
        // Comes last because it fills the registers from the model, address, baud and parity set
        // by the member initialisers.
        powerOn();
    }

    SimModule* q;
    SimPty pty;
    std::unique_ptr<QTemporaryDir> tempDir;
    QString link;
    QString error;

    SimModelDef model = simModelDefs().value(0);
    int firmware = 1;
    int address = 1;
    int baud = 9600;
    char parity = 'n';
    bool wireTime = false;
    bool atOnce = false;
    // When off, restarts and register writes leave address, baud and parity alone, and they change
    // through the setters instead.
    bool followWord = true;
    int restartTimeMs = 0;
    // End of the deaf time after a restart, in ms on the module's clock; -1 when none was set.
    qint64 restartUntilMs = -1;

    QVector<quint16> regs = QVector<quint16>(kRegCount, 0);
    // Filled by writes from the bus, not by setReg(), and emptied by powerOn().
    QSet<int> copiesWritten; // generic models: EEPROM copies written since the start

    QElapsedTimer clock;
    QByteArray rx;
    // Set once a frame has grown past kMaxFrame and kept until the next silence, so that the tail
    // of an overlong frame is not taken for a new one.
    bool overrun = false;
    qint64 firstByteUs = 0;
    qint64 lastReplyUs = -1;
    // Line settings when the first byte of the frame came in. The sender may change its speed
    // before the silence has passed, and the frame must be judged by the speed it was sent at.
    SimLine lineAtArrival;
    QTimer gapTimer;

    QVector<SimRequest> log;
    QFile logFile;

    // Kept in the order of injection; takeFault() takes the first entry that applies, so an
    // unlimited entry hides later ones that match the same requests.
    QVector<QueuedFault> faults;
    int replyDelayMs = 0;
    SimTurnaround turnaround;
    quint64 generation = 0; // bumped when the port goes: replies still scheduled are dropped

    QTimer animateTimer;
    qint64 animateStep = 0;

    // --- register file ---
    static bool inFile(int reg) { return reg >= kFirstReg && reg < kFirstReg + kRegCount; }
    // Registers outside the file read as 0 and writes to them are ignored, so hooks and setters
    // need no range check of their own. Bus requests are checked in execute(), which answers them
    // with an exception.
    quint16 get(int reg) const override { return inFile(reg) ? regs[reg - kFirstReg] : 0; }
    void put(int reg, quint16 v) override
    {
        if (inFile(reg))
            regs[reg - kFirstReg] = v;
    }

    // --- the model's declaration ---
    // Working settings registers that take their EEPROM copies on restart.
    QVector<int> settingsRegs() const
    {
        if (!model.settingsRegs.isEmpty())
            return model.settingsRegs;
        QVector<int> r;
        for (int copy : copiesWritten)
            r.append(copy - kEepromOffset);
        // A QSet has no fixed order, so sorting keeps the result the same from run to run.
        std::sort(r.begin(), r.end());
        return r;
    }

    // Packs baud code and address into one word. With a code shift of 8 and an address shift of 0,
    // 19200 baud and address 5 give 0x0205. A speed that has no code is shown as code 1, which is
    // 9600.
    quint16 commWord() const
    {
        const int code = baudCodeOf(baud);
        const int c = code < 0 ? 1 : code;
        const SimCommWord& cw = model.commWord;
        return quint16((c << cw.codeShift) | ((address & cw.addressMask()) << cw.addressShift));
    }

    void setSetting(int reg, quint16 v)
    {
        // Register 0 means the model has no such setting.
        if (reg <= 0)
            return;
        // The copy is written too, because restart() loads the working register from it and would
        // otherwise undo the setting.
        put(reg, v);
        if (model.eepromCopies)
            put(reg + kEepromOffset, v);
    }

    // Bits `mask` of a settings register (and its copy) become `bits`.
    void setSettingBits(int reg, quint16 mask, quint16 bits)
    {
        if (reg <= 0)
            return;
        // The register and its copy are merged separately, since their other bits may differ while
        // a changed copy waits for a restart.
        put(reg, quint16((get(reg) & ~mask) | (bits & mask)));
        if (model.eepromCopies)
            put(reg + kEepromOffset, quint16((get(reg + kEepromOffset) & ~mask) | (bits & mask)));
    }

    // Shows the current address and baud in the registers, first in the layout the model declares
    // and then through its showLine hook, which thus has the last say.
    void writeCommWord()
    {
        writeCommWordRegisters();
        if (model.showLine)
            model.showLine(*this, SimLineSettings{address, baud, parity});
    }

    void writeCommWordRegisters()
    {
        const SimCommWord& cw = model.commWord;
        if (!cw.reg)
            return;
        if (!cw.addressReg) {
            // Address and code share one register here, so the whole word is replaced.
            setSetting(cw.reg, commWord());
            return;
        }
        const int code = baudCodeOf(baud);
        // Covers just the bits of the baud code: 3 bits at shift 8 give 0x0700. The rest of the
        // register belongs to other settings and is kept.
        const quint16 codeMask = quint16(((1u << cw.codeBits) - 1u) << cw.codeShift);
        setSettingBits(cw.reg, codeMask, quint16((code < 0 ? 1 : code) << cw.codeShift));
        setSettingBits(cw.addressReg, quint16(0xFFu << cw.addressShift), quint16((address & 0xFF) << cw.addressShift));
    }

    // Returns w with its parity bits replaced and the others kept. As a code, two bits from onBit
    // hold 0 for none, 1 for even, 2 for odd. As flags, onBit alone means even, and onBit with
    // oddBit means odd. parityOf() reads the same layout back.
    quint16 parityBits(quint16 w) const
    {
        const SimParityFlags& pf = model.parity;
        if (pf.asCode) {
            const quint16 mask = quint16(3u << pf.onBit);
            const quint16 code = parity == 'e' ? 1 : parity == 'o' ? 2 : 0;
            return quint16((w & ~mask) | (code << pf.onBit));
        }
        const quint16 on = quint16(1u << pf.onBit);
        const quint16 odd = quint16(1u << pf.oddBit);
        w &= ~quint16(on | odd);
        if (parity == 'e')
            w |= on;
        else if (parity == 'o')
            w |= on | odd;
        return w;
    }

    char parityOf(quint16 w) const
    {
        const SimParityFlags& pf = model.parity;
        if (pf.asCode) {
            const int code = (w >> pf.onBit) & 3;
            // Code 3 is never written by parityBits(); if the bus writes it, it reads as no
            // parity.
            return code == 1 ? 'e' : code == 2 ? 'o' : 'n';
        }
        return ((w >> pf.onBit) & 1) ? (((w >> pf.oddBit) & 1) ? 'o' : 'e') : 'n';
    }

    void writeParityFlags()
    {
        if (model.showLine)
            model.showLine(*this, SimLineSettings{address, baud, parity});
        const int f = model.parity.reg;
        if (!f)
            return;
        put(f, parityBits(get(f)));
        if (model.eepromCopies)
            put(f + kEepromOffset, parityBits(get(f + kEepromOffset)));
    }

    void writeRelease()
    {
        // The high byte is the model code and the low byte the firmware release: code 10 with
        // release 1 gives 0x0A01.
        put(40001, quint16(((model.code & 0xFF) << 8) | (firmware & 0xFF)));
        if (model.releaseRegister)
            put(model.releaseRegister, quint16(firmware & 0xFF));
    }

    // Resets the register file to the model's defaults, EEPROM copies included. Address, baud and
    // parity are kept.
    void powerOn()
    {
        regs.fill(0);
        copiesWritten.clear();
        writeRelease();
        for (const SimRegValue& v : model.powerOn)
            setSetting(v.reg, v.value);
        // Written after the defaults, which may set the same registers; otherwise the registers
        // could show another address or speed than the module listens on.
        writeCommWord();
        writeParityFlags();
        animateStep = 0;
    }

    // Works like a reset of the real device: settings come back from their EEPROM copies, volatile
    // registers are cleared, and the line settings are then taken from the registers. The order
    // matters, since the line settings must be read after the copies have been loaded.
    void restart()
    {
        if (model.eepromCopies)
            for (int r : settingsRegs())
                put(r, get(r + kEepromOffset));
        for (const SimRegClear& c : model.restartClears)
            for (int r = c.first; r <= c.last; ++r)
                put(r, get(r) & c.keep);
        if (model.resetRegister)
            put(model.resetRegister, 0);

        const SimCommWord& cw = model.commWord;
        if (followWord && cw.reg) {
            const quint16 w = get(cw.reg);
            const int newBaud = baudOfCode((w >> cw.codeShift) & ((1 << cw.codeBits) - 1));
            const int newAddress = (get(cw.addressReg ? cw.addressReg : cw.reg) >> cw.addressShift) & cw.addressMask();
            // An unknown baud code gives -1 and address 0 is the broadcast address; in both cases
            // the module keeps what it had, so it can still be reached.
            if (newBaud > 0)
                baud = newBaud;
            if (newAddress > 0)
                address = newAddress;
        }
        const SimParityFlags& pf = model.parity;
        if (followWord && pf.reg)
            parity = parityOf(get(pf.reg));
        // Until then handleFrame() records requests for this module as Restarting and does not
        // carry them out.
        if (restartTimeMs > 0)
            restartUntilMs = clock.elapsed() + restartTimeMs;
        emit q->restarted();
    }

    // --- receiving ---
    void onBytes(const QByteArray& bytes)
    {
        // An empty buffer without an overrun means a new frame begins, so its start time and line
        // settings are taken now.
        if (rx.isEmpty() && !overrun) {
            firstByteUs = clock.nsecsElapsed() / 1000;
            lineAtArrival = pty.line();
        }
        rx.append(bytes);
        if (rx.size() > kMaxFrame) {
            overrun = true;
            // The last 256 bytes are kept for the log; the frame will be refused as too long in
            // any case.
            rx = rx.right(kMaxFrame);
        }
        // Requests with function 03 or 06 are 8 bytes long, so the silence need not be waited for.
        // Other functions and longer chunks still go through the timer.
        if (atOnce && !overrun && rx.size() == kWholeRequest && (quint8(rx.at(1)) == 3 || quint8(rx.at(1)) == 6)) {
            gapTimer.stop();
            onSilence();
            return;
        }
        const qint64 gapUs = frame::silenceUs(baud);
        // Rounded up to whole milliseconds so that the timer is never shorter than the gap: 1750
        // us becomes 2 ms.
        gapTimer.start(int((gapUs + 999) / 1000));
    }

    void onSilence()
    {
        // The state is copied and cleared before the frame is handled, because handling emits
        // signals and a connected slot may call back into the module.
        const QByteArray f = rx;
        const bool tooLong = overrun;
        const SimLine line = lineAtArrival;
        const qint64 startUs = firstByteUs;
        rx.clear();
        overrun = false;
        handleFrame(f, tooLong, line, startUs);
    }

    // The request is in the log before the signal goes out, so a slot can already find it with
    // lastRequest(). The file is flushed each time so that it can be read while the module runs.
    void record(SimRequest& r)
    {
        log.append(r);
        if (logFile.isOpen()) {
            QTextStream(&logFile) << r.toLogLine() << '\n';
            logFile.flush();
        }
        emit q->requestReceived(r);
    }

    static QByteArray exceptionFrame(int slave, int function, int code)
    {
        QByteArray b;
        b.append(char(slave));
        // The high bit marks the reply as an exception: function 3 is answered as 0x83.
        // handleFrame() tests this bit to choose the outcome.
        b.append(char(function | 0x80));
        b.append(char(code));
        return frame::withCrc(b);
    }

    // Takes the first queued fault that applies to this request.
    QueuedFault takeFault(const SimRequest& r)
    {
        for (int i = 0; i < faults.size(); ++i) {
            QueuedFault& f = faults[i];
            if (f.left == 0)
                continue;
            bool applies = true;
            if (f.reg > 0) {
                const bool write = r.function == 6 && r.reg == f.reg;
                // A read matches when its range covers the register: 4 registers from 40010 cover
                // 40013 but not 40014.
                const bool read = r.function == 3 && r.reg <= f.reg && f.reg < r.reg + r.countOrValue;
                if (!write && !read)
                    continue;
            }
            if (f.fault == SimFault::WrongModel)
                applies = r.function == 3 && r.reg == kFirstReg; // reads that start at 40001
            else if (f.fault == SimFault::RestartSilently)
                applies = r.function == 6 && model.resetRegister && r.reg == model.resetRegister && r.countOrValue == 1;
            if (!applies)
                continue;
            // Counts the requests that pass the tests above, so period 3 hits the 3rd, 6th and 9th
            // of them. The others go on to later entries.
            if (f.period > 0 && ++f.seen % f.period != 0)
                continue;
            // Copied before the entry can be removed, since f refers into the vector and is
            // invalid after removeAt().
            const QueuedFault taken = f;
            if (f.left > 0 && --f.left == 0)
                faults.removeAt(i);
            return taken;
        }
        return {};
    }

    // The checks run from the outermost inwards, and the first that fails decides the outcome;
    // those requests are recorded but get no reply. What passes may be changed by a fault and is
    // otherwise carried out by execute().
    void handleFrame(const QByteArray& f, bool tooLong, const SimLine& line, qint64 startUs)
    {
        SimRequest r;
        r.when = QDateTime::currentDateTime();
        r.msSinceStart = clock.elapsed();
        r.arrivedUs = startUs;
        r.baud = line.baud;
        r.frame = f;
        if (f.size() >= 1)
            r.slave = quint8(f.at(0));
        if (f.size() >= 2)
            r.function = quint8(f.at(1));
        if (f.size() >= 6 && (r.function == 3 || r.function == 6)) {
            // The frame carries an offset from 40001, high byte first: bytes 00 40 (hex) mean
            // register 40065.
            r.reg = kFirstReg + ((quint8(f.at(2)) << 8) | quint8(f.at(3)));
            r.countOrValue = (quint8(f.at(4)) << 8) | quint8(f.at(5));
        }

        // Address, function and a two-byte CRC are the least a frame can have.
        if (tooLong || f.size() < 4) {
            r.outcome = SimOutcome::BadFrame;
            record(r);
            return;
        }
        // Tested before the CRC, so a speed mismatch is reported as such and not as a bad frame.
        if (line.baud != baud) {
            r.outcome = SimOutcome::WrongBaud;
            record(r);
            return;
        }
        if (!frame::crcOk(f)) {
            r.outcome = SimOutcome::BadFrame;
            record(r);
            return;
        }
        if (r.slave != address && r.slave != 0) {
            r.outcome = SimOutcome::OtherAddress;
            record(r);
            return;
        }
        if (restartUntilMs >= 0 && clock.elapsed() < restartUntilMs) {
            r.outcome = SimOutcome::Restarting;
            record(r);
            return;
        }
        // Functions 03 and 06 have 8-byte requests; anything else of ours is
        // answered with exception 01 whatever its length.
        if ((r.function == 3 || r.function == 6) && f.size() != 8) {
            r.outcome = SimOutcome::BadFrame;
            record(r);
            return;
        }

        const bool broadcast = r.slave == 0;
        QueuedFault fault;
        // Broadcasts have no reply to spoil, so they neither meet a fault nor use one up.
        if (!broadcast)
            fault = takeFault(r);
        r.fault = fault.fault;

        switch (fault.fault) {
        case SimFault::Silence:
            r.outcome = SimOutcome::Silenced;
            record(r);
            return;
        case SimFault::Vanish: {
            r.outcome = SimOutcome::Silenced;
            record(r);
            QPointer<SimModule> guard(q);
            // Posted to the event loop so that the port is closed after this frame has been dealt
            // with, not in the middle of the handling. The guard covers a module deleted in
            // between.
            QTimer::singleShot(0, q, [guard] {
                if (guard)
                    guard->vanish();
            });
            return;
        }
        case SimFault::Exception:
            r.outcome = SimOutcome::ExceptionReply;
            record(r);
            // The code is narrowed to one byte, which is why a param of 256 goes out as 0 while a
            // param of 0 stands for 4.
            sendLater(exceptionFrame(r.slave, r.function, fault.param ? fault.param : 4), f.size(), startUs,
                      replyDelayMs);
            return;
        default:
            break;
        }

        bool doRestart = false;
        QByteArray reply = execute(r, fault, &doRestart);
        // The request has been carried out by now; just the reply is dropped.
        if (broadcast) {
            r.outcome = SimOutcome::Broadcast;
            reply.clear();
        } else if (fault.fault == SimFault::RestartSilently) {
            r.outcome = SimOutcome::Silenced;
            reply.clear();
        } else {
            r.outcome = (quint8(reply.at(1)) & 0x80) ? SimOutcome::ExceptionReply : SimOutcome::Answered;
        }
        if (fault.fault == SimFault::BadCrc && !reply.isEmpty())
            reply[reply.size() - 1] = char(reply.at(reply.size() - 1) ^ 0x5A);
        record(r);
        if (!reply.isEmpty()) {
            const int lateMs = replyDelayMs + (fault.fault == SimFault::Late ? fault.param : 0);
            sendLater(reply, f.size(), startUs, lateMs);
            // Both sendings are timed from the same start, so the second comes param ms after the
            // first.
            if (fault.fault == SimFault::Twice)
                sendLater(reply, f.size(), startUs, lateMs + std::max(0, fault.param));
        }
        if (doRestart)
            restart(); // after the reply is built: the reply goes out at the old settings
        else if (r.isWrite() && model.takeLine && followWord)
            takeLine(r.reg); // likewise: the new settings apply from the next request
    }

    void takeLine(int reg)
    {
        // Filled with the current settings first, so a hook that finds nothing of interest in this
        // register leaves them unchanged. An address outside 1 to 255 or a baud that is not
        // positive is ignored.
        SimLineSettings line{address, baud, parity};
        model.takeLine(*this, reg, line);
        if (line.address >= 1 && line.address <= 255)
            address = line.address;
        if (line.baud > 0)
            baud = line.baud;
        parity = line.parity;
    }

    // Does a good request addressed to us; returns the reply frame.
    QByteArray execute(const SimRequest& r, const QueuedFault& fault, bool* doRestart)
    {
        const int slave = r.slave;
        if (r.function == 3) {
            const int count = r.countOrValue;
            // 125 registers make 250 data bytes and a reply of 255 bytes, which still fits the
            // one-byte length and the RTU frame limit.
            if (count < 1 || count > 125)
                return exceptionFrame(slave, 3, 3);
            if (!inFile(r.reg) || !inFile(r.reg + count - 1))
                return exceptionFrame(slave, 3, 2);
            // Lets the model refresh its registers just before they are read; refused reads do not
            // get here.
            if (model.beforeRead)
                model.beforeRead(*this);
            QByteArray b;
            b.append(char(slave));
            b.append(char(3));
            b.append(char(count * 2));
            for (int i = 0; i < count; ++i) {
                quint16 v = get(r.reg + i);
                // Only the reply is changed; the register itself keeps the true model code.
                if (r.reg + i == kFirstReg && fault.fault == SimFault::WrongModel)
                    v = quint16(((fault.param & 0xFF) << 8) | (firmware & 0xFF));
                b.append(char(v >> 8));
                b.append(char(v & 0xFF));
            }
            return frame::withCrc(b);
        }
        if (r.function == 6) {
            // 40001 holds model code and release and cannot be written from the bus.
            if (!inFile(r.reg) || r.reg == kFirstReg)
                return exceptionFrame(slave, 6, 2);
            const quint16 v = quint16(r.countOrValue);
            // The value is not stored. Anything but 1 is echoed without effect, and the restart
            // itself is left to the caller, which must first send the reply.
            if (model.resetRegister && r.reg == model.resetRegister) {
                if (v == 1)
                    *doRestart = true;
            } else {
                put(r.reg, v);
                // True for 40066 to 40128, the copies of 40002 to 40064.
                if (r.reg - kEepromOffset > kFirstReg && r.reg - kEepromOffset < kFirstReg + kEepromOffset)
                    copiesWritten.insert(r.reg);
            }
            return frame::withCrc(r.frame.left(6)); // echo
        }
        return exceptionFrame(slave, r.function, 1);
    }

    // Works out when the reply is due and schedules it. The baud is read here, before a restart or
    // a new setting can change it, so the time is that of the old speed.
    void sendLater(const QByteArray& reply, int requestBytes, qint64 startUs, int lateMs)
    {
        qint64 dueUs = clock.nsecsElapsed() / 1000;
        if (wireTime) {
            // The port passes bytes on without the delay of a real wire, so the time for request,
            // silence and reply is added up and the reply is delivered whole at its end. A read of
            // 2 registers counts 8 + 9 = 17 characters.
            const qint64 wireUs = frame::charsTimeUs(requestBytes + int(reply.size()), baud) + frame::silenceUs(baud);
            dueUs = std::max(dueUs, startUs + wireUs);
        }
        dueUs += qint64(lateMs) * 1000;
        at(dueUs, [this, reply] { send(reply); });
    }

    // Runs `what` at `dueUs` on the module's clock: at once when it is due,
    // after a short sleep when it is due within a millisecond, else from a
    // timer that comes within the last millisecond (a short sleep does the
    // rest). Dropped when the port goes meanwhile.
    void at(qint64 dueUs, std::function<void()> what)
    {
        const qint64 waitUs = dueUs - clock.nsecsElapsed() / 1000;
        if (waitUs <= 0) {
            what();
            return;
        }
        if (waitUs < 1000) {
            sleepUntil(dueUs);
            what();
            return;
        }
        // stop(), start() and comeBack() raise the generation, so a reply scheduled before the
        // port went is not sent into the next session.
        const quint64 gen = generation;
        QPointer<SimModule> guard(q);
        // The division rounds down, so the timer aims to be early: a wait of 2700 us becomes a 2
        // ms timer and a sleep of about 0.7 ms.
        QTimer::singleShot(int(waitUs / 1000), Qt::PreciseTimer, q, [this, guard, gen, dueUs, what] {
            if (!guard || gen != generation)
                return;
            sleepUntil(dueUs);
            what();
        });
    }

    // Blocks the calling thread, so waits above 2 ms are skipped rather than slept through.
    void sleepUntil(qint64 dueUs)
    {
        const qint64 restUs = dueUs - clock.nsecsElapsed() / 1000;
        if (restUs > 0 && restUs <= 2000)
            std::this_thread::sleep_for(std::chrono::microseconds(restUs));
    }

    // Hands a reply to the line with the adapter's turn-round bytes: one
    // before it and one right after it go in the same write as the frame
    // (no gap between them), a later one afterMs after the frame.
    void send(const QByteArray& reply)
    {
        const SimTurnaround t = turnaround;
        QByteArray bytes = reply;
        if (t.before)
            bytes.prepend(char(t.byte));
        const bool afterLater = t.after && t.afterMs > 0;
        if (t.after && !afterLater)
            bytes.append(char(t.byte));
        // Taken just before the write, and also the base for the later turn-round byte.
        lastReplyUs = clock.nsecsElapsed() / 1000;
        if (!pty.write(bytes))
            return;
        if (afterLater)
            at(lastReplyUs + qint64(t.afterMs) * 1000, [this, b = t.byte] { pty.write(QByteArray(1, char(b))); });
        // The signal carries the reply without turn-round bytes, and is not sent when the write
        // failed.
        emit q->replySent(reply);
    }

    // --- demo animation ---
    void animateTick()
    {
        ++animateStep;
        if (model.animate)
            model.animate(*this, animateStep);
    }
};

// ---------------------------------------------------------------------------

SimModule::SimModule(QObject* parent) : QObject(parent), d(std::make_unique<SimModulePrivate>(this))
{
    qRegisterMetaType<kalvix::sim::SimRequest>();
}

// The port is closed while the private part still exists, since stop() works on it.
SimModule::~SimModule() { stop(); }

bool SimModule::setModel(const QString& name)
{
    const SimModelInfo m = simModelByName(name);
    if (!m.code)
        return false;
    setModelCode(m.code);
    return true;
}

// Accepts any code and puts the module in its power-on state, which discards values set before
// with setReg().
void SimModule::setModelCode(int code)
{
    d->model = simModelDefByCode(code);
    d->powerOn();
}

int SimModule::modelCode() const { return d->model.code; }
QString SimModule::modelName() const { return d->model.name; }

void SimModule::setFirmware(int release)
{
    d->firmware = release & 0xFF;
    d->writeRelease();
}

int SimModule::firmware() const { return d->firmware; }

// Takes effect at once, without a restart, and shows the new address in the registers so that a
// later restart reads the same one back.
void SimModule::setAddress(int address)
{
    d->address = address;
    d->writeCommWord();
}

int SimModule::address() const { return d->address; }

void SimModule::setBaud(int baud)
{
    d->baud = baud;
    d->writeCommWord();
}

int SimModule::baud() const { return d->baud; }

void SimModule::setParity(char parity)
{
    // Anything other than e or o, in either case, means no parity.
    d->parity = (parity == 'e' || parity == 'E') ? 'e' : (parity == 'o' || parity == 'O') ? 'o' : 'n';
    d->writeParityFlags();
}

char SimModule::parity() const { return d->parity; }

void SimModule::setWireTime(bool on) { d->wireTime = on; }
bool SimModule::wireTime() const { return d->wireTime; }
void SimModule::setAnswerAtOnce(bool on) { d->atOnce = on; }
bool SimModule::answerAtOnce() const { return d->atOnce; }
void SimModule::setFollowSettingsWord(bool on) { d->followWord = on; }
void SimModule::setRestartTimeMs(int ms)
{
    d->restartTimeMs = std::max(0, ms);
    // Also ends a restart time that is still running.
    if (d->restartTimeMs == 0)
        d->restartUntilMs = -1;
}

void SimModule::setAnimate(bool on)
{
    if (on)
        d->animateTimer.start();
    else
        d->animateTimer.stop();
}

bool SimModule::start(const QString& linkPath)
{
    QString path = linkPath;
    if (path.isEmpty()) {
        // The directory is kept for later starts, so a module started again without a path gets
        // the same link.
        if (!d->tempDir) {
            d->tempDir = std::make_unique<QTemporaryDir>();
            if (!d->tempDir->isValid()) {
                d->error = QStringLiteral("cannot make a temporary directory");
                d->tempDir.reset();
                return false;
            }
        }
        path = d->tempDir->filePath(QStringLiteral("ttySIM"));
    }
    // Made absolute so that comeBack() finds the same place even if the current directory has
    // changed.
    d->link = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    d->error.clear();
    ++d->generation;
    if (!d->pty.open(d->link, &d->error))
        return false;
    return true;
}

// Drops scheduled replies and a half-received frame. Registers, log, queued faults and the link
// path stay, which is what lets comeBack() carry on. Calling it without an open port is allowed,
// as the destructor does.
void SimModule::stop()
{
    ++d->generation;
    d->gapTimer.stop();
    d->pty.stopBabble();
    d->rx.clear();
    d->overrun = false;
    d->pty.close();
}

bool SimModule::isRunning() const { return d->pty.isOpen(); }
QString SimModule::linkPath() const { return d->link; }
QString SimModule::devicePath() const { return d->pty.devicePath(); }
QString SimModule::errorString() const { return d->error; }

void SimModule::vanish()
{
    if (!d->pty.isOpen())
        return;
    // The port is closed before the signal, so a slot sees isRunning() as false and may call
    // comeBack() directly.
    stop();
    emit vanished();
}

bool SimModule::comeBack()
{
    if (d->pty.isOpen())
        return true;
    if (d->link.isEmpty())
        return false;
    ++d->generation;
    if (!d->pty.open(d->link, &d->error))
        return false;
    emit cameBack();
    return true;
}

quint16 SimModule::reg(int reg) const { return d->get(reg); }

// Changes the register alone: no EEPROM copy, no restart and no change of line settings follows,
// unlike a write from the bus.
void SimModule::setReg(int reg, quint16 value) { d->put(reg, value); }

quint32 SimModule::reg32(int lowReg) const { return quint32(d->get(lowReg)) | (quint32(d->get(lowReg + 1)) << 16); }

// The low word goes to the lower register: 100000 (0x186A0) puts 34464 in lowReg and 1 in the next
// one.
void SimModule::setReg32(int lowReg, quint32 value)
{
    d->put(lowReg, quint16(value & 0xFFFF));
    d->put(lowReg + 1, quint16(value >> 16));
}

void SimModule::restart() { d->restart(); }
int SimModule::resetRegister() const { return d->model.resetRegister; }

QVector<SimRequest> SimModule::requests() const { return d->log; }
int SimModule::requestCount() const { return int(d->log.size()); }
void SimModule::clearRequests() { d->log.clear(); }
qint64 SimModule::nowUs() const { return d->clock.nsecsElapsed() / 1000; }
qint64 SimModule::lastReplyUs() const { return d->lastReplyUs; }

// The previous log is closed first, so after a failed open nothing is logged to a file. An empty
// path just turns logging off; an existing file is added to.
bool SimModule::setLogFile(const QString& path)
{
    if (d->logFile.isOpen())
        d->logFile.close();
    if (path.isEmpty())
        return true;
    d->logFile.setFileName(path);
    if (!d->logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        d->error = QStringLiteral("cannot open the log %1: %2").arg(path, d->logFile.errorString());
        return false;
    }
    return true;
}

// A negative count keeps the fault for ever; 0 queues nothing.
void SimModule::injectFault(SimFault fault, int count, int param)
{
    if (fault == SimFault::None || count == 0)
        return;
    d->faults.append({fault, count, param});
}

// The result tells whether the register exists in the file, not whether a fault was queued: a
// count of 0 also returns true.
bool SimModule::injectFaultAt(int reg, SimFault fault, int count, int param)
{
    if (!SimModulePrivate::inFile(reg))
        return false;
    if (fault != SimFault::None && count != 0)
        d->faults.append({fault, count, param, 0, 0, reg});
    return true;
}

void SimModule::injectFaultEvery(SimFault fault, int period, int param)
{
    if (fault == SimFault::None || period < 1)
        return;
    // The count of -1 keeps the entry in the queue until clearFaults().
    d->faults.append({fault, -1, param, period, 0});
}

SimRequest SimModule::lastRequest() const { return d->log.isEmpty() ? SimRequest() : d->log.last(); }

void SimModule::clearFaults() { d->faults.clear(); }

void SimModule::setReplyDelayMs(int ms) { d->replyDelayMs = std::max(0, ms); }
int SimModule::replyDelayMs() const { return d->replyDelayMs; }

void SimModule::babble(int ms) { d->pty.babble(ms, char(0xFF), 500); }

bool SimModule::babbling() const { return d->pty.babbling(); }

void SimModule::setTurnaroundNoise(const SimTurnaround& noise)
{
    d->turnaround = noise;
    d->turnaround.afterMs = std::max(0, noise.afterMs);
}

SimTurnaround SimModule::turnaroundNoise() const { return d->turnaround; }

// Counts queue entries, not the requests they will still hit: one fault with a count of 3 is 1
// here, and unlimited ones are always included.
int SimModule::pendingFaults() const { return int(d->faults.size()); }

} // namespace kalvix::sim
