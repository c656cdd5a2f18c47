#pragma once
// The four-input analog module as the Gaveth and Lintor pages see it: the
// register map they share (the Lintor module lays out 40003 upward as the
// Gaveth module does), the polled blocks, and which control of an input's
// frame shows which register. Pure data and arithmetic: no widget, no line.

#include "settingfields.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kalvix::analog {

inline constexpr int kInputs = 4;

// Holding registers.
inline constexpr int RegBaudAddr = 40002;    // Gaveth: (L) address, bits 8..10 baud code
inline constexpr int RegFlags = 40003;       // flag word
inline constexpr int RegFilter1 = 40004;     // 40004..40007: filters 0..6
inline constexpr int RegFullScale1 = 40008;  // 40008..40011: full scales, signed
inline constexpr int RegStartScale1 = 40012; // 40012..40015: start scales, signed
inline constexpr int RegStatus = 40016;      // bits 8..15 over/underflow; write 1: reset
inline constexpr int RegScaled1 = 40017;     // 40017..40020: scaled values 0..10000
inline constexpr int RegRaw1 = 40021;        // 40021..40024: raw values, signed
inline constexpr int RegBaudAddrEE = 40066;  // EEPROM copy of 40002

// Start reads the settings block, then the value block, which it polls.
inline constexpr int kSettingsBlock = RegBaudAddr; // 11 registers into ReadBuffer 1..11
inline constexpr int kSettingsCount = 11;
// The ReadBuffer element of a register of the settings block.
inline constexpr int settingsElementOf(int reg) { return reg - kSettingsBlock + 1; }
inline constexpr int kValueBlock = RegStartScale1 + 1; // 12 registers into ReadBuffer 1..12
inline constexpr int kValueCount = 12;

// The full scale a raw value is measured against on the meters.
inline constexpr int kMeterFullScale = 10000;
// What a scale may be.
inline constexpr EntryLimits kScaleLimits{-10000, 10000};
// Filter list entries "0" to "6".
inline constexpr int kFilterMax = 6;

// Indexes of an input's labels in the value-label array (0..15).
inline constexpr std::array<int, kInputs> kStartScaleIndex{0, 6, 10, 14};
inline constexpr std::array<int, kInputs> kFullScaleIndex{1, 7, 11, 15};
inline constexpr std::array<int, kInputs> kScaledIndex{2, 5, 9, 13};
inline constexpr std::array<int, kInputs> kRawIndex{3, 4, 8, 12};

// Lamps 0..7: per input first its underflow lamp (2i), then its overflow
// lamp (2i + 1). Bit 8 is the overflow of input 1 (lamp 1), bit 9 its
// underflow (lamp 0), bit 10 the overflow of input 2 (lamp 3), ... bit 15 the
// underflow of input 4 (lamp 6), as the lamps' tooltips say.
inline constexpr int kLamps = 8;
int lampBit(int lamp);
bool lampOn(quint16 status, int lamp);
// "40016.8 - Overflow input 1", "40016.9 - Underflow input 1", ...
QString lampTooltip(int lamp);

// Places in the settings file (both pages): 1 the baud/address word (the
// Lintor page, which shows none, writes "0"), 2 the flag word, then the
// filters, the full scales and the start scales of inputs 1 to 4.
inline constexpr int kBaudAddrFilePlace = 1;
inline constexpr int kFlagsFilePlace = 2;
inline constexpr int kFilterFilePlace = 3;
inline constexpr int kFullScaleFilePlace = 7;
inline constexpr int kStartScaleFilePlace = 11;
inline constexpr int kFileValues = 14;

// The filter and scale words of the four inputs, their controls named after
// the page: filters `filterArray`(0..3), scales `scaleArray`(index table),
// with the page's tooltips by input, and their places in the settings file.
struct InputTooltips {
    QStringList filter; // inputs 1..4
    QStringList start;
    QStringList full;
};
QList<WordDecl> inputWords(const QString& filterArray, const QString& scaleArray, const InputTooltips& tips);

} // namespace kalvix::analog
