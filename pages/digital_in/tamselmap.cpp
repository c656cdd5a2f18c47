#include "tamselmap.h"

#include "baudcodes.h"

#include <cmath>

namespace kalvix::tamsel {

QString reg(int registerNumber) { return QString::number(registerNumber); }

bool inputOn(quint16 status, int input) { return (status >> input) & 1u; }

bool overflowOn(quint16 status, int input) { return (status >> (8 + input)) & 1u; }

quint16 clearOverflow(quint16 status, int input)
{
    return static_cast<quint16>(status & ~(0x0100u << input));
}

double counterQuotient(quint16 counter) { return counter * 100.0 / 65535.0; }

int meterUpdate(quint16 counter, int currentPercent)
{
    const double q = counterQuotient(counter);
    if (q == static_cast<double>(currentPercent))
        return -1;
    // q lies in 0..100 by construction; round half away from zero.
    return static_cast<int>(std::lround(q));
}

FlagView decodeFlags(quint16 flags)
{
    FlagView v;
    v.fast = flags & FlagFast;
    v.negate = flags & FlagNegate;
    v.autoreset = flags & FlagAutoreset;
    v.down = flags & FlagDown;
    v.delay = flags & FlagDelay;
    v.parity = flags & FlagParity;
    v.odd = flags & FlagOdd;
    return v;
}

quint16 withFlag(quint16 flags, Flag flag, bool on)
{
    return on ? static_cast<quint16>(flags | flag) : static_cast<quint16>(flags & ~flag);
}

BaudAddress decodeBaudAddress(quint16 word) { return {addressOfWord(word), baudCodeOfWord(word)}; }

quint16 encodeBaudAddress(int baudCode, int address)
{
    return static_cast<quint16>(baudAddressWord(baudCode & 0x07, address));
}

} // namespace kalvix::tamsel
