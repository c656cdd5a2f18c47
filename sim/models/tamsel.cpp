// Tamsel (code 1): five digital inputs with a 16-bit counter each.
//
// 40002 status: bits 0..4 inputs, bits 8..12 counter overflow; 40003..40007
// counters; 40008 input filter (ms); 40009 flags (bit 0 negate inputs, 1 down
// counters, 3/4 parity, 7 fast counting on input 5); 40010 baud/address word;
// 40011 reset. EEPROM copies of 40008..40010 at 40072..40074.

#include "simmodel.h"

namespace kalvix::sim::models {

namespace {

constexpr int kStatus = 40002;
constexpr int kCounter1 = 40003;
constexpr int kInputs = 5;
constexpr int kFlags = 40009;

void animate(SimRegisters& regs, qint64 step)
{
    const quint16 flags = regs.get(kFlags);
    const bool down = flags & 0x02;
    const quint16 state = simDemoInputs(step, kInputs, flags & 0x01);
    quint16 status = regs.get(kStatus);
    const quint16 rising = state & ~(status & 0x1F);
    for (int i = 0; i < kInputs; ++i) {
        int count = (rising >> i) & 1;
        if (i == 4 && (flags & 0x80))
            count = 100; // fast counting on input 5
        if (!count)
            continue;
        if (simDemoCount(regs, kCounter1 + i, down ? -count : count))
            status |= quint16(1u << (8 + i));
    }
    regs.put(kStatus, quint16((status & 0xFF00) | state));
}

} // namespace

SimModelDef tamsel()
{
    SimModelDef m(1, QStringLiteral("Tamsel"), 40011, SimCommWord::codeInBits8to10(40010));
    m.parity.reg = kFlags;
    m.settingsRegs = {40008, kFlags, 40010};
    m.powerOn = {{40008, 1}, {kFlags, 0}}; // input filter 1 ms
    m.restartClears = {
        {kCounter1, kCounter1 + kInputs - 1, 0},
        {kStatus, kStatus, 0x00FF}, // overflow flags cleared, inputs as they are
    };
    m.animate = animate;
    return m;
}

} // namespace kalvix::sim::models
