// Gaveth: four analog inputs.

#include "analoginpages.h"

#include "analogmap.h"
#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow gavethRow()
{
    PageRow r = older(PageGaveth);
    r.windowTitle = QStringLiteral("Gaveth WINDOW");
    names(r, "StartGaveth", "StopGaveth", "ResetGaveth", "WEEPGaveth", "MessageGaveth", "FirmwGaveth", "Ingranaggi5");
    r.hasControlTimer = true;
    r.startBlocks = {{analog::kSettingsBlock, analog::kSettingsCount}, {analog::kValueBlock, analog::kValueCount}};
    r.pollBlock = {analog::kValueBlock, analog::kValueCount};
    r.commDeviceKind = 5;
    r.firmwareStep = FirmwareStep::Once;
    r.resetRegister = analog::RegStatus;
    r.eepromRegisters = range(40067, 40079) + QList<int>{analog::RegBaudAddrEE};
    r.scan.steps = {ScanStep::ReadSettings, ScanStep::CheckFirmware};
    r.scan.makesCurrent = true;
    r.exitOrder = 8;
    return r;
}

// Baud/address (an address from 1 to 255, a rate the list offers), flags
// (bits 1 to 4 only), four filters (0..6), full scales, start scales (whole
// numbers from -10000 to 10000).
SettingsList gavethSettings()
{
    QList<FileValue> v{baudAddress(QStringLiteral("AddressGaveth"), QStringLiteral("BaudGaveth")),
                       flagBits(el(QStringLiteral("CheckGaveth"), 0), el(QStringLiteral("CheckGaveth"), 1),
                                el(QStringLiteral("CheckGaveth"), 2), QStringLiteral("OptionGaveth2"))};
    for (int i = 0; i < analog::kInputs; ++i)
        v << listIndex(el(QStringLiteral("FilterGaveth"), i));
    for (const auto& indexes : {analog::kFullScaleIndex, analog::kStartScaleIndex})
        for (int i : indexes)
            v << caption(el(QStringLiteral("ValueGaveth"), i), analog::kScaleLimits.min, analog::kScaleLimits.max);
    return named(PageGaveth, 14, v, {place(1, 11, 1), place(12, 14, 1), clear(4, 12), show()});
}

} // namespace kalvix
