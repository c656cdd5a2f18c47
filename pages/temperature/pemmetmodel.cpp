// Pemmet (also Yarvel, model code 9, with three channels): RTD inputs,
// newer pattern B. The page (frmpemmet.h) fills its sensor lists anew for
// the next module's firmware after a scan and takes its channel count from
// the model code the scan found.

#include "temperaturepages.h"

#include "pemmetwords.h"
#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow pemmetRow()
{
    PageRow r = baseRow(PagePemmet);
    r.formName = QStringLiteral("frmPemmet");
    r.windowTitle = QStringLiteral("Pemmet WINDOW");
    r.modelCodes << 9; // Yarvel
    r.generation = PageGeneration::NewerB;
    names(r, "StartPemmet", "StopPemmet2", "ResetGaveth", "WEEPGaveth", "labMessage", "labFWVers", "Ingranaggi5");
    r.hasScroller = true;
    r.pollBlock = {40002, 5};
    r.startReadsSettings = true;
    r.startLocksActions = true;
    r.controlsOffWhilePolling = true;
    r.readIntervalMs = 500;
    r.displayWaitsForOwnBlock = true;
    r.resetRegister = 0;          // the reset button has no action
    r.resetWhilePolling = false;
    r.stopEnablesReset = false;   // only Write EEPROM enables it again
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.eepromDoneText.clear();     // no success message
    // The configuration registers themselves (no EEPROM copies): SYS_CONF,
    // per channel CFG_RTD and the range word, COM_CONF1 last, each after
    // 200 ms. The page leaves out the channel a Yarvel lacks.
    r.eepromCopies = false;
    r.eepromRegisters = {40040, 40062, 40063, 40078, 40079, 40094, 40095, 40110, 40111, 40035};
    r.eepromDelaysMs = QList<int>(r.eepromRegisters.size(), 200);
    // Start reads only the identity; the idle page reads every setting when activated.
    r.settingsReadBy = {SettingsReadWay::ActivateAgain};
    r.scan.steps = {ScanStep::ReadSettings};
    r.scan.onlyWhileRtdUnread = true;
    r.scan.notices = {{9, QStringLiteral("Yarvel, only 3 channels available")}};
    r.unloadClearsRtdFlagsRead = true;
    r.exitOrder = 12;
    r.mainWindowHeightTwips = 11000;
    return r;
}

// The page's declared words in their places (six values), read to the end
// of the file (up to 20 values).
SettingsList pemmetSettings()
{
    return pageBuiltToEnd(PagePemmet, static_cast<int>(fileRegistersOf(pemmet::settingWords()).size()), {show()});
}

} // namespace kalvix
