#include "tamselmap.h"

#include "baudcodes.h"

#include <cmath>

namespace kalvix::tamsel {

bool inputOn(quint16 status, int input) { return (status >> input) & 1u; }

bool overflowOn(quint16 status, int input) { return (status >> (8 + input)) & 1u; }

double counterQuotient(quint16 counter) { return counter * 100.0 / 65535.0; }

int meterUpdate(quint16 counter, int currentPercent)
{
    const double q = counterQuotient(counter);
    if (q == static_cast<double>(currentPercent))
        return -1;
    // q lies in 0..100 by construction; round half away from zero.
    return static_cast<int>(std::lround(q));
}

QList<WordDecl> settingWords()
{
    using Edit = FieldDecl::Edit;
    auto flag = [](Flag f, const char* name, const char* caption, const char* tip,
                   Edit edit = Edit::Live) {
        return flagField(qCountTrailingZeroBits(quint16(f)), QLatin1String(name), QLatin1String(caption),
                         QLatin1String(tip), edit);
    };
    WordDecl filter{RegFilter, RegFilterEE, 1,
                    {valueField(0, 16, QStringLiteral("FilterDIN"), QStringLiteral("40008 - Input Filter"),
                                kFilterLimits)}};
    WordDecl flags{RegFlags, RegFlagsEE, 2,
                   {flag(FlagFast, "CheckDIN1", "10KHz Counter", "40009.7 - Fast Reading Input 5"),
                    flag(FlagNegate, "CheckDIN2", "Negate Inputs", "40009.0 - Negate Inputs"),
                    // Shown only through the flag word: it has no handler.
                    flag(FlagAutoreset, "CheckDIN3", "Autoreset Counters", "40009.5 - Autoreset Counters",
                         Edit::Local),
                    flag(FlagDown, "CheckDIN4", "Down Counters", "40009.1 - Down Counters"),
                    flag(FlagDelay, "CheckDIN5", "Delay 12ms ", "40009.2 - Latency Time"),
                    flag(FlagParity, "CheckDIN6", "Parity ON/OFF", "40009.3 - Parity ON/OFF"),
                    optionsField(4, QStringLiteral("OptionDIN1"), QStringLiteral("Even"),
                                 QStringLiteral("OptionDIN2"), QStringLiteral("Odd"),
                                 QStringLiteral("40009.4 - Parity Type"), 3)}};
    // Bit 6 and the high byte have no control: kept as the module or a
    // settings file gave them, so the word is saved, loaded and written whole.
    flags.extraBits = 0xFF40;
    WordDecl baudAddress{RegBaudAddr, RegBaudAddrEE, 3,
                         {valueField(0, 8, QStringLiteral("AddressDIN"), QStringLiteral("40010(L) - Module Address"),
                                     kAddressLimits),
                          baudListField(8, 3, QStringLiteral("BaudDIN"), QStringLiteral("40010(H) - Module Baud Rate"))}};
    return {filter, flags, baudAddress};
}

} // namespace kalvix::tamsel
