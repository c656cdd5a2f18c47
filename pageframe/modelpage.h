#pragma once
// ModelPage: the skeleton every model page repeats, written once.
//
// The framework owns the page's ModCom1, its Start/Stop/Module Reset/Write
// EEPROM buttons, message and firmware labels, activity clip, the polling
// timers and (where the row says) the scroll area; it runs Start in its three
// generations, the polling, Stop, Module Reset and Write EEPROM in their
// polling and idle branches, and the window events. A page is its PageRow
// (pagetable.h), its register map, its own controls and the hooks below.
//
// How a page registers itself: see pagetable.h.

#include "modcom.h"
#include "pageapi.h"
#include "pagefactory.h"
#include "pagetable.h"
#include "regresult.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class QComboBox;

namespace kalvix {

class GearsClip;
class SettingsBinder;
struct WordDecl;

class ModelPage : public QWidget, public ModelPageApi {
    Q_OBJECT
public:
    explicit ModelPage(const PageRow& row, QWidget* parent = nullptr);
    ~ModelPage() override;

    const PageRow& row() const { return m_row; }

    // --- ModelPageApi ---
    int pageNumber() const override { return m_row.pageNumber; }
    QString modelName() const override { return m_row.modelName; }
    ModCom& modCom() override { return *m_modCom; }
    void setMessageLabel(const QString& text) override;
    QString messageLabel() const override;
    void setStartEnabled(bool on) override;
    void stopTimers() override;
    bool isPolling() const override { return m_polling; }
    void windowActivated() override;
    void windowDeactivated() override;
    // Generic lookups by control name: QLabel caption, QComboBox item data or
    // position, QAbstractButton checked. Pages add their own words by
    // overriding and falling back to these.
    std::optional<QVariant> pageValue(const QString& key, PageValueKind kind,
                                      QString* why = nullptr) const override;
    bool setPageValue(const QString& key, PageValueKind kind, const QVariant& value) override;
    QString checkPageValue(const QString& key, PageValueKind kind,
                           const QVariant& value) const override;
    void showGearFrame(int frame) override;
    void settingsLoadedFromFile() override { m_settingsUnread = false; }
    BlockExtraReads blockExtraReads() const override { return m_row.blockExtraReads; }
    // The scan's hand-over as the row's scan opening declares it. A page
    // with more to do (its channel count by model code) overrides and calls this.
    void openedByScan(int modelCode, int release) override
    {
        openForScan(*this, m_row.scan, modelCode, release);
    }

    // The device read of the page's settings (ReadEEPromFlags) with its
    // outcome kept: a failed read leaves the page's values unknown until a
    // read succeeds or a settings file is loaded; Write EEPROM refuses
    // meanwhile rather than write the page's defaults as the module's.
    bool readSettingsFromModule();
    // False only after such a failed read (a page that reads nothing at
    // activation writes what the user set on it).
    bool settingsKnown() const { return !m_settingsUnread; }

    // --- the framework's controls (nullptr where the row names none) ---
    QPushButton* startButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* weepButton() const { return m_weep; }
    QLabel* messageLabelWidget() const { return m_message; }
    QLabel* firmwareLabel() const { return m_firmware; }
    QLabel* gearPicture() const { return m_gearPicture; }
    QWidget* activityClip() const; // MediaPlayer1
    // A page in a scroll area asks for room for all of its controls.
    QSize sizeHint() const override;
    QTimer* readTimer() const { return m_readTimer; }       // TimerLetturaSeriale
    QTimer* displayTimer() const { return m_displayTimer; } // TimerGestioneLetture
    QTimer* gearTimer() const { return m_gearTimer; }       // TimerIngranaggi
    QTimer* controlTimer() const { return m_controlTimer; } // TimerControllo
    QScrollArea* scroller() const { return m_scroller; }    // Scroller1
    // Where the page puts its own controls (inside Scroller1 when the row has
    // one). Give it a layout of your own.
    QWidget* content() const { return m_content; }
    // The row of communication controls (Start, Stop, Reset, Write EEPROM,
    // message, firmware, clip); placed under content() unless the page moves
    // its controls elsewhere.
    QWidget* commBar() const { return m_commBar; }

