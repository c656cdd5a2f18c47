#pragma once
// One row per model page: everything in which the thirteen pages differ
// that is data rather than code. The framework (ModelPage) reads the row;
// a page only adds its register map, its controls and small hooks.

#include <QList>
#include <QString>

namespace kalvix {

// How a page talks to its module.
enum class PageGeneration {
    Older,  // Tamsel, Korvik, Dravon, Meralt, Gaveth, Hobrel, Wexlin, Lintor, Ulvane:
            // settings actions with a polling and an idle branch, EEPROM copies
    NewerA, // Presko, Brisko: device read at first activation, retries 6/6,
            // writes through WriteRegister, settings off while polling
    NewerB, // Pemmet, Pemmet2: device read at every activation while
            // RtdFlagsRead is false, 500 ms polling, Delay before each write
};

// What Start does about the firmware rules once the model check passed.
enum class FirmwareStep {
    None,         // Lintor, Wexlin, Pemmet, Pemmet2
    Once,         // CheckFWVersion while FirmwareChecked is false (Tamsel, Dravon, Gaveth)
    EveryStart,   // CheckFWVersion at every Start (Korvik, Meralt, Ulvane, Presko)
    PageCheck,    // the page's own version check instead (Hobrel: pageVersionCheck)
};

// Write EEPROM while the page polls.
enum class EepromWhilePolling {
    PauseTimers, // stop both timers, write, start them again (older pages)
    KeepPolling, // timers keep running, writes paced by pauses (Ulvane)
    IdlePath,    // nothing special: the button is off while polling and the
                 // idle path runs (Lintor, Wexlin, Presko, Brisko, Pemmet, Pemmet2)
};

struct PolledBlock {
    int start = 0; // first register, 40002
    int count = 0; // registers, 1..12
};

struct PageRow {
    // --- identity ---
    int pageNumber = 0;       // NrFinestra
    QString modelName;        // "Tamsel": messages, settings-file header
    QString formName;         // objectName of the page window: "Tamsel", "frmUlvane"
    QString windowTitle;      // "Tamsel  WINDOW"
    QList<int> modelCodes;    // high byte of 40001 that the page accepts
    PageGeneration generation = PageGeneration::Older;

    // --- names of the framework's controls (empty: the page has none) ---
    QString startName, stopName, resetName, weepName;
    QString messageName, firmwareName, gearName;
    bool hasScroller = false;      // Scroller1 holds all the page's controls
    bool hasControlTimer = false;  // TimerControllo (never enabled)
    bool hasGearTimer = true;      // TimerIngranaggi (never enabled)

    // --- Start ---
    QList<PolledBlock> startBlocks; // read and shown at Start, in order (empty: none)
    PolledBlock pollBlock;          // polled afterwards
    int commDeviceKind = 0;         // 0: StartComm's family is left unchanged
    FirmwareStep firmwareStep = FirmwareStep::None;
    int firmwareRegister = 0;       // release read from this register at Start (Brisko 40010)
    bool firmwarePlainDigits = false; // Tamsel: "Firmware rel: 3", others "Firmware rel:  3"
    // Start writes "Firmware rel: " + release into the firmware label. Not
    // on the Presko page, whose release is not in 40001: its CheckFWVersion
    // reads 40023 and shows it there itself.
    bool startShowsRelease = true;
    bool startReadsSettings = false;  // the device read (ReadEEPromFlags) runs inside Start
    bool controlsOffWhilePolling = false; // EnableControls(false) at Start, (true) at Stop
    bool startClearsMessage = true;       // message label emptied at the end of Start
    QString connectionPrefix;       // status field 2 at Start: prefix + "COM1,9600,n,8,1  Module Address:1"
    int readIntervalMs = 50;        // TimerLetturaSeriale
    int displayIntervalMs = 200;    // TimerGestioneLetture

    // --- Stop ---
    bool stopResetsLabels = false;  // message "" and firmware "Firmware rel: " (Dravon, Ulvane)

    // --- DeselectStart / ReselectStart (by NrFinestra) ---
    bool deselectStart = true;
    bool reselectStart = true;

    // --- window events ---
    bool escSetsEscPressed = true;  // KeyDown Esc: EscPressed := 1
    bool hasDeactivate = true;      // Deactivate closes the idle page's port

    // --- Module Reset ---
    int resetRegister = 0;          // 0: no reset button or one without an action
    bool resetWhilePolling = true;  // false: the button is off while polling

    // --- Write EEPROM ---
    QList<int> eepromRegisters;     // written in this order; values: ModelPage::eepromValue
    QList<int> eepromDelaysMs;      // Delay (blocking) before write i; empty: none
    QList<int> eepromPausesMs;      // Pause (window messages run) before write i; empty: none
    EepromWhilePolling eepromWhilePolling = EepromWhilePolling::PauseTimers;
    QString eepromDoneText;         // success message; empty: none
    bool eepromDoneExclamation = false;

    // --- port set-up ---
    int retries() const { return generation == PageGeneration::NewerA ? 6 : 3; }
    bool acceptsModelCode(int code) const { return modelCodes.contains(code); }
    QString wrongModelText() const
    {
        return QStringLiteral("ERROR! Module is not ") + modelName
               + QStringLiteral(" or communication failed");
    }
};

// The row of a page number 0..12; nullptr for any other number.
const PageRow* pageRow(int pageNumber);

// Entry limits of the settings that every page enters through ChangeValue.
struct EntryLimits {
    int min = 0;
    int max = 0;
};
inline constexpr EntryLimits kAddressLimits{1, 255};
inline constexpr EntryLimits kFilterLimits{1, 254};        // Tamsel, Ulvane input filter
inline constexpr EntryLimits kKorvikSafeTimeLimits{5, 250};
inline constexpr EntryLimits kMeraltSafeTimeLimits{10, 250};
inline constexpr EntryLimits kBriskoTimeoutLimits{10, 250};
inline constexpr EntryLimits kPreskoSafetyTimeLimits{0, 65535};
inline constexpr EntryLimits kCounterPresetLimits{0, 65535};

} // namespace kalvix
