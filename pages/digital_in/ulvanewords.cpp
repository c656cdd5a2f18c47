#include "ulvanewords.h"

#include "registers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalvix::ulvane {

const QStringList& countingModeTexts()
{
    static const QStringList texts{
        QStringLiteral("inc. 9 - inc.10"),
        QStringLiteral("dec. 9 - inc.10"),
        QStringLiteral("inc.9 - dec.10"),
        QStringLiteral("dec.9 - dec.10"),
        QStringLiteral("inc.9 - dec.9 "),
        QStringLiteral("clock 9 -if  IN10 =0  INC. TOT.9"),
    };
    return texts;
}

int countingModeItem(int flagWord)
{
    switch (flagWord & 0xFF00) {
    case 0x0000: return 0;
    case 0x0100: return 1;
    case 0x0200: return 2;
    case 0x0400: return 3;
    case 0x0800: return 4;
    case 0x1000: return 5;
    default: return -1;
    }
}

int countingModeBits(int item)
{
    if (item < 1 || item > 5)
        return 0;
    return 0x0100 << (item - 1);
}

int flagWord(const FlagControls& c)
{
    int w = 0;
    if (c.negate)
        w |= kFlagNegate;
    if (c.down)
        w |= kFlagDown;
    if (c.delay)
        w |= kFlagDelay;
    if (c.parity)
        w |= kFlagParity;
    if (c.odd)
        w |= kFlagOdd;
    return w | countingModeBits(c.countingItem);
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
    static const QStringList texts{QStringLiteral("frequency"), QStringLiteral("period"),
                                   QStringLiteral("TON"), QStringLiteral("TOFF")};
    return texts;
}

bool frequencyOnly(int inputItem) { return inputItem >= 8; }

int measureByte(int inputItem, int typeItem)
{
    return ((inputItem + 1) + ((typeItem * 16) & 0xF0)) & 0xFF;
}

int measureWord(int inputItem0, int typeItem0, int inputItem1, int typeItem1)
{
    const int high = measureByte(inputItem1, typeItem1);
    const int low = measureByte(inputItem0, typeItem0);
    return (WordShiftLeft8(high) + low) & 0xFFFF;
}

MeasureSelection decodeMeasureByte(int byte)
{
    byte &= 0xFF;
    MeasureSelection s;
    s.inputItem = std::max((byte & 15) - 1, 0);
    s.typeItem = ByteShiftRight4(byte);
    return s;
}

int commWordBaud(int word) { return (word & 0xFF00) >> 8; }

int commWordAddress(int word) { return word & 0xFF; }

int commWord(int code, int address) { return ((code * 256) | address) & 0xFFFF; }

quint32 counter32(quint32 lowWord, quint32 highWord)
{
    return ((highWord & 0xFFFFu) << 16) + (lowWord & 0xFFFFu);
}

double meterQuotient(double value) { return value * 100.0 / 65535.0; }

int meterPercent(double value)
{
    const double q = meterQuotient(value);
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
    return static_cast<quint32>(v & 0xFFFF);
}

std::optional<qint64> wholeNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    const double r = std::nearbyint(d); // default rounding: halves to even
    if (r > static_cast<double>(std::numeric_limits<qint32>::max()) * 65536.0
        || r < -static_cast<double>(std::numeric_limits<qint32>::max()) * 65536.0)
        return std::nullopt;
    return static_cast<qint64>(r);
}

std::optional<int> int16Number(const QString& text)
{
    const auto n = wholeNumber(text);
    if (!n || *n < -32768 || *n > 32767)
        return std::nullopt;
    return static_cast<int>(*n);
}

} // namespace kalvix::ulvane
