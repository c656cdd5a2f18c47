// Gaveth: four analog inputs.

#include "analoginpages.h"

#include "analogmap.h"
#include "gaveth.h"
#include "settingfields.h"
#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow gavethRow()
{
    PageRow r = baseRow(PageGaveth);
    r.windowTitle = QStringLiteral("Gaveth WINDOW");
    names(r, "StartGaveth", "StopGaveth", "ResetGaveth", "WEEPGaveth", "MessageGaveth", "FirmwGaveth", "Ingranaggi5");
    r.hasControlTimer = true;
    r.startBlocks = {{analog::kSettingsBlock, analog::kSettingsCount}, {analog::kValueBlock, analog::kValueCount}};
    r.pollBlock = {analog::kValueBlock, analog::kValueCount};
    r.copyReadAfterBlock = {analog::RegBaudAddrEE, 0, true};
    r.commDeviceKind = 5;
    r.firmwareStep = FirmwareStep::Once;
    r.resetRegister = analog::RegStatus;
    // The flag word and the inputs' words, then the baud/address word
    // (declared first) last.
    r.eepromRegisters = eepromCopiesOf(gaveth::settingWords());
    r.eepromRegisters.move(0, r.eepromRegisters.size() - 1);
    r.scan.steps = {ScanStep::ReadSettings, ScanStep::CheckFirmware};
    r.scan.makesCurrent = true;
    r.exitOrder = 8;
    // The scan's hand-over reads the settings, and so does Start (its read, or
    // the display of the first block).
    r.settingsReadBy = {SettingsReadWay::CheckConnection, SettingsReadWay::Start};
    return r;
}

// Baud/address, flags, four filters, full scales, start scales, as
// declared; loaded as two blocks (40002.., then 40013.. with the status and
// input values cleared).
SettingsList gavethSettings()
{
    return named(PageGaveth, analog::kFileValues, fileValuesOf(gaveth::settingWords()),
                 {place(1, 11, 1), place(12, 14, 1), clear(4, 12), show()});
}

} // namespace kalvix
