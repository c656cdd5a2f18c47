// Lintor (code 11): four analog inputs.
// Writing 1 to 40016 restarts the module.
// The rest of its register map is a plain register file for now.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef lintor()
{
    return { 11, QStringLiteral("Lintor"), 40016 };
}

} // namespace kalvix::sim::models
