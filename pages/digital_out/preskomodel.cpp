// Presko: ten digital outputs with diagnostics; the module takes its
// configuration registers as they are written; no reset button.

#include "digitaloutpages.h"

#include "preskowords.h"
#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow preskoRow()
{
    PageRow r = baseRow(PagePresko);
    r.formName = QStringLiteral("frmPresko");
    r.windowTitle = QStringLiteral("Presko");
    r.generation = PageGeneration::NewerA;
    r.retries.idle = {6, 6}; // Start, its settings read and the polling: 3
    names(r, "buttStartDOUT", "buttStopDOUT", "", "buttWEEPDOUT", "MessageDOUT", "labFW", "Ingranaggi2");
    r.hasScroller = true;
    r.startBlocks = {{presko::kBlockStart, presko::kBlockCount}};
    r.pollBlock = {presko::kBlockStart, presko::kBlockCount};
    r.commDeviceKind = 2;
    r.firmwareStep = FirmwareStep::EveryStart;
    r.startShowsRelease = false;
    r.startReadsSettings = true; // while FlagsRead is clear (FrmPresko::readStartSettings)
    r.controlsOffWhilePolling = true;
    r.displayWaitsForOwnBlock = true;
    r.connectionPrefix = QStringLiteral("Connected to Presko , ");
    r.escSetsEscPressed = false;
    // Write: the registers themselves, 200 ms apart; the address and parity
    // (40010) last, 400 ms after SYS_CONF2.
    r.eepromCopies = false;
    r.eepromRegisters = {presko::RegComConf2, presko::RegSafetyTime, presko::RegSysConf, presko::RegSysConf2,
                         presko::RegComConf1};
    r.eepromDelaysMs = {200, 200, 200, 200, 400};
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.eepromDoneText = newerDoneText();
    r.eepromDoneExclamation = true;
    r.eepromRefusedText = QStringLiteral("Nothing written: the value for %1 is not valid: %2");
    // Its activation reads the settings again after a deactivation; Start
    // only while FlagsRead is clear, which a read that failed midway sets.
    r.settingsReadBy = {SettingsReadWay::ActivateAgain, SettingsReadWay::Start};
    // The scan's module is read while the page is hidden; CheckFWVersion
    // reads the page's own release (40023), whatever it is given.
    r.scan.steps = {ScanStep::CheckFirmware, ScanStep::ReadSettings};
    r.scan.readBeforeShowing = true;
    r.unloadClearsRtdFlagsRead = true;
    r.exitOrder = 11;
    r.mainWindowHeightTwips = 11200;
    return r;
}

// The page's own five values (FrmPresko::collectFileData, checkFileData),
// read to the end of the file (up to 20 values).
SettingsList preskoSettings()
{
    return pageBuiltToEnd(PagePresko, static_cast<int>(fileRegistersOf(presko::settingWords()).size()), {show()});
}

} // namespace kalvix
