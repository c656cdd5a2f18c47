#pragma once
// A simulated Velmar module: a Modbus RTU slave behind a pseudo-terminal.
//
// SimModule creates a pseudo-terminal, puts a symbolic link to its device end
// at a path of the caller's choice and answers on it as a module of one model
// at one slave address and baud rate. Everything runs on the thread that owns
// the object through its Qt event loop: a test that waits with a local event
// loop (ModCom's busy wait, QSignalSpy::wait, QTRY_*) is served while it
// waits; a blocking QSerialPort::waitForReadyRead() on the same thread is not.
//
// Its framing and CRC are written here on their own (bitwise CRC, frame end
// by line silence), apart from the program's master, so that a fault in one
// cannot hide behind the same fault in the other.
//
// Line rules:
// - a request is answered only when the baud rate set on the program's end of
//   the pseudo-terminal equals the module's baud rate (a pseudo-terminal
//   passes bytes whatever the rate, so this is how a wrong rate is seen);
//   the parity cannot be seen on a pseudo-terminal (the kernel clears it), so
//   it is kept in the module's flag word but not checked;
// - a frame ends after 3.5 character times of silence at the module's baud
//   rate (1.75 ms above 19200); a frame with a bad CRC or one for another
//   slave address is ignored and leaves the module ready for the next one;
// - functions 03 (read holding registers) and 06 (write one register);
//   others get exception 01; registers outside 40001..40256 exception 02;
//   a read count outside 1..125 exception 03; 40001 is read-only
//   (exception 02). Registers without a meaning read 0 and keep what is
//   written to them. Slave address 0 is a broadcast: writes are done, nothing
//   is answered.
//
// Models: register 40001 = model code × 256 + firmware release. Each model
// is a declaration (simmodel.h, one file a model in models/): its reset
// register, baud/address word, parity flags, settings registers, power-on
// values, what a restart clears and the demo's animation. Settings registers
// have EEPROM copies at register + 64 (unless the model takes its settings as
// they are written); writing 1 to the model's reset
// register restarts the module: the working settings take their copies,
// counters and overflow flags are cleared, and (unless
// setFollowSettingsWord(false)) the module's slave address, baud rate and
// parity follow its baud/address word and flag word. A model that declares no
// settings registers, and a code without a declaration (a plain register
// file), takes at a restart the copies that were written since the start.

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace kalvix::sim {

// What the module made of a frame it received.
enum class SimOutcome {
    Answered,       // a normal reply was sent (or is scheduled)
    ExceptionReply, // an exception reply was sent (bad function/register/count, or the fault)
    Broadcast,      // slave 0: done, not answered
    OtherAddress,   // for another slave: ignored
    WrongBaud,      // the program's baud rate differs from the module's: ignored
    BadFrame,       // too short, too long, bad CRC or wrong length: ignored
    Silenced,       // a Silence, Vanish or RestartSilently fault: not answered
    Restarting,     // arrived while the module restarts (setRestartTimeMs): ignored
};

// Faults the module can be told to show.
enum class SimFault {
    None,
    Silence,         // the request is not heard: not done, not answered
    BadCrc,          // the request is done; the reply's CRC is corrupted
    Exception,       // not done; exception reply with code `param` (4 when 0; its low byte: 256 sends 0)
    Late,            // the request is done; the reply comes `param` ms late
    WrongModel,      // reads that cover 40001 show model code `param` in its high byte
    Vanish,          // the request arrives, then the port vanishes (no reply)
    RestartSilently, // a write of 1 to the reset register restarts the module without a reply
    Twice,           // the request is done; the reply is sent, then sent again `param` ms later
};

// One received frame, as the request log keeps it.
struct SimRequest {
    QDateTime when;          // wall-clock time the frame ended
    qint64 msSinceStart = 0; // monotonic, since the SimModule was made, when the frame ended
    qint64 arrivedUs = 0;    // monotonic, since the SimModule was made, when its first byte came
    int baud = 0;            // baud rate set on the program's end (0: not a standard rate)
    int slave = -1;          // -1 when the frame is too short to tell
    int function = -1;
    int reg = 0;           // 4xxxx register number (wire address + 40001); 0 when none
    int countOrValue = -1; // 03: register count; 06: value written
    SimOutcome outcome = SimOutcome::BadFrame;
    SimFault fault = SimFault::None; // the fault applied to this request, if any
    QByteArray frame;                // the bytes received

    bool isRead() const { return function == 3; }
    bool isWrite() const { return function == 6; }
    QString toLogLine() const;
};

QString outcomeName(SimOutcome o);
QString faultName(SimFault f);

// Every fault kind with what it does and a command that shows it, for the
// simulator's help.
struct SimFaultKind {
    SimFault fault = SimFault::None;
    QString name; // as faultName()
    QString what;
    QString example; // a standard-input command
};
QVector<SimFaultKind> simFaultKinds();
// "silence", "badcrc", "exception", "late", "wrongmodel", "vanish", "restartsilently";
// returns false for an unknown name.
bool faultFromName(const QString& name, SimFault* out);

// The model table: code, name, reset register (0 when the model has none).
struct SimModelInfo {
    int code = 0;
    QString name;
    int resetRegister = 0;
};
QVector<SimModelInfo> simModels();
// Case-insensitive; returns a code of 0 for an unknown name.
SimModelInfo simModelByName(const QString& name);
// Name "Model<code>" and no reset register for a code outside the table.
SimModelInfo simModelByCode(int code);

// Baud code of the baud/address word: 0 4800, 1 9600, 2 19200, 3 38400,
// 4 57600, 6 1200, 7 2400; -1 for a rate without a code (or a code without a rate).
int baudCodeOf(int baud);
int baudOfCode(int code);

// Points COMn (1..4) at a path for this process (environment KALVIX_COMn).
void pointComAt(int comPort, const QString& path);

// Bytes a transceiver leaves on the line as it turns round, around every
// reply the module sends (normal, exception, late, each copy of a reply sent
// twice). `before`: `byte` right before the reply's first byte; `after`:
// `byte` right after its last one, or `afterMs` ms after the reply was sent.
struct SimTurnaround {
    bool before = false;
    bool after = false;
    int afterMs = 0; // 0: no gap between the frame and the byte
    quint8 byte = 0x00;
};

class SimModulePrivate;

class SimModule : public QObject {
    Q_OBJECT
public:
    explicit SimModule(QObject* parent = nullptr);
    ~SimModule() override; // stops: closes the pseudo-terminal, removes the link

    // --- set-up (may be changed while running) ---
    // Model by name (case-insensitive) or code; resets the register file to
    // the model's power-on contents. Returns false for an unknown name.
    bool setModel(const QString& name);
    void setModelCode(int code);
    int modelCode() const;
    QString modelName() const;
    void setFirmware(int release); // low byte of 40001 (and the model's release register)
    int firmware() const;
    // Address and baud rate of the module; also written into the model's
    // baud/address word and its EEPROM copy. A rate without a baud code
    // (e.g. 115200) is answered at but cannot be shown in that word.
    void setAddress(int address);
    int address() const;
    void setBaud(int baud);
    int baud() const;
    // 'n', 'e' or 'o': kept in the model's flag word (bits 3 and 4).
    void setParity(char parity);
    char parity() const;
    // Delay each reply by the wire time of request and reply at the module's
    // baud rate (10 bits a character) plus one 3.5-character silence.
    void setWireTime(bool on);
    bool wireTime() const;
    // Answer at once: a request ends as soon as it holds a whole 03 or 06
    // frame (8 bytes) instead of after 3.5 characters of silence, and the
    // reply goes out straight away, as behind an adapter or network bridge
    // that passes whole frames. Off by default; other frames still end by
    // silence.
    void setAnswerAtOnce(bool on);
    bool answerAtOnce() const;
    // After a restart, take address and baud rate from the baud/address word
    // (default on). Off: the module keeps the link's settings.
    void setFollowSettingsWord(bool on);
    // Time after a restart during which the module hears nothing (default 0).
    // 0 also ends a restart under way: the module hears at once.
    void setRestartTimeMs(int ms);
    // Inputs and counters change over time (the demo); off by default.
    void setAnimate(bool on);

    // --- the port ---
    // Creates the pseudo-terminal and the link (a stale link at the path is
    // replaced; any other file there is an error). An empty path puts the
    // link in a private temporary directory. Returns false with errorString().
    bool start(const QString& linkPath = QString());
    void stop();
    bool isRunning() const; // the pseudo-terminal exists (not vanished, not stopped)
    QString linkPath() const;
    QString devicePath() const; // the device end, e.g. /dev/pts/7
    QString errorString() const;

    // The port vanishes: the pseudo-terminal is closed (the program's end
    // sees the device go) and the link removed. comeBack() makes a new one
    // behind the same link path.
    void vanish();
    bool comeBack();

    // --- registers (4xxxx numbers) ---
    quint16 reg(int reg) const;
    void setReg(int reg, quint16 value);
    quint32 reg32(int lowReg) const; // low word at lowReg, high word at lowReg + 1
    void setReg32(int lowReg, quint32 value);
    // Restart as a write of 1 to the reset register would.
    void restart();
    int resetRegister() const; // 0 when the model has none

    // --- request log ---
    QVector<SimRequest> requests() const;
    int requestCount() const;
    SimRequest lastRequest() const; // an empty entry when the log is empty
    void clearRequests();
    // The module's monotonic clock (the one arrivedUs reads), and when the
    // last reply was handed to the line (-1: none yet). A program cannot
    // have heard a reply before that moment.
    qint64 nowUs() const;
    qint64 lastReplyUs() const;
    // Also append each request as a line to a file ("" stops).
    bool setLogFile(const QString& path);

    // --- faults ---
    // The next `count` requests addressed to this module (count < 0: every
    // one from now on) show the fault. Several faults queue: each request
    // takes the first that applies to it (WrongModel only to reads of 40001,
    // RestartSilently only to the reset write), and only one.
    void injectFault(SimFault fault, int count = 1, int param = 0);
    // The same for the requests on register `reg` only: writes of it and
    // reads that cover it (e.g. Exception: the module refuses that one
    // register). False, and nothing queued, for a register outside the
    // module's register file (40001..40256).
    bool injectFaultAt(int reg, SimFault fault, int count = -1, int param = 0);
    // Every `period`-th request it applies to shows the fault, from now on
    // (period 4: the 4th, 8th, ... request), until clearFaults().
    void injectFaultEvery(SimFault fault, int period, int param = 0);
    void clearFaults();
    // Every reply comes `ms` later than it would (a slow module or a slow
    // converter), on top of a Late fault; 0 (the default) answers in time.
    void setReplyDelayMs(int ms);
    int replyDelayMs() const;
    // Another talker on the line: a byte every half millisecond for `ms`
    // milliseconds (0 stops it at once). The module still hears and answers.
    // A talk ordered while the port is away begins when it opens, and one
    // under way goes on over start() on a running port; stop() and vanish()
    // end it.
    void babble(int ms);
    bool babbling() const;
    // Turn-round bytes around every reply from now on; a default
    // SimTurnaround (as at the start) sends none. replySent() still
    // reports the frame alone.
    void setTurnaroundNoise(const SimTurnaround& noise);
    SimTurnaround turnaroundNoise() const;
    int pendingFaults() const; // queued faults with requests left (from-now-on ones count too)

Q_SIGNALS:
    void requestReceived(const kalvix::sim::SimRequest& request);
    void replySent(const QByteArray& frame); // as handed to the line, without turn-round bytes
    void restarted();
    void vanished();
    void cameBack();

private:
    std::unique_ptr<SimModulePrivate> d;
    friend class SimModulePrivate;
};

} // namespace kalvix::sim

Q_DECLARE_METATYPE(kalvix::sim::SimRequest)
