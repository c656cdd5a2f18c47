// Brisko: three analog outputs, newer pattern A; switches its Start itself.

#include "processpages.h"

#include "frmbrisko.h"

#include "state.h"

namespace kalvix {

using namespace pagerows;
using namespace filelist;

PageRow briskoRow()
{
    PageRow r = baseRow(PageBrisko);
    r.formName = QStringLiteral("frmBrisko");
    r.windowTitle = QStringLiteral("Brisko");
    r.generation = PageGeneration::NewerA;
    // 6 tries when idle; Start opens with 3, its settings read sets the port
    // up as when idle, and the polling keeps those 6.
    r.retries.idle = {6, 6};
    r.retries.startRead = {6, 6};
    r.retries.polling = {6, 6};
    names(r, "buttStart", "buttStop", "buttReset", "buttWriteEEPROM", "Message", "labFW", "");
    r.hasGearTimer = false;
    r.pollBlock = {brisko::RegFlags, 1 + brisko::kOutputs}; // the flag word and the outputs
    r.firmwareRegister = brisko::RegRelease;
    r.startReadsSettings = true;
    r.controlsOffWhilePolling = true;
    r.displayWaitsForOwnBlock = true;
    r.deselectStart = false;
    r.reselectStart = false;
    r.escSetsEscPressed = false;
    r.hasDeactivate = false;
    r.resetRegister = brisko::RegStatus;
    r.resetWhilePolling = false;
    r.eepromRegisters = {brisko::RegFlagsEE, brisko::RegCommWordEE, brisko::RegSafeTimeEE};
    for (int i = 0; i < brisko::kOutputs; ++i)
        r.eepromRegisters << brisko::RegDefault1EE + i;
    r.eepromWhilePolling = EepromWhilePolling::IdlePath;
    r.eepromDoneText = newerDoneText();
    r.eepromDoneExclamation = true;
    r.settingsReadBy = {SettingsReadWay::Start};
    r.scan.steps = {ScanStep::ReadSettings};
    r.exitOrder = 3;
    r.mainWindowHeightTwips = 11000;
    r.movesGears = false;
    return r;
}

// The page's own six values, read to the end of the file (up to 20 values)
// and checked by the page.
SettingsList briskoSettings() { return pageBuiltToEnd(PageBrisko, 6, {show()}); }

} // namespace kalvix
