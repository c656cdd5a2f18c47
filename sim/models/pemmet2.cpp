// Pemmet2 (code 22): four RTD inputs; no reset register, no EEPROM copies:
// the module takes its configuration registers at once.
//
// 40002 status (bits 8 + i: sensor of channel i unconnected or damaged; bits
// 12 + i: channel i unavailable); 40003 + i the value of channel i (tenths of
// a degree Celsius, or the resistance, unsigned, in hundredths of an ohm for
// PT100 and Ni100, tenths for PT500 and PT1000); 40016 + i the resistance of
// channel i's wires in milliohm (unsigned); 40035 COM_CONF1 (address in the
// high byte, parity code in bits 0..1: 0 none, 1 even, 2 odd); 40036 COM_CONF2
// (baud code in the high byte); 40037 + i the configuration word of channel
// i (filter bits 0..2, 60 Hz rejection bit 3, 3-wire compensation bit 4,
// unit bit 5: ohm, sensor type bits 6..7).

#include "simmodel.h"
#include "simmodule.h"

namespace kalvix::sim::models {

int rtdParityCode(char parity);           // pemmet.cpp
char rtdParityOfCode(int code, char old); // pemmet.cpp

namespace {

constexpr int kComConf1 = 40035;
constexpr int kComConf2 = 40036;

} // namespace

SimModelDef pemmet2()
{
    SimModelDef m(22, QStringLiteral("Pemmet2"), 0);
    for (int i = 0; i < 4; ++i) {
        m.powerOn.append({40003 + i, quint16(215 + 10 * i)});
        m.powerOn.append({40016 + i, quint16(120 + i)});
        m.powerOn.append({40037 + i, 0x0011}); // PT100, °C, 3-wire compensation, "Avg."
    }
    m.showLine = [](SimRegisters& regs, const SimLineSettings& line) {
        const int code = baudCodeOf(line.baud);
        regs.put(kComConf1, quint16(((line.address & 0xFF) << 8) | rtdParityCode(line.parity)));
        regs.put(kComConf2, quint16((code < 0 ? 1 : code) << 8));
    };
    m.takeLine = [](const SimRegisters& regs, int reg, SimLineSettings& line) {
        const quint16 w = regs.get(reg);
        if (reg == kComConf1) {
            if ((w >> 8) != 0)
                line.address = w >> 8;
            line.parity = rtdParityOfCode(w & 3, line.parity);
        } else if (reg == kComConf2) {
            if (const int baud = baudOfCode(w >> 8); baud > 0)
                line.baud = baud;
        }
    };
    m.animate = [](SimRegisters& regs, qint64 step) {
        for (int i = 0; i < 4; ++i)
            regs.put(40003 + i, quint16(200 + 10 * i + (step / 10 + i) % 30));
    };
    return m;
}

} // namespace kalvix::sim::models
