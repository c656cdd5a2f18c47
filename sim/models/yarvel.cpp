// Yarvel (code 9).
// No reset register.
// The rest of its register map is a plain register file for now.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef yarvel()
{
    return { 9, QStringLiteral("Yarvel"), 0 };
}

} // namespace kalvix::sim::models
