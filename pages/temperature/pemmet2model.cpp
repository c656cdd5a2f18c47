// Pemmet2: RTD inputs, newer pattern B; four extra reads after each block.
// No settings file, and not in the scan's model-code table.

#include "temperaturepages.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;

PageRow pemmet2Row()
{
    PageRow r = baseRow(PagePemmet2);
    r.formName = QStringLiteral("frmPemmet2");
    r.windowTitle = QStringLiteral("Pemmet2 WINDOW");
    r.generation = PageGeneration::NewerB;
    names(r, "StartPemmet2", "StopPemmet", "ResetGaveth", "WEEPGaveth", "labMessage", "labFWVers", "Ingranaggi5");
    r.hasScroller = true;
    r.pollBlock = {40002, 5};
    r.startReadsSettings = true;
    r.startLocksActions = true;
    r.controlsOffWhilePolling = true;
    r.readIntervalMs = 500;
    r.displayWaitsForOwnBlock = true;
    r.reselectStart = false;
    r.resetRegister = 0;          // the reset button has no action
    r.resetWhilePolling = false;
    r.stopEnablesReset = false;   // only Write EEPROM enables it again
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.eepromDoneText.clear();     // no success message
    // The configuration registers themselves (no EEPROM copies): the four
    // channel words and COM_CONF2 each after 200 ms, COM_CONF1 last at once.
    r.eepromCopies = false;
    r.eepromRegisters = {40037, 40038, 40039, 40040, 40036, 40035};
    r.eepromDelaysMs = {200, 200, 200, 200, 200, 0};
    // Start reads only the identity; the idle page reads every setting when activated.
    r.settingsReadBy = {SettingsReadWay::ActivateAgain};
    r.blockExtraReads = {40016, 4, 6}; // 40016..40019 into elements 6..9
    r.unloadClearsRtdFlagsRead = true;
    r.exitOrder = 13;
    r.mainWindowHeightTwips = 11000;
    r.movesGears = false;
    return r;
}

} // namespace kalvix
