// Meralt: PID controller; two blocks at Start, the second polled.

#include "processpages.h"

#include "meralt.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow meraltRow()
{
    PageRow r = baseRow(PageMeralt);
    names(r, "StartPID", "StopPID", "buttResetPID", "buttWEEPPID", "MessagePID", "FirmwPID", "Ingranaggi4");
    r.hasControlTimer = true;
    r.startBlocks = {{meralt::RegTypeFilter, 10}, {meralt::RegFlags, 12}};
    r.pollBlock = {meralt::RegFlags, 12};
    r.commDeviceKind = 4;
    r.firmwareStep = FirmwareStep::EveryStart;
    r.connectionPrefix = QStringLiteral("Connected to Meralt, ");
    r.startClearsMessage = false; // the last block read's "OK" stays
    r.resetRegister = meralt::RegStatus;
    r.eepromRegisters = range(meralt::RegImage, meralt::RegImage + meralt::kImageSize - 1);
    r.scan.steps = {ScanStep::CheckFirmware, ScanStep::ReadSettings};
    // The scan's hand-over reads the settings, and so does Start (the
    // display of its blocks, the whole flag word among them).
    r.settingsReadBy = {SettingsReadWay::CheckConnection, SettingsReadWay::Start};
    r.exitOrder = 5;
    return r;
}

// 18 values built by the page; placed where its two blocks hold them.
SettingsList meraltSettings()
{
    return pageBuilt(PageMeralt, 18,
                     {place(1, 10, 1), place(10, 18, 1), captionOf(18, el(QStringLiteral("ValuePID"), 13)), show()});
}

} // namespace kalvix
