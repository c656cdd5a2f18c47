// Meralt (code 4): one analog input with a PID controller.
//
// 40002 input type (high byte, 1..13) and filter (low byte, 0..6); 40003 and
// 40004 measure full and start scale; 40005 and 40006 user full and start
// scale; 40007 span; 40008 zero; 40009 baud/address word (address in the
// low byte, baud code in bits 8..10); 40010 safe time; 40011 flags (bit 2
// delay, 3/4 parity, 8 square root, 9 burn-out, 10 auto, 11 inverted action,
// 12 reload, 13 output 4..20 mA, 14 4-wire, 15 reset on Tx); 40012 set-point;
// 40013 gain; 40014 integral time; 40015 derivative time; 40016 manual
// reset; 40017 and 40018 maximum and minimum output; 40019 output; 40020
// input in the user scale; 40021 measured input 0..10000; 40022 status (bits
// 8..15), writing 1 restarts the module. EEPROM copies of 40002..40019 at
// 40066..40083: a restart puts them into the working registers.

#include "simmodel.h"

#include <algorithm>

namespace kalvix::sim::models {

namespace {

constexpr int kFlags = 40011;
constexpr int kSetpoint = 40012;
constexpr int kGain = 40013;
constexpr int kManualReset = 40016;
constexpr int kMaxOut = 40017;
constexpr int kMinOut = 40018;
constexpr int kOutput = 40019;
constexpr int kUserInput = 40020;
constexpr int kMeasured = 40021;
constexpr quint16 kAuto = 0x0400;
constexpr quint16 kInverted = 0x0800;

// The demo: the measured input ramps over its range, the user input follows
// it in the user scale; in auto mode a proportional output with manual
// reset, within the output limits.
void animate(SimRegisters& regs, qint64 step)
{
    const int measured = static_cast<int>((step * 50) % 10001);
    regs.put(kMeasured, static_cast<quint16>(measured));
    const int full = static_cast<qint16>(regs.get(40005));
    const int start = static_cast<qint16>(regs.get(40006));
    regs.put(kUserInput, static_cast<quint16>(start + (full - start) * measured / 10000));
    const quint16 flags = regs.get(kFlags);
    if (!(flags & kAuto))
        return;
    int error = static_cast<int>(regs.get(kSetpoint)) - measured;
    if (flags & kInverted)
        error = -error;
    const int lo = regs.get(kMinOut);
    const int hi = std::max<int>(lo, regs.get(kMaxOut));
    const int out = static_cast<int>(regs.get(kManualReset)) + error * static_cast<int>(regs.get(kGain)) / 100;
    regs.put(kOutput, static_cast<quint16>(std::clamp(out, lo, hi)));
}

} // namespace

SimModelDef meralt()
{
    SimModelDef m(4, QStringLiteral("Meralt"), 40022, SimCommWord::codeInBits8to10(40009));
    m.parity.reg = kFlags;
    for (int reg = 40002; reg <= kOutput; ++reg)
        m.settingsRegs << reg;
    // mV, filter 0, scales 0..10000, span 10000, zero 0, safe time 10,
    // set-point 5000, gain 100, integral time 10, output 0..10000.
    m.powerOn = {{40002, 0x0100}, {40003, 10000},    {40004, 0},       {40005, 10000},    {40006, 0},   {40007, 10000},
                 {40008, 0},      {40010, 10},       {kFlags, 0},      {kSetpoint, 5000}, {kGain, 100}, {40014, 10},
                 {40015, 0},      {kManualReset, 0}, {kMaxOut, 10000}, {kMinOut, 0},      {kOutput, 0}};
    m.animate = animate;
    return m;
}

} // namespace kalvix::sim::models
