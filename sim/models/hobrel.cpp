// Hobrel (code 6): four thermocouple inputs.
//
// 40002 baud/address word (address in the low byte, baud code in the high
// byte); 40003 flags (bit 1 speed-up, bit 2 delay, bit 3 parity on, bit 4
// odd); 40004..40007 input types; 40008..40011 filters; 40012 status (bits
// 8..11 overflow, 12..15 burn-out; writing 1 restarts the module);
// 40013..40016 measured values; 40021..40024 calibration zero q and
// 40025..40028 span m (10000 = gain 1). EEPROM copies at register + 64.
//
// The simulated thermocouples: 40017..40020 hold the raw reading of inputs
// 1..4 (set them to move an input); each read of the module shows input i as
// round(raw × m / 10000 + q), halves to even, limited to a signed word.

#include "simmodel.h"

#include <algorithm>
#include <cmath>

namespace kalvix::sim::models {

namespace {

constexpr int kInputs = 4;
constexpr int kValue1 = 40013;
constexpr int kRaw1 = 40017;
constexpr int kZero1 = 40021;
constexpr int kSpan1 = 40025;

void measure(SimRegisters& regs)
{
    for (int i = 0; i < kInputs; ++i) {
        const double raw = static_cast<qint16>(regs.get(kRaw1 + i));
        const double m = static_cast<qint16>(regs.get(kSpan1 + i));
        const double q = static_cast<qint16>(regs.get(kZero1 + i));
        const double v = std::clamp(std::nearbyint(raw * m / 10000.0 + q), -32768.0, 32767.0);
        regs.put(kValue1 + i, static_cast<quint16>(static_cast<qint16>(v)));
    }
}

} // namespace

SimModelDef hobrel()
{
    SimModelDef m(6, QStringLiteral("Hobrel"), 40012, SimCommWord::codeInHighByte(40002));
    m.parity.reg = 40003;
    for (int r = 40002; r <= 40011; ++r)
        m.settingsRegs << r;
    for (int r = kZero1; r < kSpan1 + kInputs; ++r)
        m.settingsRegs << r;
    for (int i = 0; i < kInputs; ++i)
        m.powerOn << SimRegValue{kSpan1 + i, 10000};
    m.beforeRead = measure;
    return m;
}

} // namespace kalvix::sim::models
