// Dravon (code 3): one analog input.
//
// 40002 input type (high byte, 1..13) and filter (low byte, 0..6); 40003 and
// 40004 measure full and start scale; 40005 and 40006 user full and start
// scale; 40007 span; 40008 zero; 40009 baud/address word (address in the
// low byte, baud code in bits 8..10); 40010 flags (bit 2 delay, 3/4 parity,
// 8 square root, 9 burn-out, 14 4-wire); 40011 input in the user scale;
// 40012 measured input 0..10000; 40013 status (bits 8..13), writing 1
// restarts the module. EEPROM copies of 40002..40010 at 40066..40074: a
// restart puts them into the working registers.

#include "simmodel.h"

namespace kalvix::sim::models {

namespace {

constexpr int kUserInput = 40011;
constexpr int kMeasured = 40012;

// The demo: the measured input ramps over its range, the user input follows
// it in the user scale.
void animate(SimRegisters& regs, qint64 step)
{
    const int measured = static_cast<int>((step * 50) % 10001);
    regs.put(kMeasured, static_cast<quint16>(measured));
    const int full = static_cast<qint16>(regs.get(40005));
    const int start = static_cast<qint16>(regs.get(40006));
    regs.put(kUserInput, static_cast<quint16>(start + (full - start) * measured / 10000));
}

} // namespace

SimModelDef dravon()
{
    SimModelDef m(3, QStringLiteral("Dravon"), 40013, SimCommWord::codeInBits8to10(40009));
    m.parity.reg = 40010;
    m.settingsRegs = {40002, 40003, 40004, 40005, 40006, 40007, 40008, 40009, 40010};
    // mV, filter 0, scales 0..10000, span 10000, zero 0.
    m.powerOn = {{40002, 0x0100}, {40003, 10000}, {40004, 0}, {40005, 10000},
                 {40006, 0},      {40007, 10000}, {40008, 0}, {40010, 0}};
    m.animate = animate;
    return m;
}

} // namespace kalvix::sim::models
