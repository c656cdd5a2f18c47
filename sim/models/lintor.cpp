// Lintor (code 11): four analog inputs at fixed serial settings.
//
// The Gaveth's map from 40003 upward (gaveth.cpp): 40003 flags (bit 1
// speed-up, bits 8..11 inputs 1..4 and bit 12 the status as selected
// registers, bit 13 raw data, bit 14 reversed bit order), filters, scales,
// status (writing 1 to 40016 restarts the module), scaled and raw values.
// No baud/address word: address and baud rate stay as set. EEPROM copies of
// 40003..40015 at 40067..40079.

#include "analogsim.h"

namespace kalvix::sim::models {

SimModelDef lintor()
{
    SimModelDef m(11, QStringLiteral("Lintor"), 40016);
    m.settingsRegs = analogSettingsRegs(40003);
    m.powerOn = analogPowerOn();
    m.powerOn.append({40003, 0x0100}); // INPUT #1 selected
    m.animate = animateAnalogInputs;
    return m;
}

} // namespace kalvix::sim::models
