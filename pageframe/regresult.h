#pragma once
// What became of one register read or write of a page.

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
};

struct RegResult {
    RegOutcome status = RegOutcome::NotOpen;
    quint16 value = 0;   // the word read, or written
    int exception = 0;   // Refused: the module's exception code
    QString reason = {}; // NotOpen: why the port would not open ("COM1: not found")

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
// describeOutcome, with the module's exception when it sent one:
// "refused by the module, exception 2: illegal data address".
QString describeResult(const RegResult& result);

} // namespace kalvix
