// Korvik: five digital outputs with safe states.

#include "digitaloutpages.h"

#include "korvikmap.h"
#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow korvikRow()
{
    PageRow r = baseRow(PageKorvik);
    names(r, "StartDOUT", "StopDOUT", "ResetDOUT", "WEEPDOUT", "MessageDOUT", "FirmwDOUT", "Ingranaggi2");
    r.startBlocks = {{korvik::kBlockStart, korvik::kBlockCount}};
    r.copyReadAfterBlock = {korvik::RegBaudAddrEE, 0, false};
    r.pollBlock = {korvik::kBlockStart, korvik::kBlockCount};
    r.commDeviceKind = 2;
    r.firmwareStep = FirmwareStep::EveryStart;
    r.connectionPrefix = QStringLiteral("Connected to Korvik , ");
    r.resetRegister = korvik::RegReset;
    r.eepromRegisters = eepromCopiesOf(korvik::settingWords()); // 40067..40070
    r.scan.steps = {ScanStep::CheckFirmware, ScanStep::ReadSettings};
    r.exitOrder = 2;
    // The scan's hand-over reads the settings, and so does Start (its read, or
    // the display of the first block).
    r.settingsReadBy = {SettingsReadWay::CheckConnection, SettingsReadWay::Start};
    return r;
}

// Safe states (40003), safe time (40004), flag word (40005), baud/address
// (40006), as declared; each a whole 16-bit word. Loaded into the block's
// elements 2..5 with the outputs off, and shown by SetupFormFromFile.
SettingsList korvikSettings()
{
    return named(PageKorvik, 4, fileValuesOf(korvik::settingWords()), {clear(1, 1), place(1, 4, 2), show()});
}

} // namespace kalvix
