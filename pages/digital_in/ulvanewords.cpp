/*
 * Converts between register words, list items, captions and percentages with plain functions that
 * share no state, apart from text lists built once on first use. For the measure-type word,
 * measureByte packs an input and a type, measureWord joins two such bytes, and decodeMeasureByte
 * takes one apart again. The functions that read free input return nullopt when they cannot give a
 * number, so callers must test the result.
 */
#include "ulvanewords.h"

#include "registers.h"

#include <cmath>
#include <limits>

namespace kalvix::ulvane {

const QStringList& countingModeTexts()
{
    static const QStringList texts{
        QStringLiteral("inc. 9 - inc.10"), QStringLiteral("dec. 9 - inc.10"),
        QStringLiteral("inc.9 - dec.10"),  QStringLiteral("dec.9 - dec.10"),
        QStringLiteral("inc.9 - dec.9 "),  QStringLiteral("clock 9 -if  IN10 =0  INC. TOT.9"),
    };
    return texts;
}

QList<WordDecl> settingWords()
{
    auto flag = [](int bit, const char* name, const char* caption, const char* title) {
        return flagField(bit, QLatin1String(name), QLatin1String(caption), bitTip(RegFlags, bit, QLatin1String(title)));
    };
    QList<QPair<int, QString>> modes;
    const QStringList& texts = countingModeTexts();
    // Item 0 stands for no bit and each later item for one bit of its own: item 1 gives 1, item 5
    // gives 16, which is 0x1000 in the whole word. Reordering the texts would therefore change the
    // codes.
    for (int item = 0; item < texts.size(); ++item)
        modes.append({item == 0 ? 0 : 1 << (item - 1), texts[item]});

    WordDecl flags{
        RegFlags,
        RegFlagsEE,
        10,
        {flag(0, "CheckDIN2", "Negate Inputs", "Negate Inputs"), flag(1, "CheckDIN4", "Down Counters", "Down Counters"),
         flag(2, "CheckDIN5", "Delay 12ms ", "Latency Time"), flag(3, "CheckDIN6", "Parity ON/OFF", "Parity ON/OFF"),
         optionsField(4, QStringLiteral("OptionDIN1"), QStringLiteral("Even"), QStringLiteral("OptionDIN2"),
                      QStringLiteral("Odd"), bitTip(RegFlags, 4, QStringLiteral("Parity Type")), 3),
         codeListField(8, 6, QStringLiteral("cbCombIngressi"),
                       registerTip(QStringLiteral(" %1.8-%1.13,  setup inputs 9-10"), {RegFlags}), modes)}};
    WordDecl comm{RegBaudAddr, RegBaudAddrEE, 11,
                  addressBaudFields(RegBaudAddr, QStringLiteral("AddressDIN"), QStringLiteral("BaudDIN"), 8)};
    WordDecl filter{RegFilter,
                    RegFilterEE,
                    13,
                    {valueField(0, 16, QStringLiteral("FilterDIN"), wordTip(RegFilter, QStringLiteral("Input Filter")),
                                kFilterLimits)}};
    return {flags, comm, filter};
}

const QStringList& inputTexts()
{
    static const QStringList texts = [] {
        QStringList t;
        for (int i = 1; i <= kInputs; ++i)
            t << QStringLiteral("inp. #%1").arg(i);
        return t;
    }();
    return texts;
}

const QStringList& measureTypeTexts()
{
    static const QStringList texts{QStringLiteral("frequency"), QStringLiteral("period"), QStringLiteral("TON"),
                                   QStringLiteral("TOFF")};
    return texts;
}

bool frequencyOnly(int inputItem) { return inputItem >= 8; }

// For item 8 and type 1 the result is 9 + 0x10 = 0x19. An input item of -1 gives input number 0.
int measureByte(int inputItem, int typeItem) { return ((inputItem + 1) + ((typeItem * 16) & 0xF0)) & 0xFF; }

int measureWord(int inputItem0, int typeItem0, int inputItem1, int typeItem1)
{
    const int high = measureByte(inputItem1, typeItem1);
    const int low = measureByte(inputItem0, typeItem0);
    return (WordShiftLeft8(high) + low) & 0xFFFF;
}

// Undoes measureByte for types 0 to 7: 0x19 gives back item 8 and type 1.
MeasureSelection decodeMeasureByte(int byte)
{
    byte &= 0xFF;
    MeasureSelection s;
    s.inputItem = (byte & 15) - 1;
    s.typeItem = ByteShiftRight4(byte);
    return s;
}

quint32 counter32(quint32 lowWord, quint32 highWord) { return ((highWord & 0xFFFFu) << 16) + (lowWord & 0xFFFFu); }

double meterQuotient(double value) { return value * 100.0 / 65535.0; }

int meterPercent(double value)
{
    const double q = meterQuotient(value);
    // Written as a negation so that NaN also ends here; lround would have no usable result for it.
    if (!(q > 0))
        return 0;
    if (q >= 100)
        return 100;
    return static_cast<int>(std::lround(q));
}

std::optional<quint32> wordOf(const QVariant& element)
{
    if (!element.isValid() || element.isNull())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = element.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Only the low 16 bits count, so an element holding -1 comes out as 65535.
    return static_cast<quint32>(v & 0xFFFF);
}

std::optional<qint64> roundedNumber(const QString& text)
{
    QString t = text.trimmed();
    // With the comma turned into a point, 12,5 reads as 12.5 and rounds to 12, while 1,234.5 gets
    // two points and is refused.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    const double r = std::nearbyint(d); // default rounding: halves to even
    // The limit, about 1.4e14 either way, keeps the cast to qint64 within range.
    if (r > static_cast<double>(std::numeric_limits<qint32>::max()) * 65536.0
        || r < -static_cast<double>(std::numeric_limits<qint32>::max()) * 65536.0)
        return std::nullopt;
    return static_cast<qint64>(r);
}

std::optional<int> int16Number(const QString& text)
{
    const auto n = roundedNumber(text);
    // The range is tested after rounding: 32767.4 passes as 32767, but 32767.5 goes to 32768 and
    // is refused.
    if (!n || *n < -32768 || *n > 32767)
        return std::nullopt;
    return static_cast<int>(*n);
}

} // namespace kalvix::ulvane
