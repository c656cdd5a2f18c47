// Wexlin: thermocouples of the other device family; no baud/address register.

#include "temperaturepages.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow wexlinRow()
{
    PageRow r = older(PageWexlin);
    names(r, "StartHobrel", "StopHobrel", "ResetHobrel", "WEEPHobrel", "MessageHobrel", "FirmwHobrel", "Ingranaggi6");
    r.startBlocks = {{40002, 10}};
    r.pollBlock = {40012, 5};
    r.commDeviceKind = 6;
    r.controlsOffWhilePolling = true;
    r.resetRegister = 40012;
    r.resetWhilePolling = false;
    r.eepromRegisters = range(40067, 40075);
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.scan.steps = {ScanStep::ReadInputType};
    r.exitOrder = 7;
    return r;
}

// 32-bit flag word, four input types, four filters.
SettingsList wexlinSettings()
{
    QList<FileValue> v{pageFlags(-2147483648.0, 4294967295.0)};
    for (int i = 0; i <= 3; ++i)
        v << listIndex(el(QStringLiteral("InputTypeHobrel"), i));
    for (int i = 0; i <= 3; ++i)
        v << listIndex(el(QStringLiteral("FilterHobrel"), i));
    return named(PageWexlin, 9, v, {place(1, 9, 1), show()});
}

} // namespace kalvix
