// Wexlin (code 12): four thermocouple inputs at fixed serial settings.
//
// The Hobrel's map from 40003 upward: 40003 flags (bit 1 speed-up, bits
// 8..11 inputs 1..4 and bit 12 the status as selected registers, bit 13 raw
// input, bit 14 reversed bit order); 40004..40007 input types;
// 40008..40011 filters; 40012 status (bits 8..11 overflow, 12..15
// burn-out; writing 1 restarts the module: 40003..40011 and the calibration
// take their EEPROM copies); 40013..40016 measured values; the calibration
// and the simulated thermocouples as thermocouplesim.h describes them. No
// baud/address word: address and baud rate stay as set. EEPROM copies at
// register + 64.

#include "thermocouplesim.h"

namespace kalvix::sim::models {

SimModelDef wexlin()
{
    SimModelDef m(12, QStringLiteral("Wexlin"), 40012);
    m.settingsRegs = thermocoupleSettingsRegs();
    m.powerOn = thermocouplePowerOn();
    m.powerOn.append({40003, 0x0100}); // INPUT #1 selected
    m.beforeRead = measureThermocouples;
    m.animate = animateThermocouples;
    return m;
}

} // namespace kalvix::sim::models
