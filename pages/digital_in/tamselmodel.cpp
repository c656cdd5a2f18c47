// Tamsel: five digital inputs with counters.

#include "digitalinputpages.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow tamselRow()
{
    PageRow r = older(PageTamsel);
    names(r, "StartDIN", "StopDIN", "ResetDIN", "WEEPDIN", "MessageDIN", "FirmwDIN", "Ingranaggi1");
    r.hasControlTimer = true;
    r.startBlocks = {{40002, 9}};
    r.pollBlock = {40002, 9};
    r.commDeviceKind = 1;
    r.firmwareStep = FirmwareStep::Once;
    r.firmwarePlainDigits = true;
    r.resetRegister = 40011;
    r.eepromRegisters = {40072, 40073, 40074};
    r.scan.steps = {ScanStep::CheckFirmware, ScanStep::ReadSettings};
    r.exitOrder = 1;
    return r;
}

// Filter (40008), the page's own flag word (40009), baud/address (40010).
SettingsList tamselSettings()
{
    return named(PageTamsel, 3,
                 {caption(QStringLiteral("FilterDIN"), 1, 254), word(QStringLiteral("FlagWord"), 0, 65535),
                  baudAddress(QStringLiteral("AddressDIN"), QStringLiteral("BaudDIN"))},
                 {clear(1, 6), place(1, 3, 7), show()});
}

} // namespace kalvix
