#include "korvikmap.h"

#include "digitaloutpages.h"

namespace kalvix::korvik {

QList<WordDecl> settingWords()
{
    auto flag = [](Flag f, const char* name, const char* caption, const char* title) {
        const int bit = qCountTrailingZeroBits(quint16(f));
        return flagField(bit, QLatin1String(name), QLatin1String(caption), bitTip(RegFlags, bit, QLatin1String(title)));
    };
    // Usable only above the old firmware release.
    auto later = [](FieldDecl f) {
        f.usableFromRelease = kOldFirmwareRelease + 1;
        return f;
    };
    // The safe states have no control of the binder (the page's buttons show
    // bits 0..4, one for each output). The word is kept whole, the module's
    // other bits with it: saved, loaded and written as it stands.
    WordDecl safeStates{RegSafeStates, 0, 1, {}, 0xFFFF};
    WordDecl safeTime{RegSafeTime,
                      0,
                      2,
                      {valueField(0, 16, QStringLiteral("SafetimeDOUT"),
                                  wordTip(RegSafeTime, QStringLiteral("Safe Time")), kKorvikSafeTimeLimits)}};
    // Bits 1, 5 and the high byte have no control: kept as the module or a
    // settings file gave them, so the word is saved, loaded and written whole.
    WordDecl flags{
        RegFlags,
        0,
        3,
        {flag(FlagSafeState, "CheckDOUT1", "Safe State Set", "Safe state Off/On"),
         flag(FlagNegate, "CheckDOUT2", "Negate Outputs", "Negate Outputs"),
         flag(FlagResetOnTx, "CheckDOUT3", "Reset on Tx", "Reset Comm Timer on Rx/Tx"),
         later(flag(FlagDelay, "CheckDOUT4", "Delay 12ms ", "Latency Time")),
         later(flag(FlagParity, "CheckDOUT5", "Parity ON/OFF", "Parity ON/OFF")),
         later(optionsField(4, QStringLiteral("OptionDOUT1"), QStringLiteral("Even"), QStringLiteral("OptionDOUT2"),
                            QStringLiteral("Odd"), bitTip(RegFlags, 4, QStringLiteral("Parity Type")), 3))},
        0xFF22};
    WordDecl baudAddress{RegBaudAddr, 0, 4,
                         addressBaudFields(RegBaudAddr, QStringLiteral("AddressDOUT"), QStringLiteral("BaudDOUT"), 3)};
    return {safeStates, safeTime, flags, baudAddress};
}

} // namespace kalvix::korvik
