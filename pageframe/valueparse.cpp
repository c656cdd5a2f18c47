#include "valueparse.h"

#include "settingsfile.h"

namespace kalvix {

QString outsideLimits(const QString& what, const QString& text, EntryLimits l)
{
    return QStringLiteral("the %1 \"%2\" is not a whole number from %3 to %4").arg(what, text).arg(l.min).arg(l.max);
}

std::optional<int> labelNumber(const QString& what, const QString& text, EntryLimits limits, EntryLimits shown,
                               ValueUse use, QString* why)
{
    const EntryLimits l = use == ValueUse::Write ? limits : shown;
    const std::optional<int> n = wholeNumber(text);
    if (!n || *n < l.min || *n > l.max) {
        if (why)
            *why = outsideLimits(what, text, l);
        return std::nullopt;
    }
    return *n;
}

} // namespace kalvix
