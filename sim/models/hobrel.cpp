// Hobrel (code 6): four thermocouple inputs.
// 40002 baud/address word (address in the low byte, baud code in the high byte).
// Writing 1 to 40012 restarts the module.
// The rest of its register map is a plain register file for now.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef hobrel()
{
    return { 6, QStringLiteral("Hobrel"), 40012, SimCommWord::codeInHighByte(40002) };
}

} // namespace kalvix::sim::models
