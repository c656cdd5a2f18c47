// Brisko (code 15): three analog outputs.
//
// 40002 baud/address word (address in bits 0..3, baud code in bits 8..10);
// 40003 safe time; 40004 flag word (bit 3 parity on, bit 4 odd); 40005..40007
// the values of outputs 1..3 (0..10000); 40008 status (bit 2 EEPROM, bit 3
// data programming error), writing 1 restarts the module; 40010 the firmware
// release. EEPROM copies of 40002..40007 at 40066..40071: at a restart the
// working registers take them, and the address and baud rate follow 40066.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef brisko()
{
    SimCommWord comm = SimCommWord::codeInBits8to10(40002);
    comm.addressBits = 4;
    SimModelDef m(15, QStringLiteral("Brisko"), 40008, comm);
    m.releaseRegister = 40010;
    m.parity.reg = 40004;
    m.settingsRegs = {40002, 40003, 40004, 40005, 40006, 40007};
    m.powerOn = {
        {40003, 100}, // safe time
    };
    return m;
}

} // namespace kalvix::sim::models
