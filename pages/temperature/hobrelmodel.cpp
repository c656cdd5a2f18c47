// Hobrel: thermocouples; its own version check; settings off while polling.

#include "temperaturepages.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow hobrelRow()
{
    PageRow r = older(PageHobrel);
    names(r, "StartHobrel", "StopHobrel", "buttResetHobrel", "buttWEEPHobrel", "MessageHobrel", "FirmwHobrel", "Ingranaggi6");
    r.startBlocks = {{40002, 10}};
    r.pollBlock = {40012, 5};
    r.commDeviceKind = 6;
    r.firmwareStep = FirmwareStep::PageCheck;
    r.controlsOffWhilePolling = true;
    r.resetRegister = 40012;
    r.resetWhilePolling = false;
    r.eepromRegisters = range(40067, 40075) + QList<int>{40066};
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.scan.steps = {ScanStep::ReadInputType};
    r.exitOrder = 6;
    return r;
}

// Baud/address, flags, four input types, four filters.
SettingsList hobrelSettings()
{
    QList<FileValue> v{baudAddress(QStringLiteral("labAddressHobrel"), QStringLiteral("cbBaudHobrel")),
                       flagBits(el(QStringLiteral("CheckHobrel"), 0), el(QStringLiteral("CheckHobrel"), 1),
                                el(QStringLiteral("CheckHobrel"), 2), QStringLiteral("OptionOdd"))};
    for (int i = 0; i <= 3; ++i)
        v << listIndex(el(QStringLiteral("cbInputTypeHobrel"), i));
    for (int i = 0; i <= 3; ++i)
        v << listIndex(el(QStringLiteral("cbFilterHobrel"), i));
    return named(PageHobrel, 10, v, {place(1, 10, 1), show()});
}

} // namespace kalvix