    // The page's declared settings (settingfields.h); nullptr when it
    // declared none.
    SettingsBinder* settings() const { return m_settings; }
    // Declares the page's settings and makes their controls (once, in the
    // page's constructor).
    SettingsBinder* declareSettings(QList<WordDecl> words);

    // FirmwareChecked of the pages that apply their rules once.
    bool firmwareChecked() const { return m_firmwareChecked; }
    void setFirmwareChecked(bool on) { m_firmwareChecked = on; }

    // Connection text for status field 2: prefix + "COM1,9600,n,8,1  Module Address:1",
    // the values read back from ModCom1.
    QString connectionText() const;

public Q_SLOTS:
    // Click handlers of the four framework buttons.
    void StartCommunication();
    void StopCommunication();
    void ModuleReset();
    void WriteEEprom();

public:
    // --- shared steps a page may call from its own handlers ---
    // Port set-up from the connection state (retries by generation); newer
    // pages and Ulvane touch the port only while it is closed. No open.
    void SetupModcomOCX();
    // Set-up and open when closed. False when the port cannot be opened
    // (the reason is then in status field 1).
    bool openPort();
    void closePort();
    struct ModelCheck {
        bool answered = false; // 40001 was read
        bool right = false;    // and carries one of the page's model codes
        int word = 0;          // 40001 as read (0 when no answer)
        int release = 0;       // its low byte
        bool gone = false;     // the page went away during the read
    };
    // Reads 40001 (signed) on the open port and checks the model code.
    ModelCheck checkModel();
    // Device read helper: opens the port when closed, checks the model,
    // reads each register in turn (stopping at the first failed read) and
    // closes the port it opened. The values only when all reads succeeded;
    // otherwise nothing is returned and `failure` says why.
    enum class ReadFailure { None, NoPort, WrongModel, NoAnswer, ReadFailed };
    std::optional<QMap<int, int>> readModuleRegisters(const QList<int>& registers,
                                                      bool signedValues = true,
                                                      ReadFailure* failure = nullptr,
                                                      int* failedRegister = nullptr);
    // The standard report of a failed device read (status field 1); silent
    // for a wrong model, as the older pages were.
    void reportDeviceReadFailure(ReadFailure failure, int reg);
    // The device read of a page's settings, all or nothing: the values, or
    // none after the failure was reported; the page then keeps what it
    // showed. `communicated`: false only when the line or the module failed
    // (a wrong model is not a communication failure).
    std::optional<QMap<int, int>> readSettingsOrReport(const QList<int>& registers, bool signedValues,
                                                       bool* communicated);
    // The device read of a page that shows each setting it could read: the
    // model checked, then every register read even after one failed; the
    // failed ones are named in status field 1 (": not shown"). The words
    // read (unsigned); nothing when the port, the model check or the page
    // failed (reported as above). `complete`: no communication failure.
    std::optional<QMap<int, quint16>> readEachOrReport(const QList<int>& registers, bool* complete);

    // Both polling timers off (display first) / on (block read first).
    void pauseTimers();
    void resumeTimers();
    // A change sent while the page polls: both timers off and the line free
    // before `change` runs; the line free again and the timers on after it,
    // if the page still polls. False when the page went away meanwhile.
    bool withPollingPaused(const std::function<void()>& change);
    // The busy wait on ModCom1, the page marked as acting meanwhile. False
    // when the page went away during the wait: touch nothing of it then.
    bool waitWhileBusy();

    // --- typed register access on the open port, with the busy wait ---
    // Every call marks the page as acting for its wait (closing it is
    // refused meanwhile) and answers PageGone when the page went away all
    // the same: the caller then returns without touching the page.
    RegResult readRegister(int reg);
    // A write the module did not confirm also puts "unable to write " + reg
    // into status field 1.
    RegResult writeRegister(int reg, quint16 value);
    // Reads `reg`, and only after a good read writes modify(word). The
    // result holds the word written (or the failed read's status; then
    // "unable to read " + reg + ": nothing written" is in status field 1).
    RegResult modifyRegister(int reg, const std::function<quint16(quint16)>& modify);

