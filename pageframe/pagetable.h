#pragma once
// One row per model page: everything in which the thirteen pages differ
// that is data rather than code. The framework (ModelPage), the device scan
// and the main window read the row; a page only adds its register map, its
// controls and small hooks.
//
// How a page registers itself. Everything that is one model's lives in its
// family folder pages/<family>/:
//   <model>model.cpp   the model's PageRow (built with the pagerows helpers
//                      below) and its settings-file list (filelist helpers,
//                      core/settingsfile.h), as two functions such as
//                      korvikRow() and korvikSettings();
//   <model>.cpp/.h     the page class, once the page is built: a ModelPage
//                      constructed from that row, with its own controls and
//                      the hooks of modelpage.h it needs;
//   <family>pages.h    declares those two functions;
//   <family>pages.cpp  one line per model in register<Family>Pages():
//                        registerPageModel(korvikRow(), korvikSettings(),
//                                          modelPageCreator<Korvik>());
//                      (modelPageCreator: pagefactory.h; the creator is
//                      left out while the page is not built);
//   CMakeLists.txt     the new files in the family's library.
// app/main.cpp calls every family's register function once at start-up; a
// test calls the one it needs (or test::registerAllPageModels()). The page
// number, model name, model code and family come from the page table in
// core/state.cpp; the scan's model-code table (core/devicescan.cpp) and the
// navigation entries (the labels in shell/navigationbar.cpp, the menu items
// in shell/mainmenus.cpp, the Lab<Model>_Click routines in
// shell/mdipagechoice.cpp) name the page by number. A new
// family folder also needs its add_subdirectory (top CMakeLists.txt), its
// library in app/CMakeLists.txt and its call in app/main.cpp.

#include "lineretries.h"
#include "pageapi.h"
#include "pagefactory.h"
#include "settingsfile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace kalvix {

// The main window's height (normal window state) with the home and PC-setup
// pages, and with a model page whose row gives no other.
inline constexpr int kHomeHeightTwips = 8580;

// How a page talks to its module.
enum class PageGeneration {
    Older,  // the older modules:
            // settings actions with a polling and an idle branch, EEPROM copies
    NewerA, // device read at first activation (Start off while it reads),
            // 6/6 retries when idle, settings off while polling
    NewerB, // device read at every activation while
            // RtdFlagsRead is false, 500 ms polling, Delay before each write
};

// What Start does about the firmware rules once the model check passed.
enum class FirmwareStep {
    None,
    Once,       // CheckFWVersion while FirmwareChecked is false
    EveryStart, // CheckFWVersion at every Start
    PageCheck,  // the page's own version check instead (pageVersionCheck)
};

// Write EEPROM while the page polls.
enum class EepromWhilePolling {
    PauseTimers, // stop both timers, write, start them again (older pages)
    KeepPolling, // timers keep running, writes paced by pauses
    IdlePath,    // nothing special: the button is off while polling and the
                 // idle path runs
};

struct PolledBlock {
    int start = 0; // first register, 40002
    int count = 0; // registers, 1..12
    bool operator==(const PolledBlock&) const = default;
};

// A settings word Start reads again from its EEPROM copy once a start block
// is shown (address and baud rate as the module takes them at its next
// reset). The word is shown through the page's showDeviceWord, so only
// when it was read, and inside the block's display: the declared setting
// then counts as the module's.
struct CopyReadAfterBlock {
    int reg = 0;        // the EEPROM copy; 0: none
    int afterBlock = 0; // index into startBlocks
    // Read only after a block that came in; false: after a failed one too.
    bool onlyAfterGoodBlock = false;
    bool operator==(const CopyReadAfterBlock&) const = default;
};

