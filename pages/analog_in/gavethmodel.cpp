// Gaveth: four analog inputs.

#include "analoginpages.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow gavethRow()
{
    PageRow r = older(PageGaveth);
    names(r, "StartGaveth", "StopGaveth", "ResetGaveth", "WEEPGaveth", "MessageGaveth", "FirmwGaveth", "Ingranaggi5");
    r.hasControlTimer = true;
    r.startBlocks = {{40002, 11}, {40013, 12}};
    r.pollBlock = {40013, 12};
    r.commDeviceKind = 5;
    r.firmwareStep = FirmwareStep::Once;
    r.resetRegister = 40016;
    r.eepromRegisters = range(40067, 40079) + QList<int>{40066};
    r.scan.steps = {ScanStep::ReadSettings, ScanStep::CheckFirmware};
    r.scan.makesCurrent = true;
    r.exitOrder = 8;
    return r;
}

// Baud/address, flags, four filters, full scales, start scales.
SettingsList gavethSettings()
{
    QList<FileValue> v{baudAddress(QStringLiteral("AddressGaveth"), QStringLiteral("BaudGaveth")),
                       flagBits(el(QStringLiteral("CheckGaveth"), 0), el(QStringLiteral("CheckGaveth"), 1),
                                el(QStringLiteral("CheckGaveth"), 2), QStringLiteral("OptionGaveth2"))};
    for (int i = 0; i <= 3; ++i)
        v << listIndex(el(QStringLiteral("FilterGaveth"), i));
    for (int i : {1, 7, 11, 15, 0, 6, 10, 14})
        v << scale(el(QStringLiteral("ValueGaveth"), i));
    return named(PageGaveth, 14, v, {place(1, 11, 1), place(12, 14, 1), clear(4, 12), show()});
}

} // namespace kalvix
