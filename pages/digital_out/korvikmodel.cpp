// Korvik: five digital outputs with safe states.

#include "digitaloutpages.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow korvikRow()
{
    PageRow r = older(PageKorvik);
    names(r, "StartDOUT", "StopDOUT", "ResetDOUT", "WEEPDOUT", "MessageDOUT", "FirmwDOUT", "Ingranaggi2");
    r.startBlocks = {{40002, 5}};
    r.pollBlock = {40002, 5};
    r.commDeviceKind = 2;
    r.firmwareStep = FirmwareStep::EveryStart;
    r.connectionPrefix = QStringLiteral("Connected to Korvik , ");
    r.resetRegister = 40007;
    r.eepromRegisters = range(40067, 40070);
    r.scan.steps = {ScanStep::CheckFirmware, ScanStep::ReadSettings};
    r.exitOrder = 2;
    return r;
}

// Safe states (40003), safe time (40004), flag word (40005), baud/address (40006).
SettingsList korvikSettings()
{
    return named(PageKorvik, 4,
                 {word(QStringLiteral("SafeStates")), caption(QStringLiteral("SafetimeDOUT"), 5, 250),
                  word(QStringLiteral("FlagWord")),
                  baudAddress(QStringLiteral("AddressDOUT"), QStringLiteral("BaudDOUT"))},
                 {clear(1, 1), place(1, 4, 2), show()});
}

} // namespace kalvix
