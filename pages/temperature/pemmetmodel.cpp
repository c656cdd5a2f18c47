// Pemmet (also Yarvel, model code 9, with three channels): RTD inputs,
// newer pattern B. Its page, once built, overrides scanStarting (its lists
// are filled anew for the next module's firmware) and openedByScan (four
// channels for model code 8, three for 9, before the framework's hand-over).

#include "temperaturepages.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow pemmetRow()
{
    PageRow r = older(PagePemmet);
    r.formName = QStringLiteral("frmPemmet");
    r.modelCodes << 9; // Yarvel
    r.generation = PageGeneration::NewerB;
    names(r, "StartPemmet", "StopPemmet2", "ResetGaveth", "WEEPGaveth", "labMessage", "labFWVers", "Ingranaggi5");
    r.hasScroller = true;
    r.pollBlock = {40002, 5};
    r.startReadsSettings = true;
    r.controlsOffWhilePolling = true;
    r.readIntervalMs = 500;
    r.resetRegister = 0;          // the reset button has no action
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.eepromDoneText.clear();     // no success message
    // eepromRegisters: the page's working registers, set by the page;
    // eepromDelaysMs: 200 before each.
    r.scan.steps = {ScanStep::ReadSettings};
    r.scan.onlyWhileRtdUnread = true;
    r.scan.notices = {{9, QStringLiteral("Yarvel, only 3 channels available")}};
    r.unloadClearsRtdFlagsRead = true;
    r.exitOrder = 12;
    r.mainWindowHeightTwips = 11000;
    return r;
}

// The page's own list.
SettingsList pemmetSettings() { return pageBuilt(PagePemmet, 0, {show()}); }

} // namespace kalvix