    // The one edit policy for a setting the user changes while the page
    // polls: bits `mask` of `reg` become `bits` on the module, through a
    // read-modify-write with the polling paused. An edit that comes while
    // another waits for the module is queued and runs after it, on a fresh
    // read, so no edit is lost; `done` gets each edit's result (the word
    // written). Edits still queued when the polling stops are dropped (done
    // with NotOpen).
    //
    // A page whose module takes such a change also while the page is idle
    // asks for IdleEdit::Module: an edit made while idle opens the port,
    // checks the model (another model: WrongModel, nothing written), runs the
    // same read-modify-write and closes the port again.
    enum class IdleEdit { Skip, Module };
    void editBits(int reg, quint16 mask, quint16 bits, std::function<void(const RegResult&)> done,
                  IdleEdit idle = IdleEdit::Skip);
    // The same policy for a change that depends on the word the module
    // holds (an output toggled): `change` gets each fresh read.
    void editWord(int reg, std::function<quint16(quint16)> change, std::function<void(const RegResult&)> done,
                  IdleEdit idle = IdleEdit::Skip);
    // The idle read-modify-write of IdleEdit::Module on its own: port
    // opened, model checked, `modify` applied after a good read, port
    // closed. Refused (NotOpen) while another party communicates.
    RegResult modifyIdleRegister(int reg, const std::function<quint16(quint16)>& modify);

    // The page is inside one of its actions (Start, an edit, Write EEPROM,
    // a reset, a device read) or one of their waits.
    bool isActing() const override { return m_busy || m_waits > 0 || m_editRunning; }
    // Runs one of the page's own actions (an output write, ...) as Start,
    // Module Reset and Write EEPROM run: while it runs, a second action and
    // closing the page are refused. False, without running it, while
    // another action of the page runs.
    bool runAction(const std::function<void()>& action);
    // Waits this long letting window messages run (the Ulvane write pacing).
    static void Pause(double seconds);

    // Activity clip.
    void LoadGears();
    void PlayGears();
    void haltGears();

    // Fills a baud list: seven rates (with 1200 and 2400) or five; keeps the
    // selected code when the new list holds it.
    static void fillBaudList(QComboBox* list, bool sevenRates);
    // Selects the entry whose item data is `code` (the last match wins); no
    // match leaves the selection.
    static void selectBaudCode(QComboBox* list, int code);

protected:
    // --- hooks: a page overrides only where it differs ---
    // Start, after block `index` of row().startBlocks was read: show it
    // (ManageDIN, ...). It may read more registers; a Stop during such a
    // wait ends Start. Default: displayTick().
    virtual void showStartBlock(int index);
    // TimerGestioneLetture tick: the periodic display from the buffers.
    virtual void displayTick() {}
    // Start, right model: the page's own enable rules for the release.
    virtual void applyReleaseRules(int release) { (void)release; }
    // FirmwareStep::PageCheck: the page's own check; false refuses Start
    // (the page says why).
    virtual bool pageVersionCheck(int release) { (void)release; return true; }
    // Start, right model: the reads of the module's settings that Start
    // does. Default: ReadEEPromFlags() when row().startReadsSettings.
    // False abandons Start (port closed, page idle).
    virtual bool readStartSettings();
    // Start's page extras, after the timers run and Start is disabled.
    virtual void onStarted() {}
    // A Start that failed after the port was opened, once the page is idle again.
    virtual void onStartFailed() {}
    // Stop: before anything is switched / after everything was.
    virtual void onStopping() {}
    virtual void onStopped() {}
    // Write EEPROM: the value of one register of row().eepromRegisters;
    // nothing (with the reason) when the page cannot build it, which stops
    // the write before anything is sent.
    // Default: the declared setting whose EEPROM copy `reg` is, built and
    // checked from its controls.
    virtual std::optional<int> eepromValue(int reg, QString* why);
    // Write EEPROM: what the user is told when eepromValue refused `reg`
    // for `why`. Default: "EEProm not updated! The value for <reg> is not
    // valid: <why>".
    virtual QString eepromRefusalText(int reg, const QString& why) const;
    // Write EEPROM: the registers written, in order. Default:
    // row().eepromRegisters. A page whose list depends on the module it
    // found (its channel count) narrows it here.
    virtual QList<int> eepromRegisters() const { return m_row.eepromRegisters; }
    // Write EEPROM: every register was written and confirmed.
    virtual void onEepromWritten() {}
    // The block the timers poll once Start has shown its start blocks.
    // Default: row().pollBlock. A page that alternates blocks (Ulvane) names
    // the one its display switched to.
    virtual PolledBlock pollingBlock() const { return m_row.pollBlock; }
    // Write EEPROM: the pause before a write (rows with eepromPausesMs).
    // Default: Pause(). Pages may run it on a clock of their own (tests).
    virtual void eepromPause(double seconds) { Pause(seconds); }
    // Window events beyond the framework's.
    virtual void onActivated() {}
    virtual void onDeactivated() {}
    virtual void onLostFocus() {}

