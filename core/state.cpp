#include "state.h"

#include <cmath>

namespace kalvix {

namespace {
SharedState g_state;
}

SharedState& shared() { return g_state; }

void resetSharedState() { g_state = SharedState{}; }

double bufferNumber(const QVariant& v, bool* ok)
{
    bool good = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString().trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        d = t.toDouble(&good);
    } else if (v.isValid()) {
        d = v.toDouble(&good);
    }
    if (!good || !std::isfinite(d))
        d = 0, good = false;
    if (ok)
        *ok = good;
    return d;
}

int bufferInt(const QVariant& v, bool* ok)
{
    const double d = bufferNumber(v, ok);
    return static_cast<int>(std::lround(d));
}

} // namespace kalvix
