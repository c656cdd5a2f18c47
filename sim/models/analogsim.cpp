/*
 * Supplies the settings list, power-on values and moving demo inputs for analog modules with four
 * inputs.
 */
#include "analogsim.h"

#include <algorithm>
#include <cmath>

namespace kalvix::sim::models {

namespace {
// Each block holds kInputs consecutive registers, full scales at 40008 to 40011 for example, so a
// larger count would run into the next block.
constexpr int kInputs = 4;
constexpr int kFullScale1 = 40008;
constexpr int kStartScale1 = 40012;
constexpr int kStatus = 40016;
constexpr int kScaled1 = 40017;
constexpr int kRaw1 = 40021;
} // namespace

QVector<int> analogSettingsRegs(int first)
{
    QVector<int> regs;
    for (int r = first; r <= 40015; ++r)
        regs << r;
    return regs;
}

QVector<SimRegValue> analogPowerOn()
{
    QVector<SimRegValue> v;
    for (int i = 0; i < kInputs; ++i)
        v << SimRegValue{kFullScale1 + i, 10000} << SimRegValue{kStartScale1 + i, 0};
    return v;
}

void animateAnalogInputs(SimRegisters& regs, qint64 step)
{
    quint16 status = 0;
    for (int i = 0; i < kInputs; ++i) {
        const double phase = step * 0.05 * (i + 1);
        const int raw = static_cast<int>(std::lround(12000.0 * std::sin(phase)));
        const int full = static_cast<qint16>(regs.get(kFullScale1 + i));
        const int start = static_cast<qint16>(regs.get(kStartScale1 + i));
        int scaled = 0;
        // With full 10000 and start 0, raw 12000 is clamped to 10000. Reversed scales work too:
        // full 0, start 10000 and raw 2500 give 7500.
        if (full != start)
            scaled =
                std::clamp(static_cast<int>((static_cast<qint64>(raw) - start) * 10000 / (full - start)), 0, 10000);
        // Input i uses bit 8 + 2i for over and 9 + 2i for under, so the last has 14 and 15.
        if (raw > std::max(full, start))
            status |= quint16(1u << (8 + 2 * i));
        if (raw < std::min(full, start))
            status |= quint16(1u << (9 + 2 * i));
        regs.put(kRaw1 + i, quint16(raw & 0xFFFF));
        regs.put(kScaled1 + i, quint16(scaled));
    }
    regs.put(kStatus, status);
}

} // namespace kalvix::sim::models
