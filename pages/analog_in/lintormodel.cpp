// Lintor: analog inputs of the other device family.

#include "analoginpages.h"

#include "analogmap.h"
#include "settingfields.h"
#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow lintorRow()
{
    PageRow r = older(PageLintor);
    r.windowTitle = QStringLiteral("Lintor WINDOW");
    names(r, "StartLintor", "StopLintor", "ResetLintor", "WEEPLintor", "MessageLintor", "FirmwLintor", "Ingranaggi7");
    r.hasControlTimer = true;
    r.startBlocks = {{analog::kSettingsBlock, analog::kSettingsCount}, {analog::kValueBlock, analog::kValueCount}};
    r.pollBlock = {analog::kValueBlock, analog::kValueCount};
    r.commDeviceKind = 6;
    r.controlsOffWhilePolling = true;
    r.resetRegister = analog::RegStatus;
    r.resetWhilePolling = false;
    r.eepromRegisters = range(40067, 40079);
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.scan.steps = {ScanStep::ReadSettings};
    r.exitOrder = 9;
    return r;
}

// "0", the flag word (bits 1, 8..14 only), four filters (0..6), full scales,
// start scales (whole numbers from -10000 to 10000); shown in two steps.
SettingsList lintorSettings()
{
    QList<FileValue> v{zero(), word(wordKey(analog::RegFlags))};
    for (int i = 0; i < analog::kInputs; ++i)
        v << listIndex(el(QStringLiteral("FilterLintor"), i));
    for (const auto& indexes : {analog::kFullScaleIndex, analog::kStartScaleIndex})
        for (int i : indexes)
            v << caption(el(QStringLiteral("ValueLintor"), i), analog::kScaleLimits.min, analog::kScaleLimits.max);
    return named(PageLintor, 14, v, {place(1, 11, 1), show(1), place(12, 14, 1), clear(4, 12), show(2)});
}

} // namespace kalvix
