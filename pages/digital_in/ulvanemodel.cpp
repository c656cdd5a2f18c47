// Ulvane: ten digital inputs, two alternating blocks, paced EEPROM write.

#include "digitalinputpages.h"

#include "state.h"
#include "ulvanewords.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow ulvaneRow()
{
    PageRow r = baseRow(PageUlvane);
    r.formName = QStringLiteral("frmUlvane");
    names(r, "StartDIN", "StopDIN", "ResetDIN", "WEEPDIN", "MessageDIN", "FirmwDIN", "Ingranaggi5");
    r.hasScroller = true;
    r.hasControlTimer = true;
    r.startBlocks = {{ulvane::kBlockA, ulvane::kBlockCount}};
    r.pollBlock = {ulvane::kBlockA, ulvane::kBlockCount};
    r.commDeviceKind = 1;
    r.firmwareStep = FirmwareStep::EveryStart;
    r.startClearsMessage = false;
    r.connectionPrefix = QStringLiteral("Connected to Ulvane , ");
    r.stopResetsLabels = true;
    r.resetRegister = ulvane::RegReset;
    r.eepromRegisters = {ulvane::RegFlagsEE, ulvane::RegMeasureTypeEE, ulvane::RegBaudAddrEE, ulvane::RegFilterEE};
    r.eepromPausesMs = {1000, 2000, 2000, 2000};
    r.eepromWhilePolling = EepromWhilePolling::KeepPolling;
    r.scan.steps = {ScanStep::CheckFirmware, ScanStep::ReadSettings};
    r.exitOrder = 10;
    r.mainWindowHeightTwips = 10800;
    // The scan's hand-over reads the settings, and so does Start (its read, or
    // the display of the first block).
    r.settingsReadBy = {SettingsReadWay::CheckConnection, SettingsReadWay::Start};
    return r;
}

// The page's own 13 values, read to the end of the file (up to 20 values).
SettingsList ulvaneSettings() { return pageBuiltToEnd(PageUlvane, 13, {show()}); }

} // namespace kalvix
