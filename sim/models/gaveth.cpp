// Gaveth (code 7): four analog inputs.
//
// 40002 baud/address word (address in the low byte, baud code in bits
// 8..10); 40003 flags (bit 1 speed-up, 2 delay 12 ms, 3 parity on, 4 odd);
// 40004..40007 filters 0..6; 40008..40011 full scales and 40012..40015 start
// scales (signed); 40016 status (bits 8..15: overflow and underflow of the
// inputs: bit 8 + 2i overflow of input i + 1, bit 9 + 2i its underflow;
// writing 1 restarts the module); 40017..40020 scaled values 0..10000;
// 40021..40024 raw values (signed). EEPROM copies of 40002..40015 at
// 40066..40079. Values and status may be set freely (set 40021 -5000).

#include "analogsim.h"

namespace kalvix::sim::models {

SimModelDef gaveth()
{
    SimModelDef m(7, QStringLiteral("Gaveth"), 40016, SimCommWord::codeInBits8to10(40002));
    m.parity.reg = 40003;
    m.settingsRegs = analogSettingsRegs(40002);
    m.powerOn = analogPowerOn();
    m.animate = animateAnalogInputs;
    return m;
}

} // namespace kalvix::sim::models
