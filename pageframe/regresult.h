#pragma once
// What became of one register read or write of a page.

#include <QList>
#include <QString>

namespace kalvix {

enum class RegOutcome {
    Ok,
    Silent,     // no reply after every try
    Refused,    // the module answered with an exception
    BadReply,   // only garbled or mismatched replies
    PortLost,   // the port closed or went away under the request
    NotOpen,    // nothing was sent: the port is not open
    LineBusy,   // nothing was sent: the line is another party's (a page that polls, the scan)
    WrongModel, // another model answered the model check: nothing was written
    PageGone,   // the page was closed during the wait: touch nothing of it
    Noisy,      // nothing was sent: the line never fell quiet (another device talking)
    OutOfStep,  // read, but a reply of its run may have belonged to another request
};

struct RegResult {
    RegOutcome status = RegOutcome::NotOpen;
    quint16 value = 0; // the word read, or written
    int exception = 0; // Refused: the module's exception code
    // NotOpen, PortLost: the port's words ("COM1: not found"); Noisy: the
    // line's ("The line is never quiet: another device is talking on COM1").
    QString reason = {};
    // A write: whether any try of it went on the line. False when it was
    // lost while it waited for the line (the port lost before it went out,
    // a line never quiet): the module cannot have done it.
    bool sent = true;

    bool ok() const { return status == RegOutcome::Ok; }
    qint16 signedValue() const { return static_cast<qint16>(value); }
};

// The texts of a failed exchange, as the user is told them.
namespace linetext {
QString unableToWrite(int reg);                             // "unable to write 40005"
QString lineInUse(int reg);                                 // "unable to write 40005: the line is in use"
QString nothingWritten(int reg);                            // "unable to read 40005: nothing written"
QString notChanged(int reg);                                // "ERROR! Wrong Comm. 40005 not changed"
QString modelUnread(int reg);                               // "unable to read 40001: 40005 not written"
QString wrongModel(const QString& wrongModelText, int reg); // wrongModelText + ": 40005 not written"
QString settingsNotRead();                                  // "Communication failed reading 40001: settings not read"
QString resetFailed(int reg);                               // "Module not resetted! unable to write 40008"
} // namespace linetext

// "no reply", "refused by the module", ...
QString describeOutcome(RegOutcome status);
// describeOutcome, with the module's exception when it sent one, in words
// that say what the exception means for the request:
// "refused by the module, exception 2: illegal data address",
// "the module is busy, try again later, exception 6: device busy", ...;
// a code without a known meaning (0, 7, 9, 12 and above) as such:
// "an answer of unknown meaning, exception 7".
QString describeResult(const RegResult& result);

// What a write's result says of the register it was for.
enum class WriteEffect {
    Done,    // the module confirmed the write
    NotDone, // nothing was sent, or the module turned it down without acting (exceptions 1, 2, 3, 6, 10)
    Unknown, // it may or may not have been done: no good reply, the port lost after
             // it went out, or an exception that leaves the register's state open (4
             // device failure, 5 acknowledge: still at work, 11 no reply behind a gateway, ...)
};
WriteEffect writeEffect(const RegResult& result);

// The report of a sequence of writes that stopped at write `failedAt` (those
// before it confirmed, those after it never sent): `headline`, then
//   "Written: 40072" (or "none"),
//   "Not confirmed: 40073 (no reply)"  for a failed write of unknown effect,
//   "Not written: 40073 (refused by the module, ...), 40074".
QString partWayWriteText(const QString& headline, const QList<int>& regs, int failedAt, const RegResult& failed);

} // namespace kalvix
