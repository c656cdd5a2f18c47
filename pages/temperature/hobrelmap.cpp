/*
 * Declares the Hobrel page's ten setting words, tying each register to its place in the settings
 * file and to the fields and controls that show it.
 */
#include "hobrelmap.h"

#include "thermocouple.h"

namespace kalvix::hobrel {

// The order matters to callers: hobrelRow moves the first EEPROM register to the end so that
// baud/address is written last, which holds only while that word is declared first.
QList<WordDecl> settingWords()
{
    using Edit = FieldDecl::Edit;
    // Every setting changes the page only; Write EEPROM sends it. While the
    // page polls its settings are disabled.
    WordDecl baudAddress{
        RegBaudAddr, RegBaudAddrEE, 1,
        addressBaudFields(RegBaudAddr, QStringLiteral("labAddressHobrel"), QStringLiteral("cbBaudHobrel"), 8)};
    // Bit and control index differ by one: CheckHobrel(0) stands for bit 1.
    auto flag = [&](int bit, int index, const char* caption, const char* title) {
        return flagField(bit, QStringLiteral("CheckHobrel(%1)").arg(index), QLatin1String(caption),
                         bitTip(RegFlags, bit, QLatin1String(title)), Edit::Local);
    };
    // The parity type in bit 4 is tied to the parity switch in bit 3: 8 is parity on and even, 24
    // is on and odd.
    WordDecl flags{
        RegFlags,
        0,
        2,
        {flag(1, 0, "Speed Up Acquisition", "Speed Up Acquisition"), flag(2, 1, "Delay 12ms", "Latency Time"),
         flag(3, 2, "Parity ON/OFF", "Parity ON/OFF"),
         optionsField(4, QStringLiteral("OptionEven"), QStringLiteral("Even"), QStringLiteral("OptionOdd"),
                      QStringLiteral("Odd"), bitTip(RegFlags, 4, QStringLiteral("Parity Type")), 3, Edit::Local)}};
    QList<WordDecl> words{baudAddress, flags};
    for (int i = 0; i < kInputs; ++i)
        words << WordDecl{RegType1 + i,
                          0,
                          3 + i,
                          {codeListField(0, 16, QStringLiteral("cbInputTypeHobrel(%1)").arg(i),
                                         wordTip(RegType1 + i, QStringLiteral("Input Type %1").arg(i + 1)),
                                         thermocouple::inputTypeItems())}};
    // The input types take places 3 to 6, so the filters start at 7; the third filter, register
    // 40010, gets place 9.
    for (int i = 0; i < kInputs; ++i)
        words << WordDecl{RegFilter1 + i,
                          0,
                          7 + i,
                          {codeListField(0, 16, QStringLiteral("cbFilterHobrel(%1)").arg(i),
                                         wordTip(RegFilter1 + i, QStringLiteral("Input Filter %1").arg(i + 1)),
                                         thermocouple::filterItems())}};
    return words;
}

} // namespace kalvix::hobrel
