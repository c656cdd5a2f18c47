/*
 * Keeps the table of input types and the bar full scale of each input. List entries and full
 * scales both come from inputTypes, so they cannot drift apart.
 */
#include "thermocouple.h"

namespace kalvix::thermocouple {

const QList<InputType>& inputTypes()
{
    // Built once at first use, so the returned reference stays valid. For the thermocouples the
    // scale is the upper limit in tenths, as 1000.0 gives 10000 for TC-J; the mV row does not
    // follow that rule.
    static const QList<InputType> types = {
        {0, QStringLiteral("mV (-80 .. +80)"), 16000},
        {1, QStringLiteral("TC-J (-200.0 .. 1000.0 \u00B0C)"), 10000},
        {2, QStringLiteral("TC-K (-250.0 .. 1200.0 \u00B0C)"), 12000},
        {3, QStringLiteral("TC-R (0 .. 1750.0 \u00B0C)"), 17500},
        {4, QStringLiteral("TC-S (0 .. 1750.0 \u00B0C)"), 17500},
        {5, QStringLiteral("TC-T (-200.0 .. 400.0 \u00B0C)"), 4000},
        {6, QStringLiteral("TC-B (0 .. 1800.0 \u00B0C)"), 18000},
        {7, QStringLiteral("TC-E (-200.0 .. 800.0 \u00B0C)"), 8000},
        {8, QStringLiteral("TC-N (-200.0 .. 1300.0 \u00B0C)"), 13000},
    };
    return types;
}

QList<QPair<int, QString>> inputTypeItems()
{
    QList<QPair<int, QString>> items;
    for (const InputType& t : inputTypes())
        items << qMakePair(t.code, t.text);
    return items;
}

QList<QPair<int, QString>> filterItems()
{
    QList<QPair<int, QString>> items;
    for (int f = 0; f <= 6; ++f)
        items << qMakePair(f, QString::number(f));
    return items;
}

std::optional<int> fullScaleOfType(int code)
{
    for (const InputType& t : inputTypes())
        if (t.code == code)
            return t.fullScale;
    return std::nullopt;
}

// Until this runs the scales are 0 and firstUnset returns 1.
void FullScales::InitFullScaleTC() { m_scale.fill(16000); }

bool FullScales::SetFullScaleTC(int input, int type)
{
    const std::optional<int> scale = fullScaleOfType(type);
    // Both arguments are checked before anything is stored. Input 2 with type 5 then puts 4000
    // into element 1.
    if (input < 1 || input > kInputs || !scale)
        return false;
    m_scale[static_cast<size_t>(input - 1)] = *scale;
    return true;
}

int FullScales::at(int input) const
{
    return input >= 1 && input <= kInputs ? m_scale[static_cast<size_t>(input - 1)] : 0;
}

int FullScales::firstUnset() const
{
    for (int i = 1; i <= kInputs; ++i)
        if (at(i) < 1)
            return i;
    return 0;
}

} // namespace kalvix::thermocouple
