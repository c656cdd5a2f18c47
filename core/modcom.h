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
// arrives after it was written is its reply, however soon, but for 0x00
// bytes ahead of it (a transceiver turning round: a slave never answers as
// address 0). A reply is taken only when slave, function, byte count, CRC
// and (for 06) the echoed register and value all match; anything else is
// discarded and the try fails.
//
// Keeping step with the line. A reply carries no register number, so a
// reply that belongs to another request (late, or sent twice) would pass
// for the one asked. LineStep (linestep.h) holds the rule: when a request
// may go out after a try that went unanswered, what counts as a slip, and
// when a run of requests has settled. ModCom tells it what happens on the
// line and asks it:
// - each request waits until the line lets it go; a try waits for a quiet
//   line for about one reply time-out beyond that moment, and a line that
//   is never quiet (another device talking) fails it without sending (with
//   no tries left, the request fails as Noisy when nothing went out);
// - each result carries the step mark it began at and the moment its last
//   try settles, so that a run of requests whose replies are used together
//   is judged as one: keptStep() listens after the run's last request,
//   stepOf() judges without waiting (the polling, which may not listen).
// The state of the line lives with the device, not with the master: the
// scan's master, each page's and the calibration dialog's open the same
// line one after the other, and what one leaves on it meets the next.

#include "comports.h"
#include "rtu.h"
#include "serialsettings.h"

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
        int triesNoisy = 0;     // tries that found the line never quiet and sent nothing
        quint64 stepMark = 0;   // the line's step mark when the request began
        qint64 settleUs = 0;    // when a late reply of its last try can no longer come (steady clock)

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
    // What a run of requests whose replies are used together was worth.
    enum class Step {
        Kept,     // every reply was its own request's, as far as the line tells
        Slipped,  // a reply of the run may have been another request's
        Pending,  // (stepOf only) a late reply of its last try may still come
        PortLost, // the port closed or went away: nothing to tell
    };
    Q_ENUM(Step)
    // The line's step mark: taken before the first request of a run.
    quint64 stepMark() const;
    // After the last request of a run that began at `mark`: waits (letting
    // window messages run) until a late reply of its last try can no longer
    // come and the line has been quiet long enough, a window and a half
    // more at most. Never Pending: a line still talking then is Slipped.
    Step keptStep(quint64 mark);
    // The same without waiting, for a run that began at `mark` and whose
    // last request's result settles at `settleUs` (Result::settleUs);
    // PortLost once the port is closed.
    Step stepOf(quint64 mark, qint64 settleUs) const;
    // Milliseconds from now until `steadyUs` (a Result::settleUs), 0 when past.
    static qint64 msUntil(qint64 steadyUs);
    // Bytes heard on the line that could be no frame (noise), so far.
    quint64 noiseBytes() const;

    // Reply time-out for a request/reply of these sizes at the current
    // Settings: wire time of both frames plus the module margin (setting
    // Modbus/ResponseMarginMs, default 100 ms, at most kMaxResponseMarginMs;
    // an open port keeps the margin it was opened with, so no request reads
    // the settings).
    int replyTimeoutMs(int requestBytes, int replyBytes) const;
    qint64 replyTimeoutUs(int requestBytes, int replyBytes) const;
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

} // namespace kalvix
