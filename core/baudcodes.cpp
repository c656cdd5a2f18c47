/*
 * Maps baud codes to rates and back. One switch serves both directions, but the two lists repeat
 * its pairs by hand in rising order of rate, so a changed code has to be changed there too.
 */
#include "baudcodes.h"

namespace kalvix {

bool isBaudCode(int code) { return baudRateOfCode(code) != 0; }

int baudRateOfCode(int code)
{
    switch (code) {
    case 0:
        return 4800;
    case 1:
        return 9600;
    case 2:
        return 19200;
    case 3:
        return 38400;
    case 4:
        return 57600;
    case 6:
        return 1200;
    case 7:
        return 2400;
    default:
        // 0 marks a code without a rate, such as 5; isBaudCode relies on it.
        return 0;
    }
}

int baudCodeOfRate(int rate)
{
    // The bound must cover the highest code in the switch: 2400 is found only at 7.
    for (int code = 0; code <= 7; ++code)
        if (baudRateOfCode(code) == rate)
            return code;
    return -1;
}

const QList<BaudEntry>& sevenBaudRates()
{
    static const QList<BaudEntry> list = {
        {QStringLiteral("1200"), 6},  {QStringLiteral("2400"), 7},  {QStringLiteral("4800"), 0},
        {QStringLiteral("9600"), 1},  {QStringLiteral("19200"), 2}, {QStringLiteral("38400"), 3},
        {QStringLiteral("57600"), 4},
    };
    return list;
}

const QList<BaudEntry>& fiveBaudRates()
{
    static const QList<BaudEntry> list = {
        {QStringLiteral("4800"), 0},  {QStringLiteral("9600"), 1},  {QStringLiteral("19200"), 2},
        {QStringLiteral("38400"), 3}, {QStringLiteral("57600"), 4},
    };
    return list;
}

QString firmwareLabelText(int release, bool plainDigits)
{
    // A non-negative number is written with a blank in place of its sign.
    const QString digits = QString::number(release);
    // With plainDigits false, 12 is appended as " 12" and -1 as "-1", its sign filling the blank's
    // place.
    if (plainDigits || release < 0)
        return firmwareLabelEmpty() + digits;
    return firmwareLabelEmpty() + QLatin1Char(' ') + digits;
}

} // namespace kalvix
