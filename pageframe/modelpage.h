#pragma once
// ModelPage: the skeleton every model page repeats, written once.
//
// The page widget with the framework's controls (Start/Stop/Module
// Reset/Write EEPROM buttons, message and firmware labels, activity clip,
// where the row says the scroll area), the window events and the hooks the
// pages override. It is made of parts, each with one job, whose calls run
// one way:
//   PageActions  Start, Stop, Module Reset, Write EEPROM, polling timers, pauses
//   EditQueue    the edit policy for a setting the user changes
//   ModuleLink   ModCom1: port, model check, typed requests, device reads, waits
//   PageValues   the page's values by name for the settings files
//   CommBar      the row of communication controls and the activity clip
// The actions and the edit queue reach the page only through PageHooks,
// which ModelPage implements. A page is its PageRow (pagetable.h), its
// register map, its own controls and the hooks below.
//
// How a page registers itself: see pagetable.h.

#include "baudlist.h"
#include "commbar.h"
#include "devicereaddecl.h"
#include "editqueue.h"
#include "modulelink.h"
#include "pageactions.h"
#include "pageapi.h"
#include "pagefactory.h"
#include "pagehooks.h"
#include "pagetable.h"
#include "pagevalues.h"
#include "regresult.h"
#include "scanhandover.h"
#include "settingsgroup.h"
#include "settingssource.h"
#include "valueparse.h"

#include <QMap>
#include <QSet>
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

class SettingsBinder;
struct WordDecl;

class ModelPage : public QWidget, public ModelPageApi, protected PageHooks {
    Q_OBJECT
public:
    explicit ModelPage(const PageRow& row, QWidget* parent = nullptr);
    ~ModelPage() override;

    const PageRow& row() const { return m_row; }

    // --- the parts the page is made of ---
    // The line to the module: port, model check, typed requests, device
    // reads and their waits.
    ModuleLink& link() const { return *m_link; }
    // Start / Stop / Module Reset / Write EEPROM, the polling timers, the
    // pauses and the page's own actions (runAction).
    PageActions& actions() const { return *m_actions; }
    // The edit policy for a setting changed by the user.
    EditQueue& edits() const { return *m_edits; }

    // --- ModelPageApi ---
    int pageNumber() const override { return m_row.pageNumber; }
    QString modelName() const override { return m_row.modelName; }
    PageLine& line() override;
    void setMessageLabel(const QString& text) override;
    QString messageLabel() const override;
    void setStartEnabled(bool on) override;
    void stopTimers() override;
    bool isPolling() const override;
    bool isActing() const override;
    void windowActivated() override;
    void windowDeactivated() override;
    // Generic lookups by control name (PageValues). Pages add their own
    // words by overriding and falling back to these.
    std::optional<QVariant> pageValue(const QString& key, PageValueKind kind, QString* why = nullptr) const override;
    bool setPageValue(const QString& key, PageValueKind kind, const QVariant& value) override;
    QString checkPageValue(const QString& key, PageValueKind kind, const QVariant& value) const override;
    void showGearFrame(int frame) override;
    // A settings file gives the registers it holds: the declared words it
    // showed and the page's own values (which every page's file holds);
    // the others stay as they were (unknown stays unknown).
    void settingsLoading() override { m_shownFromFile.emplace(); }
    void settingsLoadedFromFile() override;
    BlockExtraReads blockExtraReads() const override { return m_row.blockExtraReads; }
    void blockReadDone(bool ok) override;
    // The scan's hand-over as the row's scan opening declares it. A page
    // with more to do (its channel count by model code) overrides and calls this.
    // Module Reset and Write EEPROM are off while the hand-over reads the
    // module (a Start pressed meanwhile runs after the read).
    void openedByScan(int modelCode, int release) override
    {
        if (m_row.scan.steps.contains(ScanStep::CheckFirmware))
            noteFirmwareRelease(release);
        QPointer<ModelPage> self(this);
        m_actions->setActionButtons(false);
        openForScan(*this, m_row.scan, modelCode, release);
        if (self)
            m_actions->setActionButtons(true);
    }
    // The read of the page's settings as the scan's hand-over and the
    // activation run it: settingsRead(), false when the line or the module
    // failed (another model answering is no such failure). Every declared
    // read keeps account of what it brought (settingsSource).
    bool ReadEEPromFlags() final;
    // Where the values Write EEPROM sends came from, register by register
    // (settingssource.h), and the page as a whole.
    const SettingsSource& settingsSource() const override { return m_source; }
    SettingsOrigin settingsOrigin() const { return m_source.origin(); }
    // False after a failed read of the settings, until every setting was
    // read again or a file loaded (a page that read nothing writes what it
    // shows and the user set on it).
    bool settingsKnown() const { return settingsOrigin() != SettingsOrigin::Unknown; }

