#pragma once
// A serial line's settings as the program writes them ("9600,n,8,1"), and
// the module's reply margin that the line's time-outs add to wire times.

#include <QString>
#include <QtGlobal>

class QSerialPort;

namespace kalvix {

// The module's reply margin (setting Modbus/ResponseMarginMs): a value
// outside 0..kMaxResponseMarginMs is refused (the log says why) and the
// default used.
constexpr int kDefaultResponseMarginMs = 100;
constexpr int kMaxResponseMarginMs = 60000;

// Parse "9600,n,8,1". Returns false on a malformed text.
struct SerialSettings {
    int baud = 9600;
    char parity = 'n'; // 'n', 'e', 'o'
    int dataBits = 8;
    int stopBits = 1;
};
bool parseSerialSettings(const QString& text, SerialSettings* out);
// Sets an open serial port to these settings, without flow control; false
// when the port refuses one of them (its errorString() says why).
bool applySerialSettings(QSerialPort& port, const SerialSettings& settings);

// `text` parsed, or the default settings when it is malformed.
SerialSettings settingsOrDefault(const QString& text);

// Bits on the wire per character: start, data, parity, stop.
int bitsPerChar(const SerialSettings& s);
// The time-out of one reply on a line of these settings: the wire time of
// the request and its reply, rounded up to whole milliseconds, plus the
// margin; in microseconds (64-bit throughout: no margin wraps it round).
qint64 lineReplyTimeoutUs(const SerialSettings& s, int marginMs, int requestBytes, int replyBytes);
// The 3.5-character silence between frames, in microseconds.
qint64 lineGapUs(const SerialSettings& s);
// The margin in force (setting Modbus/ResponseMarginMs): a value outside
// 0..kMaxResponseMarginMs, or no number, is refused with a warning in the
// log, and the default used.
int responseMarginMs();

} // namespace kalvix
