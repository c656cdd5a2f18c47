#pragma once
// What the simulated module knows of a model, as a declaration.
//
// Each model has a file of its own in sim/models/ with a function that
// returns its SimModelDef, and one line in the list of sim/models/models.cpp.
// SimModule reads the declaration and holds no model of its own: a field left
// at its default means the model has no such thing, and a code without a
// declaration is a plain register file (see simmodule.h).

#include <QString>
#include <QVector>

#include <functional>

namespace kalvix::sim {

// Register access for a model's hooks (4xxxx numbers; outside the register
// file a read gives 0 and a write is dropped).
class SimRegisters {
public:
    virtual quint16 get(int reg) const = 0;
    virtual void put(int reg, quint16 value) = 0;

protected:
    ~SimRegisters() = default;
};

// The word that holds the module's slave address and baud code (code table:
// baudCodeOf() in simmodule.h). The module writes it, and its EEPROM copy,
// when its address or baud rate is set, and follows it after a restart.
struct SimCommWord {
    int reg = 0;          // 0: the model keeps no such word
    int codeShift = 8;    // the baud code is bits codeShift .. codeShift + codeBits - 1
    int codeBits = 3;     // 3: bits 8 to 10; 8: the high byte
    int addressShift = 0; // the address is addressBits bits from here
    int addressReg = 0;   // the address's own register (0: the same word); the
                          // other bits of either word are left as they are
    int addressBits = 8;  // the address's width

    // The address in the low byte; the baud code in bits 8 to 10, or in the high byte.
    static SimCommWord codeInBits8to10(int reg) { return {reg, 8, 3, 0}; }
    static SimCommWord codeInHighByte(int reg) { return {reg, 8, 8, 0}; }
    // The baud code in bits 8 to 10 of `codeReg`, the address in the high
    // byte of `addressReg`.
    static SimCommWord splitHighBytes(int addressReg, int codeReg) { return {codeReg, 8, 3, 8, addressReg}; }
    int addressMask() const { return (1 << addressBits) - 1; }
};

// The flag word that keeps the parity: bit `onBit` parity on, bit `oddBit`
// odd (clear: even).
struct SimParityFlags {
    int reg = 0; // 0: the model keeps no parity
    int onBit = 3;
    int oddBit = 4;
    // Instead of two flags, a code in bits onBit and onBit + 1: 0 none,
    // 1 even, 2 odd (3 counts as none).
    bool asCode = false;
};

// Register value at power-on; written to the register and its EEPROM copy.
struct SimRegValue {
    int reg = 0;
    quint16 value = 0;
};

// Registers first..last that a restart clears, keeping the bits of `keep`.
struct SimRegClear {
    int first = 0;
    int last = 0;
    quint16 keep = 0;
};

// The module's line settings: slave address, baud rate and parity ('n',
// 'e', 'o').
struct SimLineSettings {
    int address = 1;
    int baud = 9600;
    char parity = 'n';
};

struct SimModelDef {
    SimModelDef() = default;
    SimModelDef(int modelCode, const QString& modelName, int resetReg, SimCommWord comm = {})
        : code(modelCode), name(modelName), resetRegister(resetReg), commWord(comm)
    {}

    int code = 0; // high byte of 40001
    QString name;
    int resetRegister = 0; // writing 1 restarts the module; 0: none
    SimCommWord commWord;
    SimParityFlags parity;
    // false: the module takes its settings registers as they are written and
    // keeps no EEPROM copies at register + 64 (a restart copies nothing).
    bool eepromCopies = true;
    // A register that holds the firmware release as a whole word, besides
    // the low byte of 40001 (0: none).
    int releaseRegister = 0;
    // Working settings registers that take their EEPROM copies (+64) at a
    // restart. Empty: those whose copies were written since power-on.
    QVector<int> settingsRegs;
    QVector<SimRegValue> powerOn; // after the register file is cleared
    QVector<SimRegClear> restartClears;
    // A module that takes its configuration registers at once (no EEPROM
    // copies, no restart): `showLine` puts its line settings into those
    // registers (power-on, and whenever the simulator's address, baud rate or
    // parity is set); `takeLine` gives the settings after a write of `reg`
    // was answered (unchanged when the register holds none, or a value the
    // module cannot take).
    std::function<void(SimRegisters& regs, const SimLineSettings& line)> showLine;
    std::function<void(const SimRegisters& regs, int reg, SimLineSettings& line)> takeLine;
    // The demo's inputs and counters (--animate): called every 100 ms with
    // the step count since power-on (1, 2, ...).
    std::function<void(SimRegisters& regs, qint64 step)> animate;
    // Registers the module derives from others (a measured value from its
    // input and calibration): brought up to date before every read is answered.
    std::function<void(SimRegisters& regs)> beforeRead;
};

// The demo's input states at a step of the animation: input i (from 0) of
// `count` toggles every 200·(i + 1) ms, starting off; `negate` inverts them all.
quint16 simDemoInputs(qint64 step, int count, bool negate);
// Adds `step` to the 16-bit counter at `reg`, wrapping; true when it went
// over 65535 or under 0.
bool simDemoCount(SimRegisters& regs, int reg, int step);

// The registered models in the order of their list (ascending code); the
// first is the one a new SimModule starts as.
const QVector<SimModelDef>& simModelDefs();
// The declaration of a code; for a code without one, a plain register file
// named "Model<code>" without a reset register.
SimModelDef simModelDefByCode(int code);

} // namespace kalvix::sim
