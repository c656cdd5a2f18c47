// Hobrel (code 6): four thermocouple inputs.
//
// 40002 baud/address word (address in the low byte, baud code in the high
// byte); 40003 flags (bit 1 speed-up, bit 2 delay, bit 3 parity on, bit 4
// odd); 40004..40007 input types; 40008..40011 filters; 40012 status (bits
// 8..11 overflow, 12..15 burn-out; writing 1 restarts the module);
// 40013..40016 measured values; the calibration and the simulated
// thermocouples as thermocouplesim.h describes them. EEPROM copies at
// register + 64.

#include "thermocouplesim.h"

namespace kalvix::sim::models {

SimModelDef hobrel()
{
    SimModelDef m(6, QStringLiteral("Hobrel"), 40012, SimCommWord::codeInHighByte(40002));
    m.parity.reg = 40003;
    m.settingsRegs = QVector<int>{40002} + thermocoupleSettingsRegs();
    m.powerOn = thermocouplePowerOn();
    m.beforeRead = measureThermocouples;
    m.animate = animateThermocouples;
    return m;
}

} // namespace kalvix::sim::models
