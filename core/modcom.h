#pragma once
// ModCom: the program's Modbus RTU master on one serial port.
//
// One request is on the line at a time. Single requests (ReadPLC, WritePLC)
// wait for the line and for their answer in one local event loop, so the
// window keeps painting and handling input; the timed block read
// (readBlockAsync) never waits: it starts, or is held (at most one) until the
// line is free, and reports through its callback.
//
// Pending input is discarded before each try goes out; every byte that
// arrives after it was written is its reply, however soon. A reply is taken
// only when slave, function, byte count, CRC and (for 06) the echoed register
// and value all match; anything else is discarded and the try fails.
//
// Keeping step with the line. A reply carries no register number, so a
// reply that belongs to another request (late, or sent twice) would pass for
// the one asked. Three rules keep them apart:
// - A try that got no good reply may still be answered later. Its own
//   retries ask the same thing, so such a reply is taken as theirs. Once the
//   request ends, the line is out of step: the next request goes out only
//   after the line has been quiet for a whole late window (lateWindowMs, two
//   reply time-outs); every byte heard meanwhile is thrown away and starts
//   the quiet again. On a line whose module has been heard answering late,
//   it also waits for the replies its tries are still owed (counted as
//   whole replies of their shape), up to two windows from the last try.
// - Bytes heard when no try waits for a reply, or a whole reply of the
//   slave to another request, are a slip: the line falls out of step, and
//   the slip is counted. A run of requests whose replies are used together
//   (a settings read, a read before its write) takes stepMark() before its
//   first request and asks keptStep() after its last: that listens for a
//   reply time-out (a late window where the line is out of step) and says
//   whether any reply of the run may have belonged to another request.
// - A try waits for a quiet line for about one reply time-out beyond the
//   moment a quiet line would let it go. A line that is never quiet (another
//   device talking, late replies that go on) fails the try without sending;
//   with no tries left the request fails (Noisy when nothing went out).
// The state of the line lives with the device, not with the master: the
// scan's master, each page's and the calibration dialog's open the same
// line one after the other, and what one leaves on it meets the next.

#include "comports.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QSerialPort;

namespace kalvix {

class ModComPrivate;

// Tries per request on the line: reads and writes.
struct Retries {
    int read = 3;
    int write = 3;
    bool operator==(const Retries&) const = default;
};

class ModCom : public QObject {
    Q_OBJECT
public:
    explicit ModCom(QObject* parent = nullptr);
    ~ModCom() override;

    // --- set-up (read when the port opens and afresh for every request) ---
    int CommPort = 1;                                // COM1..COM4, see comports.h
    QString Settings = QStringLiteral("9600,n,8,1"); // baud,parity,data,stop
    int Address = 1;                                 // slave 1..255
    // Tries per request: a request goes on the line this many times at most
    // (at least once) until a good reply comes. An exception reply is final.
    int NumOfReadRetries = 3;
    int NumOfWriteRetries = 3;
    void setRetries(Retries r)
    {
        NumOfReadRetries = r.read;
        NumOfWriteRetries = r.write;
    }
    Retries retries() const { return {NumOfReadRetries, NumOfWriteRetries}; }

    // --- port ---
    // PortOpen := true / false. Opening returns false when the port cannot be
    // opened; lastError() then names the device and says why.
    bool setPortOpen(bool open);
    bool PortOpen() const;
    QString lastError() const;
    // Why the last open failed, when the port itself refused (busy, no
    // permission, not found): what a user is told after "COMn: ".
    PortCheck openCheck() const;
    // What became of one request.
    enum class Outcome {
        Ok,       // answered as asked
        Silent,   // no reply after every try
        Refused,  // the module answered with an exception
        BadReply, // only garbled or mismatched replies came back
        PortLost, // the port closed or went away under the request
        NotOpen,  // nothing was sent: the port is not open, or the request is invalid
        Noisy,    // nothing was sent: the line never fell quiet (another device talking)
    };
    Q_ENUM(Outcome)
    // One request's own result: nothing another request does changes it.
    struct Result {
        Outcome outcome = Outcome::NotOpen;
        QVector<quint16> words; // the words read (0..65535) when ok; a write: the word it carries
        QString why;            // why it failed ("No reply", "Bad reply: CRC error", ...)
        int exceptionCode = 0;  // Refused: the module's exception code (1 illegal function, ...)
        int triesSent = 0;      // tries that went on the line (0: nothing was sent)

