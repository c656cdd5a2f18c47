/*
 * Ties the lamps to bits of the status word and lists the filter and scale words of the four
 * inputs for the framework. lampOn() and lampTooltip() both go through lampBit(), so a lamp and
 * its tooltip refer to the same bit.
 */
#include "analogmap.h"

#include "modelpage.h"

namespace kalvix::analog {

// The XOR swaps the two lamps of an input: lamp 4 gets 8 + 5 = 13, lamp 5 gets 8 + 4 = 12.
int lampBit(int lamp) { return 8 + (lamp ^ 1); }

bool lampOn(quint16 status, int lamp) { return (status >> lampBit(lamp)) & 1u; }

QString lampTooltip(int lamp)
{
    const int input = lamp / 2 + 1;
    const char* what = (lamp & 1) ? "Overflow" : "Underflow";
    return bitTip(RegStatus, lampBit(lamp), QStringLiteral("%1 input %2").arg(QLatin1String(what)).arg(input));
}

QList<WordDecl> inputWords(const QString& filterArray, const QString& scaleArray, const InputTooltips& tips)
{
    QList<QPair<int, QString>> filterItems;
    for (int f = 0; f <= kFilterMax; ++f)
        filterItems << qMakePair(f, QString::number(f));

    // Kept in file order, places 3..14. Input 3 (i = 2) has filter 40006 at place 5, full scale
    // 40010 at 9 and start scale 40014 at 13.
    QList<WordDecl> words;
    for (int i = 0; i < kInputs; ++i)
        words << WordDecl{RegFilter1 + i,
                          0,
                          kFilterFilePlace + i,
                          // The whole word is the filter: a value beyond the
                          // list names no entry and leaves the selection.
                          {codeListField(0, 16, controlArrayName(filterArray, i), tips.filter.value(i), filterItems)}};
    for (int i = 0; i < kInputs; ++i)
        words << WordDecl{
            RegFullScale1 + i,
            0,
            kFullScaleFilePlace + i,
            {valueField(0, 16, controlArrayName(scaleArray, kFullScaleIndex[i]), tips.full.value(i), kScaleLimits)}};
    for (int i = 0; i < kInputs; ++i)
        words << WordDecl{
            RegStartScale1 + i,
            0,
            kStartScaleFilePlace + i,
            {valueField(0, 16, controlArrayName(scaleArray, kStartScaleIndex[i]), tips.start.value(i), kScaleLimits)}};
    return words;
}

} // namespace kalvix::analog
