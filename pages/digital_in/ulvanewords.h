#pragma once
// The Ulvane module's register words and how the Ulvane page turns them into
// control states and back. Pure arithmetic: no widget, no request.
//
// Registers (holding, 16-bit):
//   40001  model code (high byte, 10) and firmware release (low byte)
//   40002  input states, bit k = input k+1
//   40003..40010  counters of inputs 1..8
//   40011/40012, 40013/40014  counters of inputs 9 and 10 (low word, high word)
//   40015  overflow flags, bit k = counter of input k+1
//   40016, 40017  values of measurements 1 and 2
//   40018  measure-type word (EEPROM copy 40082)
//   40019  input filter in ms (EEPROM copy 40083)
//   40020  flag word EPRFLG (EEPROM copy 40084)
//   40021  baud code (high byte) / slave address (low byte) (EEPROM copy 40085)
//   40022  module reset (write 1)

#include "settingfields.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace kalvix::ulvane {

inline constexpr int kInputs = 10;

// Holding registers.
inline constexpr int RegModel = 40001;
inline constexpr int RegInputs = 40002;      // bit k: input k+1
inline constexpr int RegCounter1 = 40003;    // 40003..40010: counters of inputs 1..8
inline constexpr int RegCounter9 = 40011;    // low word, then high word
inline constexpr int RegCounter10 = 40013;   // low word, then high word
inline constexpr int RegOverflow = 40015;    // bit k: counter of input k+1
inline constexpr int RegMeasure1 = 40016;    // 40016, 40017: measurements 1 and 2
inline constexpr int RegMeasureType = 40018; // the page's own, not a declared setting
inline constexpr int RegFilter = 40019;
inline constexpr int RegFlags = 40020;
inline constexpr int RegBaudAddr = 40021;
inline constexpr int RegReset = 40022;
inline constexpr int RegMeasureTypeEE = 40082; // EEPROM copies
inline constexpr int RegFilterEE = 40083;
inline constexpr int RegFlagsEE = 40084;
inline constexpr int RegBaudAddrEE = 40085;

inline constexpr int kBlockA = RegInputs;   // 40002..40010 into ReadBufferA
inline constexpr int kBlockB = RegCounter9; // 40011..40019 into ReadBufferB
inline constexpr int kBlockCount = 9;

// The six counting modes of inputs 9 and 10, items 0..5 of cbCombIngressi.
const QStringList& countingModeTexts();

// --- settings: flag word 40020, baud/address 40021, filter 40019 ---
// Their controls, limits, EEPROM copies and settings-file lines. The flag
// word's bits 8..13 hold the counting mode (one bit, or none for item 0).
QList<WordDecl> settingWords();

// --- measure-type word 40018 ---
const QStringList& inputTexts();       // "inp. #1".."inp. #10"
const QStringList& measureTypeTexts(); // "frequency", "period", "TON", "TOFF"
// Inputs 9 and 10 (items 8 and 9) measure frequency only.
bool frequencyOnly(int inputItem);

// One byte of the word: input number (item + 1) in bits 0..3, type in 4..7.
int measureByte(int inputItem, int typeItem);
// The word: measurement 2 in the high byte, measurement 1 in the low byte.
int measureWord(int inputItem0, int typeItem0, int inputItem1, int typeItem1);

// What one byte of the word selects. The items may name no list entry
// (input 0 gives item -1, input 11..15 item 10..14; type 4..7 or bit 7 set
// gives 4 or more): the page checks them against its lists.
struct MeasureSelection {
    int inputItem = 0; // input number - 1 (-1 for input 0)
    int typeItem = 0;  // bits 4..6, plus 128 when bit 7 is set
};
MeasureSelection decodeMeasureByte(int byte);

// From this release the baud list offers 1200 and 2400.
inline constexpr int kSevenRatesFromRelease = 2;

// --- display ---
// Counters 9 and 10: high word x 65536 + low word, unsigned.
quint32 counter32(quint32 lowWord, quint32 highWord);
// Share of a counter value in 65535 as a percentage, rounded to the nearest
// whole number and held within 0..100.
int meterPercent(double value);
// The fraction q = value x 100 / 65535 (unclamped).
double meterQuotient(double value);

// Numeric value of a polled buffer element; nullopt when it holds nothing.
std::optional<quint32> wordOf(const QVariant& element);

// --- conversions of captions and file lines ---
// A caption or file line taken as a whole number: a decimal number with a
// point or a comma, rounded half to even. nullopt when it is not a number.
std::optional<qint64> roundedNumber(const QString& text);
// The same, and within a signed 16-bit number.
std::optional<int> int16Number(const QString& text);

// The notice of the firmware rules for releases 0 and 1.
inline const QString kOldFirmwareNotice =
    QStringLiteral("FW Version  :1, down counters, delay, parity  checkboxes are disabled");

} // namespace kalvix::ulvane
