#pragma once
// A page's device read, declared: which registers it reads after the model
// check on 40001, in which order, and how a failed read is taken. The
// framework runs it (ModelPage::ReadEEPromFlags) and hands the words read
// to the page's show hooks.

#include <QList>

namespace kalvix {

struct DeviceReadDecl {
    enum class Policy {
        // The reads stop at the first that fails; nothing is shown unless
        // every register was read, and the failure is named in status field 1.
        AllOrNothing,
        // Every register is read; each that could be read is shown, and
        // those that failed are named in status field 1 (": not shown").
        EachShown,
    };
    QList<int> registers; // read in this order
    Policy policy = Policy::AllOrNothing;
    QList<int> unshown;   // read with the others but not shown
};

} // namespace kalvix
