#pragma once
// The first checks of a settings file that the Dravon and Meralt pages read
// themselves: the number of values, every value a whole number, value 1 a
// 40002 word naming a type and filter of the lists; and a fault said in one
// wording that quotes the value's text.

#include "state.h"

#include <QString>
#include <optional>
#include <vector>

namespace kalvix::filevalues {

using Lines = decltype(SharedState::FileData);

struct Numbers {
    const Lines* lines = nullptr;
    std::vector<int> values; // position 0 unused
    int typePosition = -1;   // the input type value 1 names

    // "Value n of the settings file ("text"): why".
    QString problem(int n, const QString& why) const;
};

// The values of a `model` settings file of `count` values that should hold
// `expected`; nothing, and the first problem, when the checks above fail.
std::optional<Numbers> read(const Lines& fd, const QString& model, int expected, int count, QString* why);

} // namespace kalvix::filevalues
