#include "korvikmap.h"

#include "digitaloutpages.h"

namespace kalvix::korvik {

QList<WordDecl> settingWords()
{
    auto flag = [](Flag f, const char* name, const char* caption, const char* tip) {
        return flagField(qCountTrailingZeroBits(quint16(f)), QLatin1String(name), QLatin1String(caption),
                         QLatin1String(tip));
    };
    // The safe states have no control of the binder (the page's buttons show
    // bits 0..4, one for each output). The word is kept whole, the module's
    // other bits with it: saved, loaded and written as it stands.
    WordDecl safeStates{RegSafeStates, 0, 1, {}, 0xFFFF};
    WordDecl safeTime{RegSafeTime, 0, 2,
                      {valueField(0, 16, QStringLiteral("SafetimeDOUT"), QStringLiteral("40004 - Safe Time"),
                                  kKorvikSafeTimeLimits)}};
    // Bits 1, 5 and the high byte have no control: kept as the module or a
    // settings file gave them, so the word is saved, loaded and written whole.
    WordDecl flags{RegFlags, 0, 3,
                   {flag(FlagSafeState, "CheckDOUT1", "Safe State Set", "40005.7 - Safe state Off/On"),
                    flag(FlagNegate, "CheckDOUT2", "Negate Outputs", "40005.0 - Negate Outputs"),
                    flag(FlagResetOnTx, "CheckDOUT3", "Reset on Tx", "40005.6 - Reset Comm Timer on Rx/Tx"),
                    flag(FlagDelay, "CheckDOUT4", "Delay 12ms ", "40005.2 - Latency Time"),
                    flag(FlagParity, "CheckDOUT5", "Parity ON/OFF", "40005.3 - Parity ON/OFF"),
                    optionsField(4, QStringLiteral("OptionDOUT1"), QStringLiteral("Even"),
                                 QStringLiteral("OptionDOUT2"), QStringLiteral("Odd"),
                                 QStringLiteral("40005.4 - Parity Type"), 3)},
                   0xFF22};
    WordDecl baudAddress{RegBaudAddr, 0, 4,
                         {valueField(0, 8, QStringLiteral("AddressDOUT"), QStringLiteral("40006(L) - Module Address"),
                                     kAddressLimits),
                          baudListField(8, 3, QStringLiteral("BaudDOUT"), QStringLiteral("40006(H) - Module Baud Rate"))}};
    return {safeStates, safeTime, flags, baudAddress};
}

} // namespace kalvix::korvik