    // Qt events: QueryUnload, KeyDown, Activate/LostFocus.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void readTimerTick();
    void displayTimerTick();
    void gearTimerTick();
    void clipEnded();
    bool startRefused() const;
    // A Start that cannot go on: the wrong-model message (showMessage), the
    // page idle again with its port closed.
    void failStart(bool showMessage);
    // Runs Start once the page's read under way is over.
    void startAfterRead();
    // Opens the port as it is set up; the reason in status field 1 when it
    // cannot.
    bool openAsSetUp();
    // A port that would not open, in a message box: which port and why.
    void reportPortRefused();
    // The idle path of Module Reset and Write EEPROM: timers off, port open,
    // model checked. False, after the wrong-model message and with the port
    // closed again, when the module is not the page's.
    bool openCheckedModule();
    void finishReset(bool wasPolling);
    bool writeSequence(const QList<int>& regs, const QList<int>& values);
    std::optional<QList<int>> collectEepromValues(const QList<int>& regs);
    void setActionButtons(bool on);
    bool otherPartyCommunicates() const;
    void syncResetButton();

    PageRow m_row;
    ModCom* m_modCom = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_weep = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_firmware = nullptr;
    QLabel* m_gearPicture = nullptr;
    GearsClip* m_clip = nullptr;
    QTimer* m_readTimer = nullptr;
    QTimer* m_displayTimer = nullptr;
    QTimer* m_gearTimer = nullptr;
    QTimer* m_controlTimer = nullptr;
    QScrollArea* m_scroller = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_commBar = nullptr;
    bool m_polling = false;
    bool m_busy = false;          // an action of this page runs
    bool m_firmwareChecked = false;
    bool m_pageRead = false;      // newer pages: settings read at activation
    int m_waits = 0;              // waits of this page under way
    bool m_activating = false;    // inside its activation (and its read)
    bool m_settingsUnread = false; // its last settings read failed
    QTimer* m_startAfterRead = nullptr; // a Start pressed during a read
    SettingsBinder* m_settings = nullptr;
    struct PendingEdit {
        int reg;
        std::function<quint16(quint16)> change;
        std::function<void(const RegResult&)> done;
        IdleEdit idle;
    };
    QList<PendingEdit> m_edits;   // live edits waiting their turn
    bool m_editRunning = false;
};

// The page factory's creator of a page class: Page(QWidget* parent).
template <class Page>
PageCreator modelPageCreator()
{
    return [](QWidget* parent) {
        auto* page = new Page(parent);
        return PageWidget{page, page};
    };
}

// Registers a page class with the page factory.
template <class Page>
void registerModelPage(int pageNumber)
{
    registerPageCreator(pageNumber, modelPageCreator<Page>());
}

// Object name of element i of a control array: "TotIN(3)".
QString controlArrayName(const QString& name, int index);

// --- shared routines of the framework (by NrFinestra, loading the page) ---
// Start button of the current page off while StartComm is true.
void DeselectStart();
// Start button of the current page on while StartComm is false.
void ReselectStart();
// The gear picture of the current page shows GearFrame (where its row says
// it moves its gears).
void MuoviIngranaggi();

} // namespace kalvix
