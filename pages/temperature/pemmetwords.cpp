#include "pemmetwords.h"

#include "baudcodes.h"

namespace kalvix::pemmet {

int channelOf(int reg)
{
    for (int c = 0; c < 4; ++c)
        if (reg == cfgRegister(c) || reg == rangeRegister(c))
            return c;
    return -1;
}

QStringList sensorItems(bool newer)
{
    if (newer)
        return {QStringLiteral("PT100"), QStringLiteral("NI100")};
    return {QStringLiteral("0-PT100"), QStringLiteral("1-PT500"), QStringLiteral("2-PT1000"),
            QStringLiteral("3-NI100")};
}

ComConf1 decodeComConf1(quint16 w)
{
    ComConf1 c;
    c.address = w & 0xFF;
    const int baud = (w >> 10) & 7;
    if (isBaudCode(baud))
        c.baudCode = baud;
    const int parity = (w >> 8) & 3;
    if (parity != 3)
        c.parity = parity;
    return c;
}

quint16 encodeComConf1(int address, int baudCode, int parity)
{
    return static_cast<quint16>(((baudCode * 4 + parity) << 8) + address);
}

SysConf decodeSysConf(quint16 w)
{
    SysConf s;
    s.units = w & 3;
    const int d = (w & 24) >> 3;
    if (d < 3)
        s.decimals = d;
    s.din = w & 32;
    return s;
}

quint16 encodeSysConf(int units, int decimals, bool din)
{
    return static_cast<quint16>((units + 8 * decimals + (din ? 32 : 0)) & 0xFF);
}

ChannelWord decodeChannel(quint16 w, bool newer)
{
    ChannelWord ch;
    ch.dump = w & 7;
    if (newer) {
        ch.temperature = !(w & 0x400);
        ch.sensorItem = ((w >> 8) & 3) == 3 ? 1 : 0;
    } else {
        const int s = (w >> 8) & 7;
        ch.sensorItem = s <= 3 ? s : 0;
    }
    return ch;
}

quint16 encodeChannel(int sensorItem, bool temperature, int dump, bool newer)
{
    int s = sensorItem;
    if (newer) {
        if (s == 1)
            s = 3;
        if (!temperature)
            s += 4;
    }
    return static_cast<quint16>(s * 256 + dump);
}

RangeWord decodeRange(quint16 w)
{
    const int r = (w & 0x3000) >> 12;
    return {r == 3 ? 2 : r, bool(w & 0x4000)};
}

quint16 encodeRange(int range, bool burnOut) { return static_cast<quint16>(((range > 2 ? 2 : range) + (burnOut ? 4 : 0)) << 12); }

namespace {

QString bitsRefusal(int value, quint16 defined)
{
    const quint16 undefined = static_cast<quint16>(value & 0xFFFF) & ~defined;
    if (!undefined)
        return {};
    return QStringLiteral("%1 sets bits the module does not define (0x%2)")
        .arg(value)
        .arg(undefined, 4, 16, QLatin1Char('0'));
}

} // namespace

QString comConf1Refusal(int value)
{
    if (QString why = bitsRefusal(value, 0x1FFF); !why.isEmpty())
        return why;
    const quint16 w = static_cast<quint16>(value & 0xFFFF);
    const ComConf1 c = decodeComConf1(w);
    if (!c.baudCode)
        return QStringLiteral("%1 is not a baud rate code").arg((w >> 10) & 7);
    if (!c.parity)
        return QStringLiteral("3 is not a parity code");
    return {};
}

QString sysConfRefusal(int value)
{
    if (QString why = bitsRefusal(value, 0x003B); !why.isEmpty())
        return why;
    if (!decodeSysConf(static_cast<quint16>(value & 0xFFFF)).decimals)
        return QStringLiteral("3 decimal digits are not offered");
    return {};
}

QString channelRefusal(int value, bool newer)
{
    if (QString why = bitsRefusal(value, 0x0707); !why.isEmpty())
        return why;
    const quint16 w = static_cast<quint16>(value & 0xFFFF);
    const int code = newer ? (w >> 8) & 3 : (w >> 8) & 7;
    if (newer ? (code == 1 || code == 2) : code > 3)
        return QStringLiteral("sensor code %1 is not one this module's firmware offers").arg(code);
    return {};
}

} // namespace kalvix::pemmet
