// Dravon: acquisition module.

#include "processpages.h"

#include "dravon.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow dravonRow()
{
    PageRow r = baseRow(PageDravon);
    r.windowTitle = QStringLiteral("Dravon WINDOW");
    names(r, "StartDAQ", "StopDAQ", "ResetDAQ", "WEEPDAQ", "MessageDAQ", "FirmwDAQ", "Ingranaggi3");
    r.hasControlTimer = true;
    r.startBlocks = {{dravon::RegTypeFilter, 12}};
    r.copyReadAfterBlock = {dravon::RegCommWordEE, 0, true};
    r.pollBlock = {dravon::RegTypeFilter, 12};
    r.commDeviceKind = 3;
    r.startClearsMessage = false; // the block read's "OK" stays
    r.firmwareStep = FirmwareStep::Once;
    r.stopResetsLabels = true;
    r.resetRegister = dravon::RegStatus;
    // The type/filter word and the scales, then the flag word before the
    // baud/address word.
    r.eepromRegisters = range(dravon::RegTypeFilterEE, dravon::RegTypeFilterEE + dravon::kScales)
                        + QList<int>{dravon::RegFlagsEE, dravon::RegCommWordEE};
    r.scan.steps = {ScanStep::ReadSettings, ScanStep::CheckFirmware};
    // The scan's hand-over reads the settings, and so does Start (the
    // display of its blocks, the whole flag word among them).
    r.settingsReadBy = {SettingsReadWay::CheckConnection, SettingsReadWay::Start};
    r.exitOrder = 4;
    return r;
}

// Nine values, built and checked by the page (the measure scales go by the
// file's own input type): the 40002 word, the six scales (40003..40008), the
// flag word (40010) before the baud/address word (40009), swapped back on load.
SettingsList dravonSettings()
{
    return pageBuilt(PageDravon, 9, {place(1, 7, 1), place(8, 8, 9), place(9, 9, 8), show()});
}

} // namespace kalvix
