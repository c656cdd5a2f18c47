// Presko (code 13).
// No reset register.
// The rest of its register map is a plain register file for now.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef presko()
{
    return { 13, QStringLiteral("Presko"), 0 };
}

} // namespace kalvix::sim::models