// What the page does when the device scan hands its module over
// (ModelPageApi::openedByScan, run by openForScan in scanhandover.h).
enum class ScanStep {
    CheckFirmware, // CheckFWVersion(release)
    ReadSettings,  // ReadEEPromFlags
    ReadInputType, // ReadInputType
};
struct ScanOpening {
    QList<ScanStep> steps; // in this order
    // Status field 1 before the page is chosen, by model code (a page that
    // serves a smaller variant says so).
    QMap<int, QString> notices;
    // The steps run on the loaded page before it is shown; then the page is
    // marked read (PageActivated), shown and chosen.
    bool readBeforeShowing = false;
    // NrFinestra set to the page once it was chosen.
    bool makesCurrent = false;
    // The steps run only while RtdFlagsRead is false and set it (a page
    // whose own activation may have read the module already).
    bool onlyWhileRtdUnread = false;
    bool operator==(const ScanOpening&) const = default;
};

// A way the technician has a page read every setting of its module that
// Write EEPROM sends (named when Write EEPROM refuses what the page shows).
enum class SettingsReadWay {
    CheckConnection, // Options > Check Connection: the scan hands the module over and reads them
    Start,           // Start reads them
    ActivateAgain,   // the idle page reads them when it is activated again
};

struct PageRow {
    // --- identity ---
    int pageNumber = 0;    // NrFinestra
    QString modelName;     // messages, settings-file header
    QString formName;      // objectName of the page window
    QString windowTitle;   // "<model>  WINDOW"
    QList<int> modelCodes; // high byte of 40001 that the page accepts
    PageGeneration generation = PageGeneration::Older;

    // --- names of the framework's controls (empty: the page has none) ---
    QString startName, stopName, resetName, writeEepromName;
    QString messageName, firmwareName, gearName;
    bool hasScroller = false;     // Scroller1 holds all the page's controls
    bool hasControlTimer = false; // TimerControllo (never enabled)
    bool hasGearTimer = true;     // TimerIngranaggi (never enabled)

    // --- Start ---
    QList<PolledBlock> startBlocks;        // read and shown at Start, in order (empty: none)
    CopyReadAfterBlock copyReadAfterBlock; // read after that start block is shown
    PolledBlock pollBlock;                 // polled afterwards
    int commDeviceKind = 0;                // 0: StartComm's family is left unchanged
    FirmwareStep firmwareStep = FirmwareStep::None;
    int firmwareRegister = 0;         // release read from this register at Start (0: none)
    bool firmwarePlainDigits = false; // "Firmware rel: 3" instead of "Firmware rel:  3"
    // Start writes "Firmware rel: " + release into the firmware label. Off
    // for a page whose release is not in 40001 (its CheckFWVersion reads
    // and shows the release itself).
    bool startShowsRelease = true;
    bool startReadsSettings = false;      // the device read (ReadEEPromFlags) runs inside Start
    bool controlsOffWhilePolling = false; // EnableControls(false) at Start, (true) at Stop
    bool startClearsMessage = true;       // message label emptied at the end of Start
    // Write EEPROM and Module Reset off before anything else Start does; a
    // Start that fails gives Write EEPROM back, a refused one gives neither.
    bool startLocksActions = false;
    QString connectionPrefix;    // status field 2 at Start: prefix + "COM1,9600,n,8,1  Module Address:1"
    int readIntervalMs = 50;     // TimerLetturaSeriale
    int displayIntervalMs = 200; // TimerGestioneLetture
    // The display shows nothing until a block this Start read has come in:
    // before it, the buffer holds what another page (or an earlier round)
    // left there.
    bool displayWaitsForOwnBlock = false;

    // --- Stop ---
    bool stopResetsLabels = false; // message "" and firmware "Firmware rel: "

    // --- DeselectStart / ReselectStart (by NrFinestra) ---
    bool deselectStart = true;
    bool reselectStart = true;

    // --- window events ---
    bool escSetsEscPressed = true; // KeyDown Esc: EscPressed := 1
    bool hasDeactivate = true;     // Deactivate closes the idle page's port

