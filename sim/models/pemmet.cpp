// Pemmet (code 8).
// No reset register.
// The rest of its register map is a plain register file for now.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef pemmet()
{
    return { 8, QStringLiteral("Pemmet"), 0 };
}

} // namespace kalvix::sim::models
