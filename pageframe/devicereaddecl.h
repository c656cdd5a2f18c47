#pragma once
// A page's device read, declared, and what became of it.
//
// The declaration says which registers the read takes after the model check
// on 40001, in which order, how a failed read is taken, what the user sees
// while the read runs and what he is told afterwards. The framework runs it
// (ModuleLink::readDevice on the line, ModelPage::runDeviceRead around it on
// the page) and hands the page one DeviceReadResult.

#include "regresult.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>

namespace kalvix {

// When a page reads its settings: inside Start, or at any other moment (its
// activation, the scan's hand-over, an action).
enum class ReadMoment {
    Start,
    Other
};

struct DeviceReadDecl {
    enum class Policy {
        // The reads stop at the first that fails; nothing is shown unless
        // every register was read.
        AllOrNothing,
        // Every register is read; each that could be read is shown, and
        // those that failed keep what the page showed.
        EachShown,
    };

    // --- what is read ---
    QList<int> registers; // after the model check, in this order
    Policy policy = Policy::AllOrNothing;
    // EachShown: a failed read of one of these ends the reads of
    // `registers` (a word the others depend on).
    QList<int> stopsRead;
    // Read after `registers`, however those went.
    QList<int> alsoRead;
    QList<int> unshown; // read with the others but not shown
    // A read of the page's settings: what it brings and what it fails decide
    // whether the page shows the module's settings (settingssource.h).
    // False for a read of the module's identity alone.
    bool readsSettings = true;
    // The read starts with the model check on 40001; false where the
    // caller has found the page's model just before (the scan, Start).
    bool checksModel = true;
    // The page's model answered (40001 as read, signed): the registers to
    // read from the module found, in place of `registers` (a channel count
    // by model code). The page may set itself up for the module here.
    std::function<QList<int>(int modelWord)> registersFor;
    // Start's read where it differs from the others (what the polling takes
    // over left out, the identity alone): this declaration as Start changes
    // it. Empty: Start reads as declared.
    std::function<void(DeviceReadDecl&)> atStart;

    // --- while it runs ---
    bool locksNavigation = false; // the home entry and the navigation locked
    bool startOff = false;        // Start off, on again at the end

    // --- what the user is told ---
    // Another model or no answer at 40001: this text in status field 2
    // ("This module is not a Presko"); empty: nothing said there. A read
    // that could not reach the module (no port: status field 2 cleared; the
    // line held by another page's action: the refusal in status field 1)
    // says nothing of the model.
    QString notThisModule;
    // Failed reads in status field 1: prefix + the registers (", " between)
    // + suffix; no answer at 40001: "Communication failed reading 40001:
    // settings not read". Nothing of it when `tellsFailures` is false.
    bool tellsFailures = true;
    QString failedPrefix = QStringLiteral("Communication failed reading ");
    QString failedSuffix;
    bool failedWithReason = false; // "40004 (no reply)"

    // "...: settings not read" / "...: not shown".
    static DeviceReadDecl allOrNothing(QList<int> registers);
    static DeviceReadDecl eachShown(QList<int> registers);
};

enum class DeviceReadOutcome {
    Ok,         // the page's model answered and every register was read
    ReadFailed, // the page's model answered; a register could not be read
    WrongModel, // another model answered 40001: nothing more was read
    NoAnswer,   // 40001 was not answered
    NoPort,     // the port would not open (its reason is in status field 1)
    LineBusy,   // the page polls, or another party (a page's action) has the line: nothing sent
    PageGone,   // the page went away during a wait: touch nothing of it
};

// One register read of a device read.
struct RegRead {
    int reg = 0;
    RegResult result;
};

struct DeviceReadResult {
    DeviceReadOutcome outcome = DeviceReadOutcome::NoPort;
    int modelWord = 0;    // 40001 as read, signed; 0 without a check or an answer
    QList<RegRead> reads; // every register read, in order
    // A reply of the read may have belonged to another request (a reply
    // late or sent twice): every read counts as failed (OutOfStep).
    bool outOfStep = false;
    // The port went away before the read was known to keep step: why, as
    // the port is named ("COM1: not found").
    QString portLost;

    bool ok() const { return outcome == DeviceReadOutcome::Ok; }
    int release() const { return modelWord & 0xFF; }
    // Neither the line nor the module failed (another model answering is
    // no communication failure).
    bool communicated() const { return outcome == DeviceReadOutcome::Ok || outcome == DeviceReadOutcome::WrongModel; }
    // Each register read, by register (a register read twice: its last good read).
    QMap<int, quint16> words() const;
    // The reads that failed, in order.
    QList<RegRead> failed() const;
};

} // namespace kalvix
