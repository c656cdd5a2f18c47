// Hobrel: thermocouples; its own version check; settings off while polling.

#include "temperaturepages.h"

#include "hobrelmap.h"
#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow hobrelRow()
{
    PageRow r = baseRow(PageHobrel);
    r.windowTitle = QStringLiteral("Hobrel WINDOW");
    names(r, "StartHobrel", "StopHobrel", "buttResetHobrel", "buttWEEPHobrel", "MessageHobrel", "FirmwHobrel",
          "Ingranaggi6");
    r.startBlocks = {{hobrel::kSettingsBlock, hobrel::kSettingsCount}};
    r.copyReadAfterBlock = {hobrel::RegBaudAddrEE, 0, false};
    r.pollBlock = {thermocouple::kPolledBlock, thermocouple::kPolledCount};
    r.commDeviceKind = 6;
    r.firmwareStep = FirmwareStep::PageCheck;
    r.controlsOffWhilePolling = true;
    r.resetRegister = hobrel::RegStatus;
    r.resetWhilePolling = false;
    // The flag word, types and filters, then the baud/address word last.
    r.eepromRegisters = eepromCopiesOf(hobrel::settingWords());
    r.eepromRegisters.move(0, r.eepromRegisters.size() - 1); // the baud/address word, declared first
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    // The scan hands over the release it read: the baud list follows it
    // before the device read selects the module's rate.
    r.scan.steps = {ScanStep::CheckFirmware, ScanStep::ReadInputType};
    r.exitOrder = 6;
    // The scan's hand-over reads the settings, and so does Start (its read, or
    // the display of the first block).
    r.settingsReadBy = {SettingsReadWay::CheckConnection, SettingsReadWay::Start};
    return r;
}

// Baud/address (40002), flags (40003), four input types, four filters, as
// declared; loaded into ReadBuffer elements 1..10 and shown from there.
SettingsList hobrelSettings()
{
    return named(PageHobrel, 10, fileValuesOf(hobrel::settingWords()), {place(1, 10, 1), show()});
}

} // namespace kalvix
