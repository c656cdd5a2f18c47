#pragma once
// PageActions: the page's life cycle on its module.
//
// Start in its three generations, the two polling timers (block read and
// display) and the two that never run, Stop, Module Reset and Write EEPROM
// in their polling and idle branches, the pauses of a change made while
// the page polls, and the rule that one action of the page runs at a time.
// It talks to the module through the page's ModuleLink and reaches the page
// only through PageHooks. Start lives in pagestart.cpp, Write EEPROM in
// eepromwrite.cpp, the rest in pageactions.cpp.

#include "devicereaddecl.h"
#include "pagetable.h"
#include "regresult.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class QTimer;

namespace kalvix {

class ModuleLink;
class PageHooks;

class PageActions : public QObject {
    Q_OBJECT
public:
    PageActions(const PageRow& row, ModuleLink& link, PageHooks& hooks, QObject* parent);

    // Click handlers of the four framework buttons.
    void StartCommunication();
    void StopCommunication();
    void ModuleReset();
    void WriteEEprom();

    // The page polls its module (its own Start succeeded and no Stop or
    // polling Module Reset followed).
    bool isPolling() const { return m_polling; }
    // One of the page's actions runs.
    bool busy() const { return m_busy; }
    // Runs one of the page's own actions (an output write, ...) as Start,
    // Module Reset and Write EEPROM run: while it runs, a second action and
    // closing the page are refused. False, without running it, while
    // another action of the page runs or the page waits for its module (a
    // read under way).
    bool runAction(const std::function<void()>& action);

    // FirmwareChecked of the pages that apply their rules once.
    bool firmwareChecked() const { return m_firmwareChecked; }
    void setFirmwareChecked(bool on) { m_firmwareChecked = on; }

    QTimer* readTimer() const { return m_readTimer; }       // TimerLetturaSeriale
    QTimer* displayTimer() const { return m_displayTimer; } // TimerGestioneLetture
    QTimer* gearTimer() const { return m_gearTimer; }       // TimerIngranaggi
    QTimer* controlTimer() const { return m_controlTimer; } // TimerControllo

    // Every timer off.
    void stopTimers();
    // Both polling timers off (display first) / on (block read first).
    void pauseTimers();
    void resumeTimers();
    // A change sent while the page polls: both timers off and the line free
    // before `change` runs; the line free again and the timers on after it,
    // if the page still polls. False when the page went away meanwhile.
    bool withPollingPaused(const std::function<void()>& change);
    // One register read between two block reads of the polling: with the
    // timers running they are paused around it; inside Start, before they
    // run, it waits for the block read on its way. `done` gets the result
    // (NotOpen when the page stopped polling meanwhile), and only while the
    // page lives.
    void readBetweenBlocks(int reg, const std::function<void(const RegResult&)>& done);
    // Waits this long letting window messages run (the Ulvane write pacing).
    static void Pause(double seconds);

    // The page unloads: timers off, and a page that still polls gives
    // StartComm back.
    void unload();
    // Module Reset and Write EEPROM enabled as the polling state allows.
    void syncResetButton();
    // Module Reset and Write EEPROM off, or on as the polling state allows.
    void setActionButtons(bool on);

    // Start would do nothing now: an action runs, the line is someone's, or
    // the port is open.
    bool startRefused() const;

    // A block read of the polling came back (ok: with the whole block).
    void blockReadDone(bool ok);

private:
    // Start's steps, in order. Each that fails ends Start (failStart) and
    // returns false; false as well, touching nothing, when the page went away.
    // The first block pointed at, the port set up for Start and opened.
    bool openForStart();
    // The model check on 40001; the release (from 40001 or the page's
    // firmware register).
    std::optional<int> checkStartModule();
    // The release rules and the firmware step of the row; the release shown.
    bool runFirmwareStep(int release);
    // The page's settings read inside Start, and the port opened again
    // with the polling's retries.
    bool readStartSettings();
    // StartComm taken; the start blocks read and shown.
    bool readStartBlocks();
    // The polled block, the timers on, the page shown as polling.
    void beginPolling();
    // A Stop pressed during Start's steps: Start ended as Stop leaves the
    // page (true), or nothing (false: no Stop came).
    bool stopKept();
    // Runs Start once the page's read under way is over.
    void startAfterRead();
    // A Start that cannot go on: the wrong-model message (showMessage), the
    // page idle again with its port closed.
    void failStart(bool showMessage);
    // The page leaves the line: the request on it finishes, the port closes
    // and Start is offered again. False when the page went away meanwhile.
    bool leaveLine();
    // The idle path of Module Reset and Write EEPROM: timers off, then
    // ModuleLink::withCheckedModule; a port that would not open, or another
    // model (or none), is told in a message box.
    DeviceReadOutcome onCheckedModule(const std::function<void()>& exchange);
    bool writeSequence(const QList<int>& regs, const QList<int>& values);
    std::optional<QList<int>> collectEepromValues(const QList<int>& regs);
    void readTimerTick();
    void displayTimerTick();
    // The display may show the buffer: a block of this Start came in, or
    // the page shows whatever the buffer holds.
    bool displayMayShow() const;
    // A display of the polled buffer; after a good block, through the
    // hooks' showModuleWords.
    void showBlock(const std::function<void()>& show);
    // The row's read of an EEPROM copy after start block `index`.
    void readCopyAfterBlock(int index);

    const PageRow m_row;
    ModuleLink& m_link;
    PageHooks& m_hooks;
    QTimer* m_readTimer = nullptr;
    QTimer* m_displayTimer = nullptr;
    QTimer* m_gearTimer = nullptr;
    QTimer* m_controlTimer = nullptr;
    bool m_polling = false;
    bool m_busy = false;        // an action of this page runs
    bool m_starting = false;    // Start runs
    bool m_stopPressed = false; // and Stop was pressed before it began polling
    static inline const QString kStoppingText = QStringLiteral("Stopping: Start ends when the module has answered");
    static inline const QString kStoppedText = QStringLiteral("Stopped: Start ended before polling began");
    bool m_firmwareChecked = false;
    bool m_ownBlock = false;            // a block read since Start came in whole
    bool m_lastBlockOk = false;         // and the last one did
    QTimer* m_startAfterRead = nullptr; // a Start pressed during a read
    QString m_portMissing;              // status field 1 while the polled port is gone
};

} // namespace kalvix
