// Dravon (code 3): one analog input.
// 40009 baud/address word (address in the low byte, baud code in bits 8..10).
// Writing 1 to 40013 restarts the module.
// The rest of its register map is a plain register file for now.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef dravon()
{
    return { 3, QStringLiteral("Dravon"), 40013, SimCommWord::codeInBits8to10(40009) };
}

} // namespace kalvix::sim::models
