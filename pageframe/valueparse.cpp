/*
 * Converts between number texts and integers without floating point, so no decimal is lost to
 * rounding. Text box numbers are split by numberParts(), on which both the plain check and
 * decimalUnits() rest, while label texts go through wholeNumber() and a range test. A point or a
 * comma is accepted on the way in; the system's sign is written on the way out.
 */
#include "valueparse.h"

#include "settingsfile.h"

#include <QLocale>
#include <QRegularExpression>

namespace kalvix {

namespace {

// Sign, whole part (-1 when it has more than six digits), decimal digits of
// a number text.
struct NumberParts {
    bool negative = false;
    qint64 whole = 0;
    QString decimals;
};

std::optional<NumberParts> numberParts(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(?:[.,](\\d*))?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt; // also "", "-", "."
    const QString whole = m.captured(2);
    // The -1 keeps a long number a number for isNumberText() while decimalUnits() refuses it.
    // Leading zeros count as digits, so "0000001" is refused there too.
    return NumberParts{m.captured(1) == QLatin1String("-"), whole.size() <= 6 ? whole.toLongLong() : -1, m.captured(3)};
}

QString systemDecimalSign() { return QLocale().decimalPoint(); }

} // namespace

QString outsideLimits(const QString& what, const QString& text, EntryLimits l)
{
    return QStringLiteral("the %1 \"%2\" is not a whole number from %3 to %4").arg(what, text).arg(l.min).arg(l.max);
}

std::optional<int> labelNumber(const QString& what, const QString& text, EntryLimits limits, EntryLimits shown,
                               ValueUse use, QString* why)
{
    // With limits 1 to 255 and a signed word as the shown range, "300" is refused for Write and
    // taken for File.
    const EntryLimits l = use == ValueUse::Write ? limits : shown;
    const std::optional<int> n = wholeNumber(text);
    if (!n || *n < l.min || *n > l.max) {
        if (why)
            *why = outsideLimits(what, text, l);
        return std::nullopt;
    }
    return *n;
}

bool isNumberText(const QString& text) { return numberParts(text).has_value(); }

QString withSystemDecimalSign(const QString& text)
{
    if (!isNumberText(text))
        return text;
    static const QRegularExpression sign(QStringLiteral("[.,]"));
    QString out = text;
    return out.replace(sign, systemDecimalSign());
}

std::optional<qint64> decimalUnits(const QString& text, int decimals)
{
    const auto p = numberParts(text);
    if (!p || p->whole < 0)
        return std::nullopt;
    QString digits = p->decimals;
    // Zeros go before the count, so with one decimal "2.50" fits and gives 25, while "2.55" is
    // refused.
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.size() > decimals)
        return std::nullopt;
    qint64 units = p->whole;
    // Missing decimals count as 0: "-0,5" with two decimals runs 0, 5, 50 and is negated last, as
    // a whole part of 0 cannot carry the sign.
    for (int i = 0; i < decimals; ++i)
        units = units * 10 + (i < digits.size() ? digits.at(i).digitValue() : 0);
    return p->negative ? -units : units;
}

QString unitsText(int units, int decimals)
{
    const QString sign = units < 0 ? QStringLiteral("-") : QString();
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Widened before negating, because the lowest int has no positive counterpart in an int.
    const qint64 magnitude = units < 0 ? -qint64(units) : qint64(units);
    const QString whole = sign + QString::number(magnitude / scale);
    if (decimals <= 0)
        return whole;
    // Padding keeps the zeros after the sign: 205 with two decimals leaves 5, written "05", giving
    // 2.05.
    return whole + systemDecimalSign() + QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QLatin1Char('0'));
}

} // namespace kalvix
