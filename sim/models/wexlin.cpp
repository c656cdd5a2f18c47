// Wexlin (code 12).
// Writing 1 to 40012 restarts the module.
// The rest of its register map is a plain register file for now.

#include "simmodel.h"

namespace kalvix::sim::models {

SimModelDef wexlin()
{
    return { 12, QStringLiteral("Wexlin"), 40012 };
}

} // namespace kalvix::sim::models
