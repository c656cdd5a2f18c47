#include "rtdrow.h"

namespace kalvix {

PageRow rtdRow(int pageNumber, const char* startName, const char* stopName)
{
    PageRow r = pagerows::baseRow(pageNumber);
    r.formName = QStringLiteral("frm") + r.modelName;
    r.windowTitle = r.modelName + QStringLiteral(" WINDOW");
    r.generation = PageGeneration::NewerB;
    // Reset and Write EEPROM of the RTD module itself; only their names say Gaveth.
    pagerows::names(r, startName, stopName, "ResetGaveth", "WEEPGaveth", "labMessage", "labFWVers", "Ingranaggi5");
    r.hasScroller = true;
    r.pollBlock = {rtd::RegStatus, rtd::kPolledCount};
    r.startReadsSettings = true;
    r.startLocksActions = true;
    r.controlsOffWhilePolling = true;
    r.readIntervalMs = 500;
    r.displayWaitsForOwnBlock = true;
    r.resetRegister = 0; // the reset button has no action
    r.resetWhilePolling = false;
    r.stopEnablesReset = false; // only Write EEPROM enables it again
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.eepromDoneText.clear(); // no success message
    // The configuration registers themselves, no EEPROM copies.
    r.eepromCopies = false;
    // Start reads only the identity; the idle page reads every setting when activated.
    r.settingsReadBy = {SettingsReadWay::ActivateAgain};
    r.unloadClearsRtdFlagsRead = true;
    r.mainWindowHeightTwips = 11000;
    return r;
}

} // namespace kalvix