    // --- the framework's controls (nullptr where the row names none) ---
    QPushButton* startButton() const { return m_commBar->startButton(); }
    QPushButton* stopButton() const { return m_commBar->stopButton(); }
    QPushButton* resetButton() const { return m_commBar->resetButton(); }
    QPushButton* writeEepromButton() const { return m_commBar->writeEepromButton(); }
    QLabel* firmwareLabel() const { return m_commBar->firmwareLabel(); }
    QLabel* gearPicture() const { return m_commBar->gearPicture(); }
    QWidget* activityClip() const; // MediaPlayer1
    // A page in a scroll area asks for room for all of its controls.
    QSize sizeHint() const override;
    QTimer* readTimer() const;                           // TimerLetturaSeriale
    QTimer* displayTimer() const;                        // TimerGestioneLetture
    QScrollArea* scroller() const { return m_scroller; } // Scroller1
    // Where the page puts its own controls (inside Scroller1 when the row has
    // one). Give it a layout of your own.
    QWidget* content() const { return m_content; }
    // The row of communication controls (Start, Stop, Reset, Write EEPROM,
    // message, firmware, clip); placed under content() unless the page moves
    // its controls elsewhere.
    CommBar* commBar() const { return m_commBar; }

    // The page's declared settings (settingfields.h); nullptr when it
    // declared none.
    SettingsBinder* settings() const { return m_settings; }
    // Declares the page's settings and makes their controls (once, in the
    // page's constructor).
    SettingsBinder* declareSettings(QList<WordDecl> words);
    // Declares the page's device read (devicereaddecl.h).
    void declareDeviceRead(DeviceReadDecl read);
    // A device read as `read` declares it, run: what the user sees while
    // it runs (Start, the navigation), the line (ModuleLink::readDevice),
    // what he is told afterwards, and what was read shown through
    // showDeviceRead (all of it or, under EachShown, what could be read).
    // PageGone: the page went away meanwhile; touch nothing of it.
    DeviceReadResult runDeviceRead(const DeviceReadDecl& read);
    // The declared device read waits for the module.
    bool deviceReading() const { return m_deviceReading; }

public Q_SLOTS:
    // Click handlers of the four framework buttons (PageActions).
    void StartCommunication();
    void StopCommunication();
    void ModuleReset();
    void WriteEEprom();

public:
    // Activity clip.
    void LoadGears();
    void PlayGears() override;
    void haltGears() override;

protected:
    // --- hooks: a page overrides only where it differs ---
    // Start, after block `index` of row().startBlocks was read: show it
    // (ManageDIN, ...). It may read more registers; a Stop during such a
    // wait ends Start. Default: displayTick().
    void showStartBlock(int index) override;
    // TimerGestioneLetture tick: the periodic display from the buffers.
    void displayTick() override {}
    // Start, right model: the page's own enable rules for the release.
    void applyReleaseRules(int release) override { (void)release; }
    // FirmwareStep::PageCheck: the page's own check; false refuses Start
    // (the page says why).
    bool pageVersionCheck(int release) override
    {
        (void)release;
        return true;
    }
    // Start, right model: the reads of the module's settings that Start
    // does. Default: settingsRead(ReadMoment::Start) when row().startReadsSettings.
    // False abandons Start (port closed, page idle).
    bool readStartSettings() override;
    // Start's page extras, after the timers run and Start is disabled.
    void onStarted() override {}
    // A Start that failed after the port was opened, once the page is idle again.
    void onStartFailed() override {}
    // Stop: before anything is switched / after everything was.
    void onStopping() override {}
    void onStopped() override {}
    // A value of the page's own (a register of row().eepromRegisters that no
    // declared word stands for: an input-type word, a scale, a default), built
    // from the page's controls: at least `bits` of it, for ValueUse::Write
    // within its entry limits, for ValueUse::File any value its register
    // holds. Nothing (with the reason) when the controls hold no such value,
    // which stops the write before anything is sent. Default: none.
    virtual std::optional<int> ownValue(int sentReg, quint16 bits, ValueUse use, QString* why);
    // The page shows its own value `sentReg` as the module or a settings file
    // gave `word`: the record keeps it, and it goes back as it stands until
    // the person changes it (personEdited), whatever the page's controls
    // can show.
    void showOwnValue(int sentReg, quint16 word);
    // The person changed `bits` of the page's own value `sentReg` (his pick,
    // entry or typing, and what the page changed with it).
    void personEdited(int sentReg, quint16 bits = 0xFFFF);
    // Whether the person changed any bit of the page's own value `sentReg`
    // since the module or a settings file last gave it.
    bool editedByPerson(int sentReg) const;
    // Whether the words the page shows now are a settings file's (inside its
    // load); else they are the module's (a list names where a code it lacks
    // came from).
    bool loadingSettingsFile() const { return m_shownFromFile.has_value(); }
    // The word `use` takes of a register Write EEPROM sends (a declared
    // word's copy or the page's own value) by the one rule
    // (SettingRecord::wordFor of its word): as the record holds it, the
    // person's bits from the controls.
    std::optional<quint16> wordFor(int sentReg, ValueUse use, QString* why = nullptr) const;
    // What Write EEPROM sends to `reg`: wordFor(reg, ValueUse::Write)
    // (settingssource.h says where the record's word came from).
    std::optional<int> eepromWord(int reg, QString* why) final;
    // Write EEPROM: what the user is told when eepromWord refused `reg`
    // for `why`. Default: row().eepromRefusedText ("EEProm not updated! The
    // value for <reg> is not valid: <why>"); a declared word whose text boxes
    // hold no number, its own message alone.
    QString eepromRefusalText(int reg, const QString& why) const override;
    // Write EEPROM: the registers written, in order. Default:
    // row().eepromRegisters less the copies of the words the module lacks
    // (SettingsBinder::setWordUsed).
    QList<int> eepromRegisters() const override;
    // Write EEPROM: every register was written and confirmed.
    void onEepromWritten() override {}
    // Write EEPROM while idle: another model, or none, answered 40001.
    void onEepromWrongModule() override {}
    // The block the timers poll once Start has shown its start blocks.
    // Default: row().pollBlock. A page that alternates blocks (Ulvane) names
    // the one its display switched to.
    PolledBlock pollingBlock() const override { return m_row.pollBlock; }
    // Write EEPROM: the pause before a write (rows with eepromPausesMs).
    // Default: PageActions::Pause(). Pages may run it on a clock of their own (tests).
    void eepromPause(double seconds) override;
    // The read of the page's settings with its typed outcome (what
    // ReadEEPromFlags and Start run): its declared device read, run as
    // declared for the moment (its atStart inside Start; nothing to read
    // when it declared none).
    virtual DeviceReadResult settingsRead(ReadMoment moment);
    // A device read shows what it read: `read.reads` holds each register
    // read in order (the unshown ones left out), the failed ones among them.
    // Default: showDeviceWord for each good read, in that order.
    virtual void showDeviceRead(const DeviceReadResult& read);
    // The page showed these registers Write EEPROM sends (its own values,
    // showOwnValue) as a good read of the module brought them: they are the
    // module's. Inside a display of a good block (showModuleWords) they
    // count with it; outside it, call it only for a good read.
    void noteModuleShown(const QList<int>& sentRegs);
    // One word of the declared device read. Default: the declared setting
    // of that register, or of which it is the EEPROM copy; nothing for any
    // other register.
    void showDeviceWord(int reg, quint16 word) override;
    // Window events beyond the framework's.
    virtual void onActivated() {}
    virtual void onDeactivated() {}

