// Brisko (code 15): three analog outputs.
// 40002 baud/address word (address in the low byte, baud code in bits 8..10).
// Writing 1 to 40008 restarts the module.
// The rest of its register map is a plain register file for now.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef brisko()
{
    return { 15, QStringLiteral("Brisko"), 40008, SimCommWord::codeInBits8to10(40002) };
}

} // namespace kalvix::sim::models
