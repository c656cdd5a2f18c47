// Korvik (code 2): five digital outputs with safe states.
//
// 40002 outputs (bits 0..4); 40003 safe states (bits 0..4); 40004 safe time;
// 40005 flags (bit 0 negate outputs, 2 delay 12 ms, 3/4 parity, 6 reset the
// communication timer on Rx/Tx, 7 safe state function on); 40006 baud/address
// word (address in the low byte, baud code in bits 8..10). EEPROM copies of
// 40002..40006 at 40066..40070. Writing 1 to 40007 restarts the module:
// 40002..40006 take their copies, address and baud rate follow 40006.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef korvik()
{
    SimModelDef m(2, QStringLiteral("Korvik"), 40007, SimCommWord::codeInBits8to10(40006));
    m.parity.reg = 40005;
    m.settingsRegs = {40002, 40003, 40004, 40005, 40006};
    m.powerOn = {{40004, 10}}; // safe time
    return m;
}

} // namespace kalvix::sim::models
