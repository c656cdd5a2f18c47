#pragma once
// The simulator's own RTU frame helpers. Written apart from the program's
// master on purpose (bitwise CRC here), so the two check each other.

#include <QByteArray>
#include <cstdint>

namespace kalvix::sim::frame {

// CRC-16/MODBUS, bit by bit (polynomial 0xA001 reflected, start 0xFFFF).
std::uint16_t crc16(const char* data, int length);

// The frame's last two bytes are the CRC (low byte first) of the others.
bool crcOk(const QByteArray& frame);

// Appends the CRC, low byte first.
QByteArray withCrc(QByteArray body);

// Wire time of `chars` characters at 10 bits each, in microseconds.
std::int64_t charsTimeUs(int chars, int baud);
// The 3.5-character silence; 1750 us above 19200 baud.
std::int64_t silenceUs(int baud);

} // namespace kalvix::sim::frame
