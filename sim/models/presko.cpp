// Presko (code 13): ten digital outputs with diagnostics.
//
// 40002 status (bits 0..3 and 6); 40003 outputs (bits 0..9); 40004
// diagnostic row; 40005 default outputs; 40006..40008 open, shorted and hot
// outputs; 40009 output supply voltage in tenths of a volt; 40010 COM_CONF1
// (bits 0..1 parity code: 0 none, 1 even, 2 odd; high byte the slave
// address); 40011 COM_CONF2 (bits 8..10 baud code); 40012 SYS_CONF; 40013
// safety time-out; 40015 opened mask; 40016 SYS_CONF2 (low byte threshold in
// tenths of a volt, high byte short-circuit delay); 40023 firmware release.
//
// No EEPROM copies and no reset register: the registers take their writes at
// once, and the module follows a new address, baud rate and parity only when
// its power is restarted (SimModule::restart, the simulator's "restart").

#include "simmodel.h"

namespace kalvix::sim::models {

namespace {

constexpr int kComConf1 = 40010;
constexpr int kComConf2 = 40011;
constexpr int kVoltage = 40009;
constexpr int kSysConf2 = 40016;

// The demo: the supply voltage wanders between 23.8 and 24.2 V.
void animate(SimRegisters& regs, qint64 step)
{
    static const quint16 volts[] = {240, 241, 242, 241, 240, 239, 238, 239};
    if (step % 5 == 0)
        regs.put(kVoltage, volts[(step / 5) % 8]);
}

} // namespace

SimModelDef presko()
{
    SimModelDef m(13, QStringLiteral("Presko"), 0, SimCommWord::splitHighBytes(kComConf1, kComConf2));
    m.parity.reg = kComConf1;
    m.parity.onBit = 0;
    m.parity.asCode = true;
    m.eepromCopies = false;
    m.releaseRegister = 40023;
    m.powerOn = {
        {kVoltage, 240},     // 24.0 V
        {kSysConf2, 0x0A78}, // delay 10, threshold 12.0 V
    };
    m.animate = animate;
    return m;
}

} // namespace kalvix::sim::models