        bool ok() const { return outcome == Outcome::Ok; }
        // Word i of the reply, 0 when there is none.
        quint16 word(int i = 0) const { return i >= 0 && i < words.size() ? words.at(i) : 0; }
        qint16 signedWord(int i = 0) const { return static_cast<qint16>(word(i)); }
    };
    QString devicePath() const; // path the current CommPort maps to

    // A request is on the line (or held for it).
    bool CommBusy() const;

    // --- single requests: each waits for its own answer (see above) ---
    // Function 03: `count` holding registers from `reg` (40001..49999;
    // register 4xxxx is wire address xxxx-1).
    Result ReadPLC(int reg, int count = 1);
    // Function 06, one register.
    Result WritePLC(int reg, quint16 value);
    // Discard pending input.
    void ClearCommPort();

    // --- timed block read: never waits ---
    // Starts at once when the line is free; otherwise it is held (a newer
    // hold replaces an older one) and runs as soon as the line is free.
    // `done` runs once, from the event loop (never inside the call), with the
    // read's own result: the words, or the outcome that says why there are
    // none (no answer, bad answer, refused, port closed or lost, not open).
    // It does not run for a held read that a newer one replaced, nor after
    // the ModCom is destroyed.
    using BlockDone = std::function<void(const Result& result)>;
    void readBlockAsync(int firstRegister, int count, BlockDone done);

    // The busy wait: returns when nothing is on the line or held, letting
    // window messages run meanwhile.
    void waitWhileBusy();

    // --- keeping step (see above) ---
    // The line's count of slips so far: taken before the first request of a
    // run whose replies are used together.
    quint64 stepMark() const;
    // After the last request of such a run: waits (letting window messages
    // run) until the line has been quiet for a reply time-out of the last
    // request (for its late window where the line is out of step), a window
    // and a reply time-out past that at most. True when the line
    // slipped in no way since `mark` and fell quiet; false when a reply of
    // the run may have belonged to another request (or the port is gone).
    bool keptStep(quint64 mark);

    // Reply time-out for a request/reply of these sizes at the current
    // Settings: wire time of both frames plus the module margin (setting
    // Modbus/ResponseMarginMs, default 100 ms; an open port keeps the margin
    // it was opened with, so no request reads the settings).
    int replyTimeoutMs(int requestBytes, int replyBytes) const;
    // How long the line must have been quiet before a request goes out
    // while the line is out of step, and how long keptStep listens: two
    // reply time-outs.
    int lateWindowMs(int requestBytes, int replyBytes) const;
    // Inter-frame silence at the current Settings, in microseconds.
    int interFrameGapUs() const;

Q_SIGNALS:
    // The port went away under an open ModCom (adapter pulled); the port is closed.
    void portLost(const QString& why);

private:
    std::unique_ptr<ModComPrivate> d;
    friend class ModComPrivate;
};

// "illegal data address" for exception code 2, ...; empty for a code
// without a standard meaning.
QString modbusExceptionName(int code);

// Parse "9600,n,8,1". Returns false on a malformed text.
struct SerialSettings {
    int baud = 9600;
    char parity = 'n'; // 'n', 'e', 'o'
    int dataBits = 8;
    int stopBits = 1;
};
bool parseSerialSettings(const QString& text, SerialSettings* out);
// Sets an open serial port to these settings, without flow control; false
// when the port refuses one of them (its errorString() says why).
bool applySerialSettings(QSerialPort& port, const SerialSettings& settings);

// 40001 -> 0; -1 when the number is not a holding register 40001..49999.
int registerToWireAddress(int reg);
// The same for a register written as text ("40001"): five digits only.
int registerToWireAddress(const QString& reg);

} // namespace kalvix
