#pragma once
// The Korvik module as the Korvik page sees it: its register map, the polled
// block and its declared settings. Nothing here touches a widget or the line.

#include "settingfields.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace kalvix::korvik {

inline constexpr int kOutputs = 5;
inline constexpr quint16 kAllOutputs = 0x001F; // bits 0..4 of the output and safe-state words

// Holding registers.
inline constexpr int RegModel = 40001;      // model code (H), firmware release (L)
inline constexpr int RegOutputs = 40002;    // bits 0..4: outputs 1..5
inline constexpr int RegSafeStates = 40003; // bits 0..4: safe state of outputs 1..5
inline constexpr int RegSafeTime = 40004;   // safe time
inline constexpr int RegFlags = 40005;      // flag word
inline constexpr int RegBaudAddr = 40006;   // (L) slave address, bits 8..10 baud code
inline constexpr int RegReset = 40007;      // write 1: the module restarts
inline constexpr int RegBaudAddrEE = 40070; // EEPROM copy of 40006 (copies are register + 64)

// Polled block 40002..40006 into ReadBuffer elements 1..5.
inline constexpr int kBlockStart = RegOutputs;
inline constexpr int kBlockCount = 5;
inline constexpr int ElemOutputs = 1;
inline constexpr int ElemSafeStates = 2;
inline constexpr int ElemSafeTime = 3;
inline constexpr int ElemFlags = 4;
inline constexpr int ElemBaudAddr = 5;

// Flag word 40005.
enum Flag : quint16 {
    FlagNegate = 0x0001,    // "Negate Outputs"  CheckDOUT2
    FlagDelay = 0x0004,     // "Delay 12ms "     CheckDOUT4
    FlagParity = 0x0008,    // "Parity ON/OFF"   CheckDOUT5
    FlagOdd = 0x0010,       // parity type       OptionDOUT2 / OptionDOUT1
    FlagResetOnTx = 0x0040, // "Reset on Tx"     CheckDOUT3
    FlagSafeState = 0x0080, // "Safe State Set"  CheckDOUT1
};

// Above this release the module has the delay and parity settings and the
// baud list offers 1200 and 2400.
inline constexpr int kOldFirmwareRelease = 2;
inline const QString kOldFirmwareNotice = QStringLiteral("FW version :1, ")
                                          + QStringLiteral("Delay 12ms and Parity checkboxes")
                                          + QStringLiteral("   are disabled");

// Bit of output (or safe state) n, 0..4.
inline quint16 outputMask(int n) { return static_cast<quint16>(1u << n); }
// A switch of one output or safe state. On: the other bits as they are.
// Off: the other outputs' bits 0..7 kept and the high byte cleared (a word
// of five outputs has nothing there).
inline quint16 toggled(quint16 word, int n)
{
    const quint16 mask = outputMask(n);
    return (word & mask) ? static_cast<quint16>(word & (0xFF - mask)) : static_cast<quint16>(word | mask);
}
// "Safe State Set" follows the safe states: on while any output has one.
inline bool anySafeState(quint16 safeStates) { return (safeStates & kAllOutputs) != 0; }

// The setting registers: safe states 40003 (the buttons are the page's own),
// safe time 40004, flag word 40005 and baud/address 40006, with their
// controls, limits, EEPROM copies 40067..40070 and settings-file places 1..4.
QList<WordDecl> settingWords();

} // namespace kalvix::korvik
