/*
 * Simulates the raw readings of four inputs and scales them into measured values. All state lives
 * in the registers: animateThermocouples writes only raw readings, which show up once
 * measureThermocouples has applied span and zero.
 */
#include "thermocouplesim.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kalvix::sim::models {

namespace {
constexpr int kInputs = 4;
constexpr int kValue1 = 40013;
constexpr int kRaw1 = 40017;
constexpr int kZero1 = 40021;
constexpr int kSpan1 = 40025;
} // namespace

QVector<int> thermocoupleSettingsRegs()
{
    QVector<int> regs;
    for (int r = 40003; r <= 40011; ++r)
        regs << r;
    // Leaves out 40012..40020, so a restart copies nothing over status and readings.
    for (int r = kZero1; r < kSpan1 + kInputs; ++r)
        regs << r;
    return regs;
}

QVector<SimRegValue> thermocouplePowerOn()
{
    QVector<SimRegValue> values;
    // A span left at 0 would reduce each measured value to its zero q.
    for (int i = 0; i < kInputs; ++i)
        values << SimRegValue{kSpan1 + i, 10000};
    return values;
}

void measureThermocouples(SimRegisters& regs)
{
    for (int i = 0; i < kInputs; ++i) {
        const double raw = static_cast<qint16>(regs.get(kRaw1 + i));
        const double m = static_cast<qint16>(regs.get(kSpan1 + i));
        const double q = static_cast<qint16>(regs.get(kZero1 + i));
        // Clamped before the cast, since converting a double outside the qint16 range is
        // undefined: raw 30000 at span 20000 gives 60000, stored as 32767.
        const double v = std::clamp(std::nearbyint(raw * m / 10000.0 + q), -32768.0, 32767.0);
        regs.put(kValue1 + i, static_cast<quint16>(static_cast<qint16>(v)));
    }
}

void animateThermocouples(SimRegisters& regs, qint64 step)
{
    constexpr double kPeriod = 300.0; // steps of 100 ms: half a minute a swing
    for (int i = 0; i < kInputs; ++i) {
        const double phase = 2.0 * std::numbers::pi * (static_cast<double>(step) / kPeriod + i / 4.0);
        const double centre = i == kInputs - 1 ? 200.0 : 1500.0 + 500.0 * i;
        const double raw = centre + 1000.0 * std::sin(phase);
        regs.put(kRaw1 + i, static_cast<quint16>(static_cast<qint16>(std::lround(raw))));
    }
}

} // namespace kalvix::sim::models
