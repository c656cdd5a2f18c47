// Tamsel: five digital inputs with counters.

#include "digitalinputpages.h"

#include "state.h"
#include "tamselmap.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow tamselRow()
{
    PageRow r = baseRow(PageTamsel);
    names(r, "StartDIN", "StopDIN", "ResetDIN", "WEEPDIN", "MessageDIN", "FirmwDIN", "Ingranaggi1");
    r.hasControlTimer = true;
    r.startBlocks = {{tamsel::RegStatus, tamsel::kBlockCount}};
    r.pollBlock = {tamsel::RegStatus, tamsel::kBlockCount};
    r.commDeviceKind = 1;
    r.firmwareStep = FirmwareStep::Once;
    r.firmwarePlainDigits = true;
    r.resetRegister = tamsel::RegReset;
    r.eepromRegisters = eepromCopiesOf(tamsel::settingWords());
    r.scan.steps = {ScanStep::CheckFirmware, ScanStep::ReadSettings};
    r.exitOrder = 1;
    // The scan's hand-over reads the settings, and so does Start (its read, or
    // the display of the first block).
    r.settingsReadBy = {SettingsReadWay::CheckConnection, SettingsReadWay::Start};
    return r;
}

// Filter (40008), flag word (40009), baud/address (40010), as declared;
// loaded into the block's elements 7..9 and shown by ManageDIN.
SettingsList tamselSettings()
{
    return named(PageTamsel, 3, fileValuesOf(tamsel::settingWords()), {clear(1, 6), place(1, 3, 7), show()});
}

} // namespace kalvix