    // Qt events: QueryUnload, KeyDown, Activate/LostFocus.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // --- PageHooks not overridden by pages ---
    void switchStart(bool on) override { setStartEnabled(on); }
    void switchReset(bool on) override { CommBar::enable(resetButton(), on); }
    void switchWriteEeprom(bool on) override { CommBar::enable(writeEepromButton(), on); }
    void showMessage(const QString& text) override { setMessageLabel(text); }
    QString shownMessage() const override { return messageLabel(); }
    void showFirmware(const QString& text) override;
    void enableSettings(bool on) override { EnableControls(on); }
    void checkFirmware(int release) override
    {
        noteFirmwareRelease(release);
        CheckFWVersion(release);
    }
    // The firmware release the page's lists are now set up for.
    void noteFirmwareRelease(int release);
    bool polls() const override { return isPolling(); }
    bool pollingPausedFor(const std::function<void()>& change) override;

    bool readingModule() const override;
    void showModuleWords(const std::function<void()>& show) override;
    // Whether a good read of `readReg` brings the sent register `sentReg`.
    bool brings(int readReg, int sentReg) const;
    // The sent register of a declared word (its EEPROM copy, or itself).
    int sentRegisterOf(int wordReg) const;
    // Activate, inside windowActivated's guard.
    void activate();
    // The page gets the keyboard unless one of its controls has it.
    void takeKeyboard();
    // The keyboard back to the active page after its own control lost it.
    void keepKeyboard();
    void buildControls();
    void gearTimerTick();
    void clipEnded();

    PageRow m_row;
    ModuleLink* m_link = nullptr;
    PageActions* m_actions = nullptr;
    EditQueue* m_edits = nullptr;
    PageValues m_values;
    std::optional<DeviceReadDecl> m_deviceRead;
    bool m_deviceReading = false;
    bool m_activating = false; // inside its activation (and its read)
    QString m_notReadText;     // status field 1 of a device read refused while another page held the line
    SettingsSource m_source;
    // Inside showModuleWords: the sent registers of the words shown.
    std::optional<QSet<int>> m_shownFromModule;
    // Inside a settings file's load: the sent registers of the words shown.
    std::optional<QSet<int>> m_shownFromFile;
    CommBar* m_commBar = nullptr;
    QScrollArea* m_scroller = nullptr;
    QWidget* m_content = nullptr;
    SettingsBinder* m_settings = nullptr;
};

} // namespace kalvix
