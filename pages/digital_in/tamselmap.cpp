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
    auto flag = [](Flag f, const char* name, const char* caption, const char* title, Edit edit = Edit::Live) {
        const int bit = qCountTrailingZeroBits(quint16(f));
        return flagField(bit, QLatin1String(name), QLatin1String(caption), bitTip(RegFlags, bit, QLatin1String(title)),
                         edit);
    };
    // Usable only from release kSettingsFromRelease.
    auto later = [](FieldDecl f) {
        f.usableFromRelease = kSettingsFromRelease;
        return f;
    };
    WordDecl filter{RegFilter,
                    RegFilterEE,
                    1,
                    {valueField(0, 16, QStringLiteral("FilterDIN"), wordTip(RegFilter, QStringLiteral("Input Filter")),
                                kFilterLimits)}};
    WordDecl flags{
        RegFlags,
        RegFlagsEE,
        2,
        {flag(FlagFast, "CheckDIN1", "10KHz Counter", "Fast Reading Input 5"),
         flag(FlagNegate, "CheckDIN2", "Negate Inputs", "Negate Inputs"),
         // Shown only through the flag word: it has no handler.
         later(flag(FlagAutoreset, "CheckDIN3", "Autoreset Counters", "Autoreset Counters", Edit::Local)),
         later(flag(FlagDown, "CheckDIN4", "Down Counters", "Down Counters")),
         later(flag(FlagDelay, "CheckDIN5", "Delay 12ms ", "Latency Time")),
         later(flag(FlagParity, "CheckDIN6", "Parity ON/OFF", "Parity ON/OFF")),
         later(optionsField(4, QStringLiteral("OptionDIN1"), QStringLiteral("Even"), QStringLiteral("OptionDIN2"),
                            QStringLiteral("Odd"), bitTip(RegFlags, 4, QStringLiteral("Parity Type")), 3))}};
    // Bit 6 and the high byte have no control: kept as the module or a
    // settings file gave them, so the word is saved, loaded and written whole.
    flags.extraBits = 0xFF40;
    WordDecl baudAddress{RegBaudAddr, RegBaudAddrEE, 3,
                         addressBaudFields(RegBaudAddr, QStringLiteral("AddressDIN"), QStringLiteral("BaudDIN"), 3)};
    return {filter, flags, baudAddress};
}

} // namespace kalvix::tamsel
