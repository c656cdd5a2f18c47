// Lintor: analog inputs of the other device family.

#include "analoginpages.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow lintorRow()
{
    PageRow r = older(PageLintor);
    names(r, "StartLintor", "StopLintor", "ResetLintor", "WEEPLintor", "MessageLintor", "FirmwLintor", "Ingranaggi7");
    r.hasControlTimer = true;
    r.startBlocks = {{40002, 11}, {40013, 12}};
    r.pollBlock = {40013, 12};
    r.commDeviceKind = 6;
    r.controlsOffWhilePolling = true;
    r.resetRegister = 40016;
    r.resetWhilePolling = false;
    r.eepromRegisters = range(40067, 40079);
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.scan.steps = {ScanStep::ReadSettings};
    r.exitOrder = 9;
    return r;
}

// "0", flag word, four filters, full scales, start scales; shown in two steps.
SettingsList lintorSettings()
{
    QList<FileValue> v{zero(), pageFlags(-32768, 65535)};
    for (int i = 0; i <= 3; ++i)
        v << listIndex(el(QStringLiteral("FilterLintor"), i));
    for (int i : {1, 7, 11, 15, 0, 6, 10, 14})
        v << scale(el(QStringLiteral("ValueLintor"), i));
    return named(PageLintor, 14, v, {place(1, 11, 1), show(1), place(12, 14, 1), clear(4, 12), show(2)});
}

} // namespace kalvix
