// Wexlin: thermocouples of the other device family; no baud/address register.

#include "temperaturepages.h"

#include "settingfields.h"
#include "state.h"
#include "wexlin.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow wexlinRow()
{
    PageRow r = baseRow(PageWexlin);
    // The Hobrel page's control names on this page's own controls.
    names(r, "StartHobrel", "StopHobrel", "ResetHobrel", "WEEPHobrel", "MessageHobrel", "FirmwHobrel", "Ingranaggi6");
    r.windowTitle = QStringLiteral("Wexlin WINDOW");
    // "Firmware rel: 3": the release straight after the colon and blank.
    r.firmwarePlainDigits = true;
    r.startBlocks = {{wexlin::kSettingsBlock, wexlin::kSettingsCount}};
    r.pollBlock = {thermocouple::kPolledBlock, thermocouple::kPolledCount};
    r.commDeviceKind = 6;
    r.controlsOffWhilePolling = true;
    r.resetRegister = thermocouple::RegStatus;
    r.resetWhilePolling = false;
    // The flag word, then the four types and the four filters.
    r.eepromRegisters = eepromCopiesOf(wexlin::settingWords());
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.scan.steps = {ScanStep::ReadInputType};
    r.exitOrder = 7;
    // The scan's hand-over reads the settings, and so does Start (its read, or
    // the display of the first block).
    r.settingsReadBy = {SettingsReadWay::CheckConnection, SettingsReadWay::Start};
    return r;
}

// The flag word (its defined bits only), four input types (0..8), four
// filters (0..6), as declared; loaded into ReadBuffer elements 1..9 and
// shown from there.
SettingsList wexlinSettings()
{
    return named(PageWexlin, 9, fileValuesOf(wexlin::settingWords()), {place(1, 9, 1), show()});
}

} // namespace kalvix
