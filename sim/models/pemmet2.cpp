// Pemmet2 (code 22).
// No reset register.
// The rest of its register map is a plain register file for now.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef pemmet2()
{
    return { 22, QStringLiteral("Pemmet2"), 0 };
}

} // namespace kalvix::sim::models
