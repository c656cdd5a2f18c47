// The models the simulated module knows, one line a model, by ascending code.
// A new model: sim/models/<name>.cpp defines `SimModelDef <name>()` in
// kalvix::sim::models, and one X(<name>) line goes into the list below. The
// first is the model a new SimModule starts as.

#include "simmodel.h"

#define KALVIX_SIM_MODELS(X)                                                                                           \
    X(tamsel)                                                                                                          \
    X(korvik)                                                                                                          \
    X(dravon)                                                                                                          \
    X(meralt)                                                                                                          \
    X(hobrel)                                                                                                          \
    X(gaveth)                                                                                                          \
    X(pemmet)                                                                                                          \
    X(yarvel)                                                                                                          \
    X(ulvane)                                                                                                          \
    X(lintor)                                                                                                          \
    X(wexlin)                                                                                                          \
    X(presko)                                                                                                          \
    X(brisko)                                                                                                          \
    X(pemmet2)

namespace kalvix::sim {

namespace models {
#define KALVIX_SIM_DECLARE(name) SimModelDef name();
KALVIX_SIM_MODELS(KALVIX_SIM_DECLARE)
#undef KALVIX_SIM_DECLARE
} // namespace models

const QVector<SimModelDef>& simModelDefs()
{
#define KALVIX_SIM_ENTRY(name) models::name(),
    static const QVector<SimModelDef> defs = {KALVIX_SIM_MODELS(KALVIX_SIM_ENTRY)};
#undef KALVIX_SIM_ENTRY
    return defs;
}

} // namespace kalvix::sim
