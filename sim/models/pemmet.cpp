// Pemmet (code 8): four RTD inputs; no reset register, no EEPROM copies: the
// module takes its configuration registers at once.
//
// 40002 status (bit c: channel c unavailable; bit 4 + c: its sensor
// unconnected or damaged); 40003 + c the value of channel c; 40035 COM_CONF1
// (address in bits 0..7, parity code in bits 8..9: 0 none, 1 even, 2 odd;
// baud code in bits 10..12); 40040 SYS_CONF (units in bits 0..1, decimal
// digits in bits 3..4, DIN coefficients bit 5); per channel c CFG_RTD at
// 40062 + 16 c (dump factor bits 0..2, sensor and value kind in bits 8..10)
// and the range word after it (range bits 12..13, burn-out bit 14).
// The Yarvel (yarvel.cpp) is the same module with channels 0..2 only.

#include "simmodel.h"
#include "simmodule.h"

namespace kalvix::sim::models {

// The two-bit parity code of the RTD modules (0 none, 1 even, 2 odd), and the
// parity of a code (3 keeps `old`); Pemmet2 uses them too.
int rtdParityCode(char parity);
char rtdParityOfCode(int code, char old);

namespace {

constexpr int kComConf1 = 40035;

quint16 comConf1(const SimLineSettings& line, quint16 old)
{
    const int code = baudCodeOf(line.baud);
    return quint16((old & 0xE000) | ((code < 0 ? 1 : code) << 10) | (rtdParityCode(line.parity) << 8)
                   | (line.address & 0xFF));
}

} // namespace

int rtdParityCode(char parity) { return parity == 'e' ? 1 : parity == 'o' ? 2 : 0; }

char rtdParityOfCode(int code, char old) { return code == 0 ? 'n' : code == 1 ? 'e' : code == 2 ? 'o' : old; }

SimModelDef pemmetFamily(int code, const QString& name, int channels)
{
    SimModelDef m(code, name, 0);
    m.powerOn = {{40040, 0x09}}; // Celsius, one decimal digit, ANSI coefficients
    for (int c = 0; c < channels; ++c) {
        m.powerOn.append({40003 + c, quint16(215 + 10 * c)});
        m.powerOn.append({40062 + 16 * c, 0x0000});
        m.powerOn.append({40063 + 16 * c, 0x0000});
    }
    m.showLine = [](SimRegisters& regs, const SimLineSettings& line) {
        regs.put(kComConf1, comConf1(line, regs.get(kComConf1)));
    };
    m.takeLine = [](const SimRegisters& regs, int reg, SimLineSettings& line) {
        if (reg != kComConf1)
            return;
        const quint16 w = regs.get(kComConf1);
        if ((w & 0xFF) != 0)
            line.address = w & 0xFF;
        if (const int baud = baudOfCode((w >> 10) & 7); baud > 0)
            line.baud = baud;
        line.parity = rtdParityOfCode((w >> 8) & 3, line.parity);
    };
    m.animate = [channels](SimRegisters& regs, qint64 step) {
        for (int c = 0; c < channels; ++c)
            regs.put(40003 + c, quint16(200 + 10 * c + (step / 10 + c) % 30));
    };
    return m;
}

SimModelDef pemmet() { return pemmetFamily(8, QStringLiteral("Pemmet"), 4); }

} // namespace kalvix::sim::models
