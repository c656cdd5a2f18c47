#pragma once
// The Pemmet module's configuration words (the Yarvel module's are the
// same, for channels 0 to 2), declared: the page shows them, builds them
// and switches their controls from these declarations. The registers take
// effect at once: each word is its own "EEPROM copy".
//
//   40035 COM_CONF1  address bits 0..7; parity code bits 8..9 (0 none, 1 even,
//                    2 odd); baud code bits 10..12; bits 13..15 zero
//   40040 SYS_CONF   units bits 0..1 (Kelvin, Celsius, Farenheit, Rankine);
//                    decimal digits bits 3..4 (0..2); DIN coefficients bit 5
//   40062 + 16 c     CFG_RTD of channel c: dump factor bits 0..2; below
//                    release 18 the sensor code in bits 8..10 (0 PT100,
//                    1 PT500, 2 PT1000, 3 NI100; 4..7 shown as PT100); from
//                    release 18 bits 8..9 (3 NI100, anything else PT100;
//                    written 0 or 3) and bit 10 set for a resistance instead
//                    of a temperature
//   40063 + 16 c     range word: PT100 range bits 12..13 (3 shown as 2),
//                    down-scale on a burned-out sensor bit 14; switched with
//                    the settings only from release 18
//
// The settings file holds COM_CONF1, SYS_CONF and the four CFG_RTD words.

#include "rtdrow.h"
#include "settingfields.h"

#include <QString>

namespace kalvix::pemmet {

constexpr int RegModel = 40001;
constexpr int RegStatus = rtd::RegStatus;
constexpr int RegComConf1 = rtd::RegComConf1;
constexpr int RegSysConf = 40040;
constexpr int cfgRegister(int c) { return 40062 + 16 * c; }
constexpr int rangeRegister(int c) { return 40063 + 16 * c; }
// The channel of a CFG_RTD or range register; -1 for any other register.
int channelOf(int reg);

// From this release on the channel word codes the sensor in two bits and
// the value kind in bit 10.
constexpr int kNewCodingFromRelease = 18;

// The module a model code stands for: the Yarvel (9) has three channels,
// the Pemmet (8) four.
constexpr int kYarvelCode = 9;
inline int channelsOf(int modelCode) { return modelCode == kYarvelCode ? 3 : 4; }
inline QString modelNameOf(int modelCode)
{
    return modelCode == kYarvelCode ? QStringLiteral("Yarvel") : QStringLiteral("Pemmet");
}

// The sensor list as the page is made, before a module was read.
QStringList designSensorItems();

QList<WordDecl> settingWords();

} // namespace kalvix::pemmet
