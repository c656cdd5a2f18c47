/*
 * Turns settings file lines into checked integers and an input type position, stopping at the
 * first fault.
 */
#include "filevalues.h"

#include "inputtypes.h"
#include "pagetable.h"
#include "settingsfile.h"

namespace kalvix::filevalues {

QString Numbers::problem(int n, const QString& why) const
{
    return fileValueProblem(n, (*lines)[static_cast<size_t>(n)], why);
}

std::optional<Numbers> read(const Lines& fd, int count, QString* why)
{
    // The extra slot lets values[n] match line n; the result points into fd, which must outlive
    // it.
    Numbers out{&fd, std::vector<int>(static_cast<size_t>(count) + 1, 0), -1};
    for (int n = 1; n <= count; ++n) {
        const QString& text = fd[static_cast<size_t>(n)];
        if (!settingsWord(text)) {
            *why = out.problem(n, QStringLiteral("not a whole number from -32768 to 65535"));
            return std::nullopt;
        }
        // Kept as written: 65535 and -1 stay different here, though both are the word 0xFFFF.
        out.values[static_cast<size_t>(n)] = *wholeNumber(text);
    }
    QString wrongType;
    // Reads values[1], so count must be at least 1.
    const std::optional<int> type = inputtypes::fileTypePosition(out.values[1], &wrongType);
    if (!type) {
        *why = out.problem(1, wrongType);
        return std::nullopt;
    }
    out.typePosition = *type;
    return out;
}

} // namespace kalvix::filevalues
