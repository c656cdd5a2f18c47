#pragma once
// The first checks of a settings file that the Dravon and Meralt pages read
// themselves: every value a register image (a whole number from -32768 to
// 65535, either form of a 16-bit word), value 1 a 40002 word naming a type
// and filter of the lists; and a fault said in one wording that quotes the
// value's text.

#include "state.h"

#include <QString>
#include <optional>
#include <vector>

namespace kalvix::filevalues {

using Lines = decltype(SharedState::FileData);

struct Numbers {
    const Lines* lines = nullptr;
    std::vector<int> values; // as the file writes them; position 0 unused
    int typePosition = -1;   // the input type value 1 names

    // "Value n of the settings file ("text"): why".
    QString problem(int n, const QString& why) const;
};

// Values 1..count of a settings file; nothing, and the first problem, when
// the checks above fail.
std::optional<Numbers> read(const Lines& fd, int count, QString* why);

} // namespace kalvix::filevalues
