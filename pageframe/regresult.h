#pragma once
// What became of one register read or write of a page.

#include <QString>

namespace kalvix {

enum class RegOutcome {
    Ok,
    Silent,   // no reply after every try
    Refused,  // the module answered with an exception
    BadReply, // only garbled or mismatched replies
    PortLost, // the port closed or went away under the request
    NotOpen,  // nothing was sent: the port is not open
    LineBusy, // nothing was sent: the line is another party's (a page that polls, the scan)
    WrongModel, // another model answered the model check: nothing was written
    PageGone, // the page was closed during the wait: touch nothing of it
};

struct RegResult {
    RegOutcome status = RegOutcome::NotOpen;
    quint16 value = 0; // the word read, or written
    int exception = 0; // Refused: the module's exception code

    bool ok() const { return status == RegOutcome::Ok; }
    qint16 signedValue() const { return static_cast<qint16>(value); }
};

// "no reply", "refused by the module", ...
QString describeOutcome(RegOutcome status);
// describeOutcome, with the module's exception when it sent one:
// "refused by the module, exception 2: illegal data address".
QString describeResult(const RegResult& result);

} // namespace kalvix
