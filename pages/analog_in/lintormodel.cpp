// Lintor: analog inputs of the other device family.

#include "analoginpages.h"

#include "analogmap.h"
#include "lintor.h"
#include "settingfields.h"
#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow lintorRow()
{
    PageRow r = baseRow(PageLintor);
    r.windowTitle = QStringLiteral("Lintor WINDOW");
    names(r, "StartLintor", "StopLintor", "ResetLintor", "WEEPLintor", "MessageLintor", "FirmwLintor", "Ingranaggi7");
    r.hasControlTimer = true;
    r.startBlocks = {{analog::kSettingsBlock, analog::kSettingsCount}, {analog::kValueBlock, analog::kValueCount}};
    r.pollBlock = {analog::kValueBlock, analog::kValueCount};
    r.commDeviceKind = 6;
    r.controlsOffWhilePolling = true;
    r.resetRegister = analog::RegStatus;
    r.resetWhilePolling = false;
    r.eepromRegisters = eepromCopiesOf(lintor::settingWords());
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.scan.steps = {ScanStep::ReadSettings};
    r.exitOrder = 9;
    // The scan's hand-over reads the settings, and so does Start (its read, or
    // the display of the first block).
    r.settingsReadBy = {SettingsReadWay::CheckConnection, SettingsReadWay::Start};
    return r;
}

// "0" (40002, which the page does not show), the flag word, four filters,
// full scales, start scales, as declared; shown in two steps.
SettingsList lintorSettings()
{
    return named(PageLintor, analog::kFileValues, fileValuesOf(lintor::settingWords()),
                 {place(1, 11, 1), show(1), place(12, 14, 1), clear(4, 12), show(2)});
}

} // namespace kalvix
