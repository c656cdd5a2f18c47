#pragma once
// The Tamsel module as the Tamsel page sees it: its register map, the polled
// block, and the pure mapping from register words to what the page shows.
// Nothing here touches a widget or the line, so each rule can be checked on
// its own; the page (tamsel.cpp) applies these views to its controls.

#include "settingfields.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace kalvix::tamsel {

inline constexpr int kInputs = 5;

// Holding registers.
inline constexpr int RegModel = 40001;    // model code (H), firmware release (L)
inline constexpr int RegStatus = 40002;   // bits 0..4 inputs, bits 8..12 counter overflow
inline constexpr int RegCounter1 = 40003; // 40003..40007: counters of inputs 1..5
inline constexpr int RegFilter = 40008;   // input filter, ms
inline constexpr int RegFlags = 40009;    // flag word
inline constexpr int RegBaudAddr = 40010; // (L) slave address, bits 8..10 baud code
inline constexpr int RegReset = 40011;    // write 1: module restarts
inline constexpr int RegFilterEE = 40072; // EEPROM copies (register + 64)
inline constexpr int RegFlagsEE = 40073;
inline constexpr int RegBaudAddrEE = 40074;

// Polled block: 40002..40010 into ReadBuffer elements 1..9, unsigned words.
inline constexpr int kBlockCount = 9;
// ReadBuffer elements of the block:
inline constexpr int ElemStatus = 1;
inline constexpr int ElemCounter1 = 2; // 2..6
inline constexpr int ElemFilter = 7;
inline constexpr int ElemFlags = 8;
inline constexpr int ElemBaudAddr = 9;

// Flag word 40009.
enum Flag : quint16 {
    FlagNegate = 0x0001,    // "Negate Inputs"        CheckDIN2
    FlagDown = 0x0002,      // "Down Counters"        CheckDIN4
    FlagDelay = 0x0004,     // "Delay 12ms "          CheckDIN5
    FlagParity = 0x0008,    // "Parity ON/OFF"        CheckDIN6
    FlagOdd = 0x0010,       // parity type: 1 odd     OptionDIN2 / OptionDIN1
    FlagAutoreset = 0x0020, // "Autoreset Counters"   CheckDIN3 (shown only)
    FlagFast = 0x0080,      // "10KHz Counter"        CheckDIN1, "Fast" label
};

// From this firmware release the baud list offers 1200 and 2400.
inline constexpr int kSevenRatesFromRelease = 3;
// From this release the delay, parity and autoreset boxes and the parity
// options are usable.
inline constexpr int kSettingsFromRelease = 2;

// --- status word 40002 ---
bool inputOn(quint16 status, int input);    // input 0..4
bool overflowOn(quint16 status, int input); // input 0..4

// --- counters ---
// counter * 100 / 65535 as a floating-point quotient.
double counterQuotient(quint16 counter);
// The meter's new percent, or -1 when it is left alone: it is left alone only
// when the quotient equals its present percent exactly.
int meterUpdate(quint16 counter, int currentPercent);

// --- settings: filter 40008, flag word 40009, baud/address 40010 ---
// Their controls, limits, EEPROM copies and settings-file places.
QList<WordDecl> settingWords();

} // namespace kalvix::tamsel
