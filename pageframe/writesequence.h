#pragma once
// A write sequence: registers written one after the other, in the order
// given, on a line whose port is open. It stops at the first write the
// module does not confirm; the registers before it hold their new values (on
// some models they act at once), so the person is told in one box which
// went in, which failed and how, and which were not written
// (partWayWriteText). Write EEPROM and the calibration window's m and q
// both write this way.
//
// A request whose wait outlived the line's owner (the page or dialog went
// away) ends the sequence as Gone: the caller then touches nothing.

#include "regresult.h"
#include "ui.h"

#include <QList>
#include <QString>
#include <functional>

namespace kalvix {

class ModuleLink;

struct SequenceResult {
    enum class End {
        Written, // every write confirmed
        Failed,  // stopped at `failedAt`, told in a box and in status field 1
        Gone,    // the owner went away during a wait: touch nothing
    };
    End end = End::Written;
    int failedAt = -1; // index into the registers
    RegResult failure; // what became of that write
    bool written() const { return end == End::Written; }
};

// How the part-way box is shown (a page names itself in it when another
// page is in front); msgBox when none is given.
using SequenceTeller = std::function<void(const QString& text, MsgIcon icon)>;

// Writes words[i] to regs[i] in order. `beforeEach(i)`, when given, runs
// before write i (a pause the module needs); false from it ends the sequence
// as Gone. `headline` leads the part-way box ("EEProm not updated! "), with
// "unable to write <reg>" after it.
SequenceResult writeInOrder(ModuleLink& link, const QList<int>& regs, const QList<quint16>& words,
                            const QString& headline, const std::function<bool(int)>& beforeEach = {},
                            const SequenceTeller& tell = {});

} // namespace kalvix
