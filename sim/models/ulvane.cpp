// Ulvane (code 10): ten digital inputs; 16-bit counters on inputs 1..8,
// 32-bit counters on inputs 9 and 10, two measurements of frequency, period
// or on/off time.
//
// 40002 input states (bits 0..9); 40003..40010 counters of inputs 1..8;
// 40011/40012 and 40013/40014 counters of inputs 9 and 10 (low word first);
// 40015 overflow of counters 1..8; 40016/40017 the measurements; 40018
// measure types (a byte each: input in bits 0..3, type in bits 4..7);
// 40019 filter; 40020 flags (bit 0 negate inputs, 1 down counters, 3/4
// parity); 40021 baud/address word (baud code in the high byte); 40022 reset.
// EEPROM copies of 40018..40021 at 40082..40085.

#include "simmodel.h"

#include <algorithm>

namespace kalvix::sim::models {

namespace {

constexpr int kInputsReg = 40002;
constexpr int kCounter1 = 40003;
constexpr int kLongCounter9 = 40011;
constexpr int kOverflow = 40015;
constexpr int kMeasure1 = 40016;
constexpr int kMeasureTypes = 40018;
constexpr int kFlags = 40020;
constexpr int kInputs = 10;

void animate(SimRegisters& regs, qint64 step)
{
    const quint16 flags = regs.get(kFlags);
    const bool down = flags & 0x02;
    const quint16 state = simDemoInputs(step, kInputs, flags & 0x01);
    const quint16 rising = state & ~(regs.get(kInputsReg) & 0x3FF);
    regs.put(kInputsReg, state);
    quint16 overflow = regs.get(kOverflow);
    for (int i = 0; i < 8; ++i) {
        if (((rising >> i) & 1) && simDemoCount(regs, kCounter1 + i, down ? -1 : 1))
            overflow |= quint16(1u << i);
    }
    for (int i = 8; i < 10; ++i) {
        if (!((rising >> i) & 1))
            continue;
        const int low = kLongCounter9 + 2 * (i - 8);
        const quint32 v = (quint32(regs.get(low + 1)) << 16 | regs.get(low)) + 1000;
        regs.put(low, quint16(v & 0xFFFF));
        regs.put(low + 1, quint16(v >> 16));
    }
    regs.put(kOverflow, overflow);
    const quint16 types = regs.get(kMeasureTypes);
    for (int m = 0; m < 2; ++m) {
        const int byte = (types >> (8 * m)) & 0xFF;
        const int input = std::clamp(byte & 0x0F, 1, 10);
        const int type = (byte >> 4) & 0x0F;
        const int periodMs = 400 * input; // input k toggles every 200·k ms
        int value = 0;
        switch (type) {
        case 0:
            value = 10000 / periodMs;
            break; // frequency, 0.1 Hz
        case 1:
            value = periodMs;
            break; // period, ms
        default:
            value = periodMs / 2;
            break; // on- or off-time, ms
        }
        regs.put(kMeasure1 + m, quint16(value));
    }
}

} // namespace

SimModelDef ulvane()
{
    SimModelDef m(10, QStringLiteral("Ulvane"), 40022, SimCommWord::codeInHighByte(40021));
    m.parity.reg = kFlags;
    m.settingsRegs = {kMeasureTypes, 40019, kFlags, 40021};
    m.powerOn = {
        {kMeasureTypes, 0x0201}, // measurement 1: frequency of input 1; 2: of input 2
        {40019, 1},
        {kFlags, 0},
    };
    m.restartClears = {{kCounter1, 40017, 0}};
    m.animate = animate;
    return m;
}

} // namespace kalvix::sim::models
