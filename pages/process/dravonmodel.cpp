// Dravon: acquisition module.

#include "processpages.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow dravonRow()
{
    PageRow r = older(PageDravon);
    names(r, "StartDAQ", "StopDAQ", "ResetDAQ", "WEEPDAQ", "MessageDAQ", "FirmwDAQ", "Ingranaggi3");
    r.hasControlTimer = true;
    r.startBlocks = {{40002, 12}};
    r.pollBlock = {40002, 12};
    r.commDeviceKind = 3;
    r.firmwareStep = FirmwareStep::Once;
    r.stopResetsLabels = true;
    r.resetRegister = 40013;
    r.eepromRegisters = range(40066, 40072) + QList<int>{40074, 40073};
    r.scan.steps = {ScanStep::ReadSettings, ScanStep::CheckFirmware};
    r.exitOrder = 4;
    return r;
}

// Input type and filter (40002), six scales (40003..40008), flag word
// (40010) before baud/address (40009): swapped back on load.
SettingsList dravonSettings()
{
    QList<FileValue> v{typeFilter(QStringLiteral("InputTypeDAQ"), QStringLiteral("InputFilterDAQ"))};
    for (int i = 0; i <= 5; ++i)
        v << scale(el(QStringLiteral("ValueDAQ"), i));
    v << word(QStringLiteral("FlagWord")) << baudAddress(QStringLiteral("AddressDAQ"), QStringLiteral("BaudDAQ"));
    return named(PageDravon, 9, v, {place(1, 7, 1), place(8, 8, 9), place(9, 9, 8), show()});
}

} // namespace kalvix