    // --- Module Reset ---
    int resetRegister = 0;         // 0: no reset button or one without an action
    bool resetWhilePolling = true; // false: the button is off while polling
    bool stopEnablesReset = true;  // false: after Stop the button stays as polling left it

    // --- Write EEPROM ---
    QList<int> eepromRegisters; // written in this order; values: ModelPage::eepromWord
    // They are the EEPROM copies of the settings (a setting's register + 64,
    // or as its declaration says); false: the settings' registers themselves.
    bool eepromCopies = true;
    QList<int> eepromDelaysMs; // Delay (blocking) before write i; empty: none
    QList<int> eepromPausesMs; // Pause (window messages run) before write i; empty: none
    EepromWhilePolling eepromWhilePolling = EepromWhilePolling::PauseTimers;
    QString eepromDoneText; // success message; empty: none
    // A value the page cannot send: %1 its register, %2 why; empty:
    // "EEProm not updated! The value for %1 is not valid: %2".
    QString eepromRefusedText;
    bool eepromDoneExclamation = false;
    // How the page reads all of its module's settings again; empty: Check
    // Connection where the scan's hand-over reads them (settingsReadAdvice).
    QList<SettingsReadWay> settingsReadBy;

    // --- device scan ---
    ScanOpening scan;

    // --- polling ---
    BlockExtraReads blockExtraReads; // single reads after each polled block

    // --- unload ---
    bool unloadClearsRtdFlagsRead = false; // RtdFlagsRead := false when the page unloads
    int exitOrder = 0;                     // pages close in rising order at exit

    // --- main window ---
    int mainWindowHeightTwips = kHomeHeightTwips; // height of the main window (normal state) with this page
    bool movesGears = true;                       // MuoviIngranaggi shows GearFrame on this page

    bool operator==(const PageRow&) const = default;

    // --- port set-up ---
    LineRetries retries;
    bool acceptsModelCode(int code) const { return modelCodes.contains(code); }
    QString wrongModelText() const
    {
        return QStringLiteral("ERROR! Module is not ") + modelName + QStringLiteral(" or communication failed");
    }
};

// Registers the row of row.pageNumber (a model page of the page table).
// Registering the same row again changes nothing; a different row for a
// number that has one is refused (with a warning).
Registration registerPageRow(const PageRow& row);
// The registered row of a page number; nullptr when none is.
const PageRow* pageRow(int pageNumber);
void clearPageRows(); // tests

// One model's registration: its row, its settings-file list (none: the
// page has no file) and its page creator (none: the page is not built yet).
// The list and the creator are registered only when the row is.
Registration registerPageModel(const PageRow& row, const std::optional<SettingsList>& settings = std::nullopt,
                               const PageCreator& creator = {});
// Rows, settings lists and page creators all gone (tests).
void clearPageModels();

// The ways `row`'s page reads all of its module's settings (its own, or
// the scan's where it reads them), and a settings file where the page has
// one, as the technician is told them: "Read the module's settings first:
// press Start, which reads them, or load a settings file." Empty when the
// page has none.
QString settingsReadAdvice(const PageRow& row, bool fileGives = true);

// Helpers for the page folders' rows.
namespace pagerows {
// "EEProm updated! Please reset module to apply changes." (older pages)
QString olderDoneText();
// "EEProm updated! Now you have to restart the module " (newer pages)
QString newerDoneText();
// The row every page starts from: number, model name and model code from
// the page table (state.h), the window named after the model, title
// "<model>  WINDOW", the older generation and its success message. A newer
// page changes its generation, texts and the rest in its own row.
PageRow baseRow(int number);
// The names of the framework's controls.
void names(PageRow& r, const char* start, const char* stop, const char* reset, const char* writeEeprom,
           const char* message, const char* firmware, const char* gear);
// first, first + 1, ..., last
QList<int> range(int first, int last);
} // namespace pagerows

} // namespace kalvix
