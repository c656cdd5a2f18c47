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
#include "ui.h"
#include "writesequence.h"

#include <QList>
#include <QObject>
#include <QPointer>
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
    // closing the page are refused, and a Stop pressed is kept until it has
    // ended. False, without running it, while another action of the page
    // runs or the page waits for its module (a read under way).
    bool runAction(const std::function<void()>& action);
    // A write sequence (writesequence.h) on `link`, the line of a window the
    // page opened (the calibration window), run as an action of the page:
    // the line is the page's meanwhile and a Stop pressed waits for the
    // sequence's end. Nothing, with nothing sent, while another action of
    // the page runs.
    std::optional<SequenceResult> writeRegisters(ModuleLink& link, const QList<int>& regs, const QList<quint16>& words,
                                                 const QString& headline);

    // The page is no longer the one shown (another page, home or PC-Setup
    // chosen): a Start waiting for the line is dropped, and one that has not
    // begun polling ends as a Stop pressed then would end it. Either says
    // so in status field 1.
    void pageLeft();

    // A box telling how an action of the page ended. Shown while another
    // page is in front, it names this page first.
    void tell(const QString& text, MsgIcon icon);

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
    // An action of the page (not Start) for its whole length, named for what
    // a Stop pressed meanwhile says; when it ends, a Stop kept during it
    // takes effect.
    class Running;
    // A Stop kept during an action (not Start) takes effect now that it has
    // ended.
    void afterAction(const QString& name);
    // An action of the page ended: a failure's texts (status field 1 as it
    // left it, "ERROR! Wrong Comm." in the message label) stand until an
    // action of the page succeeds, which clears those from before it began
    // (a Start dropped meanwhile keeps its word).
    void actionEnded(bool ok);
    // The page is the one shown (NrFinestra).
    bool isShown() const;
    // A text in status field 1 that says what became of a Start or Stop of
    // the page; the next action of the page that succeeds replaces it.
    void tellFailureStatus(const QString& text);
    // "Stopped: Start ended before polling began", with why when the page
    // was left.
    QString stoppedText() const;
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
    bool m_busy = false;            // an action of this page runs
    bool m_starting = false;        // Start runs
    bool m_stopPressed = false;     // and Stop was pressed before it began polling, or during an action
    bool m_leftDuringStart = false; // that "Stop" was the page being left
    QString m_keptStopText;         // status field 1 while a Stop waits for an action's end
    QString m_failureStatus;        // status field 1 as the page's last failed action left it
    QString m_failureBefore;        // and as it stood when the running action began
    static inline const QString kStoppingText = QStringLiteral("Stopping: Start ends when the module has answered");
    static inline const QString kStoppedText = QStringLiteral("Stopped: Start ended before polling began");
    bool m_firmwareChecked = false;
    bool m_ownBlock = false;            // a block read since Start came in whole
    bool m_lastBlockOk = false;         // and the last one did
    QTimer* m_startAfterRead = nullptr; // a Start pressed during a read
    QString m_portMissing;              // status field 1 while the polled port is gone
};

class PageActions::Running {
public:
    Running(PageActions& actions, const QString& name) : m_actions(&actions), m_name(name)
    {
        actions.m_busy = true;
        actions.m_failureBefore = actions.m_failureStatus;
        actions.m_keptStopText = QStringLiteral("Stopping: polling stops when ") + name + QStringLiteral(" has ended");
    }
    ~Running()
    {
        if (!m_actions)
            return; // the page went away with its action
        m_actions->m_busy = false;
        m_actions->afterAction(m_name);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    QPointer<PageActions> m_actions;
    QString m_name;
};

} // namespace kalvix
