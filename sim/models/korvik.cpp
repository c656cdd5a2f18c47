// Korvik (code 2): five digital outputs with safe states.
// 40006 baud/address word (address in the low byte, baud code in bits 8..10).
// Writing 1 to 40007 restarts the module.
// The rest of its register map is a plain register file for now.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef korvik()
{
    return { 2, QStringLiteral("Korvik"), 40007, SimCommWord::codeInBits8to10(40006) };
}

} // namespace kalvix::sim::models
