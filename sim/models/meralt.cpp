// Meralt (code 4): an analog input with a PID controller.
// 40009 baud/address word (address in the low byte, baud code in bits 8..10).
// Writing 1 to 40022 restarts the module.
// The rest of its register map is a plain register file for now.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef meralt()
{
    return { 4, QStringLiteral("Meralt"), 40022, SimCommWord::codeInBits8to10(40009) };
}

} // namespace kalvix::sim::models
