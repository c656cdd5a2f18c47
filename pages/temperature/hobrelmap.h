#pragma once
// The Hobrel module as its page sees it: registers, the blocks and the
// declared settings (baud/address, flag word, four input types, four filters).

#include "settingfields.h"
#include "thermocouple.h"

#include <QList>

namespace kalvix::hobrel {

using thermocouple::kInputs;

// Holding registers.
inline constexpr int RegBaudAddr = 40002; // (L) slave address, (H) baud code
using thermocouple::RegFilter1;
using thermocouple::RegFlags; // bit 1 speed-up, 2 delay 12 ms, 3 parity on, 4 odd
using thermocouple::RegStatus;
using thermocouple::RegType1;
using thermocouple::RegValue1;
inline constexpr int RegBaudAddrEE = 40066; // EEPROM copy of 40002, what the page shows

// From this firmware release the baud list offers 1200 and 2400, and the
// inputs can be calibrated.
inline constexpr int kSevenRatesFromRelease = 3;

// The settings block read at Start (thermocouple::kStartBlock) lands in
// ReadBuffer elements 1..10, and a settings file's ten values go to the same
// elements: element e holds register 40001 + e.
inline constexpr int kSettingsBlock = thermocouple::kStartBlock;
inline constexpr int kSettingsCount = thermocouple::kStartCount;
inline constexpr int registerOfElement(int element) { return thermocouple::registerOfStartElement(element); }

// The polled block 40012..40016 in ReadBuffer elements 1..5.
using thermocouple::ElemStatus;
using thermocouple::ElemValue1;

// Settings in file order: 40002, 40003, 40004..40007, 40008..40011, with
// their EEPROM copies at + 64.
QList<WordDecl> settingWords();

} // namespace kalvix::hobrel
