/*
 * Checksums and times RTU frames; withCrc and crcOk both rest on crc16, so a non-empty body framed
 * by one passes the other.
 */
#include "simframe.h"

namespace kalvix::sim::frame {

std::uint16_t crc16(const char* data, int length)
{
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < length; ++i) {
        crc ^= static_cast<std::uint8_t>(data[i]);
        for (int bit = 0; bit < 8; ++bit) {
            const bool lsb = crc & 1u;
            crc >>= 1;
            if (lsb)
                crc ^= 0xA001;
        }
    }
    return crc;
}

bool crcOk(const QByteArray& frame)
{
    // The shortest frame accepted is one body byte plus the CRC.
    if (frame.size() < 3)
        return false;
    const int n = int(frame.size()) - 2;
    const std::uint16_t crc = crc16(frame.constData(), n);
    const auto lo = static_cast<std::uint8_t>(frame.at(n));
    const auto hi = static_cast<std::uint8_t>(frame.at(n + 1));
    return crc == std::uint16_t(lo | (hi << 8));
}

QByteArray withCrc(QByteArray body)
{
    const std::uint16_t crc = crc16(body.constData(), int(body.size()));
    body.append(char(crc & 0xFF));
    body.append(char(crc >> 8));
    return body;
}

std::int64_t charsTimeUs(int chars, int baud)
{
    if (baud <= 0)
        return 0;
    // Adding baud - 1 rounds up: 8 characters at 9600 baud take 8334 us. The product is 64-bit
    // because a 32-bit int would overflow from 215 characters.
    return (std::int64_t(chars) * 10 * 1000000 + baud - 1) / baud;
}

std::int64_t silenceUs(int baud)
{
    if (baud <= 0 || baud > 19200)
        return 1750;
    // 3.5 characters of 10 bits are 35 bits: 3646 us at 9600 baud, rounded up.
    return (std::int64_t(35) * 1000000 + baud - 1) / baud;
}

} // namespace kalvix::sim::frame
