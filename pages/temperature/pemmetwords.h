#pragma once
// The Pemmet module's configuration words (the Yarvel module's are the
// same, for channels 0 to 2), as the page shows them and builds them. The
// registers take effect at once: there are no EEPROM copies.
//
//   40035 COM_CONF1  address bits 0..7; parity code bits 8..9 (0 none, 1 even,
//                    2 odd); baud code bits 10..12; bits 13..15 zero
//   40040 SYS_CONF   units bits 0..1 (Kelvin, Celsius, Farenheit, Rankine);
//                    decimal digits bits 3..4 (0..2); DIN coefficients bit 5
//   40062 + 16 c     CFG_RTD of channel c: dump factor bits 0..2; below
//                    release 18 the sensor code in bits 8..10 (0 PT100,
//                    1 PT500, 2 PT1000, 3 NI100); from release 18 bits 8..9
//                    (3 NI100, anything else PT100; written 0 or 3) and bit
//                    10 set for a resistance instead of a temperature
//   40063 + 16 c     range word: PT100 range bits 12..13 (3 taken as 2),
//                    down-scale on a burned-out sensor bit 14

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace kalvix::pemmet {

constexpr int RegModel = 40001;
constexpr int RegStatus = 40002;
constexpr int RegComConf1 = 40035;
constexpr int RegSysConf = 40040;
constexpr int cfgRegister(int c) { return 40062 + 16 * c; }
constexpr int rangeRegister(int c) { return 40063 + 16 * c; }
// The channel of a CFG_RTD or range register; -1 for any other register.
int channelOf(int reg);

constexpr int kNewCodingFromRelease = 18;
inline bool newCoding(int release) { return release >= kNewCodingFromRelease; }

// The sensor list of a firmware release.
QStringList sensorItems(bool newCoding);

struct ComConf1 {
    int address = 0;
    std::optional<int> baudCode; // none: code 5, no rate
    std::optional<int> parity;   // none: code 3
};
ComConf1 decodeComConf1(quint16 w);
quint16 encodeComConf1(int address, int baudCode, int parity);

struct SysConf {
    int units = 0;                // list position 0..3
    std::optional<int> decimals;  // none: code 3
    bool din = false;
};
SysConf decodeSysConf(quint16 w);
quint16 encodeSysConf(int units, int decimals, bool din);

struct ChannelWord {
    int sensorItem = 0;                 // position in the sensor list
    std::optional<bool> temperature;    // release 18 and above only
    int dump = 0;
};
ChannelWord decodeChannel(quint16 w, bool newCoding);
quint16 encodeChannel(int sensorItem, bool temperature, int dump, bool newCoding);

struct RangeWord {
    int range = 0; // list position 0..2
    bool burnOut = false;
};
RangeWord decodeRange(quint16 w);
quint16 encodeRange(int range, bool burnOut);

// Why a settings-file value (as the file writes it, -32768..65535) cannot
// stand for the word (empty when it can): only what the page itself would
// write is taken; an address outside 1..255 is Write EEPROM's to refuse.
QString comConf1Refusal(int value);
QString sysConfRefusal(int value);
QString channelRefusal(int value, bool newCoding);

} // namespace kalvix::pemmet
