/*
 * Holds the table of input types and turns it into list entries, entry limits and the packed type
 * and filter word. A word read from a module or file is split into list positions, shown through
 * selectType and selectFilter, and packed again by selectedBits. The type code is the list
 * position plus 1, while the filter code is the position itself, so the order of the table and of
 * the filter captions is part of the register format. Selecting a type ends in applyRow, which
 * carries the row's limits, default scales and unit into the bound labels and variables.
 */
#include "inputtypes.h"

#include "settingfields.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace kalvix::inputtypes {

const std::array<InputType, kTypes>& table()
{
    // The degree sign is a Latin-1 byte, hence fromLatin1 wherever these texts are read. The
    // literal is split after it because a following C would be taken as another hex digit of the
    // escape. A null default text means the label keeps what it shows.
    static const std::array<InputType, kTypes> rows{{
        {"mV (50 .. 10000)", 50, 10000, "mV", "10000", "0", nullptr, nullptr, true},
        {"Ohm (350 .. 15000)", 350, 15000, "Ohm", "15000", "0", nullptr, nullptr, true},
        {"uA (2000 .. 20000)", 2000, 20000, "uA", "20000", "0", nullptr, nullptr, true},
        {"PT100 (-200.0 .. 600.0 \xB0"
         "C)",
         -200, 600,
         "\xB0"
         "C",
         "600", "-200", "600", "-200", false},
        {"NI100 (-60 .. 180.0 \xB0"
         "C)",
         -60, 180,
         "\xB0"
         "C",
         "180", "-60", "180", "-60", false},
        {"TC-J (-200.0 .. 1000.0 \xB0"
         "C)",
         -200, 1000,
         "\xB0"
         "C",
         "1000", "-200", "1000", "-200", false},
        {"TC-K (-250.0 .. 1200.0 \xB0"
         "C)",
         -250, 1200,
         "\xB0"
         "C",
         "1200", "-250", "1200", "-250", false},
        {"TC-R (0 .. 1750.0 \xB0"
         "C)",
         0, 1750,
         "\xB0"
         "C",
         "1750", "0", "1750", "0", false},
        {"TC-S (0 .. 1750.0 \xB0"
         "C)",
         0, 1750,
         "\xB0"
         "C",
         "1750", "0", "1750", "0", false},
        {"TC-T (-200.0 .. 400.0 \xB0"
         "C)",
         -200, 400,
         "\xB0"
         "C",
         "400", "-200", "400", "-200", false},
        {"TC-B (0 .. 1800.0 \xB0"
         "C)",
         0, 1800,
         "\xB0"
         "C",
         "1800", "0", "1800", "0", false},
        {"TC-E (-200.0 .. 800.0 \xB0"
         "C)",
         -200, 800,
         "\xB0"
         "C",
         "800", "-200", "800", "-200", false},
        {"TC-N (-200.0 .. 1300.0 \xB0"
         "C)",
         -200, 1300,
         "\xB0"
         "C",
         "1300", "-200", "1300", "-200", false},
    }};
    return rows;
}

QString caption(int position) { return QString::fromLatin1(table().at(static_cast<size_t>(position)).caption); }
QString unit(int position) { return QString::fromLatin1(table().at(static_cast<size_t>(position)).unit); }

QStringList typeCaptions()
{
    QStringList out;
    for (int p = 0; p < kTypes; ++p)
        out << caption(p);
    return out;
}

QStringList filterCaptions()
{
    return {QStringLiteral("0 Sec"),  QStringLiteral("1 Sec"),  QStringLiteral("2 Sec"), QStringLiteral("5 Sec"),
            QStringLiteral("10 Sec"), QStringLiteral("20 Sec"), QStringLiteral("60 Sec")};
}

// Position 2 with filter 3 gives 3 * 256 | 3 = 0x0303. Both positions must be real selections: a
// filter of -1 would set every bit and wipe out the type.
int typeFilterWord(int typePosition, int filterPosition) { return (typePosition + 1) * 256 | filterPosition; }

// Code 0 yields position -1, which is a value and not nullopt, so callers must test for both.
// 0x0303 yields 2.
std::optional<int> typePositionOf(int word)
{
    const int code = (word >> 8) & 0xFF;
    if (code > kTypes)
        return std::nullopt;
    return code - 1;
}

// Without a valid type the limits already in force are handed back unchanged.
EntryLimits measureFullLimits(int typePosition, EntryLimits applied)
{
    if (typePosition < 0 || typePosition >= kTypes)
        return applied;
    const InputType& t = table()[static_cast<size_t>(typePosition)];
    return {t.lower, t.upper};
}

EntryLimits measureStartLimits(int typePosition, EntryLimits applied)
{
    const EntryLimits full = measureFullLimits(typePosition, applied);
    // The first type alone accepts a negative start, down to -10000; the other non-temperature
    // types start at 0 or above, and temperature types use the same range for start and full
    // scale.
    if (typePosition == 0)
        return {-10000, full.max};
    if (typePosition < kFirstTemperature || typePosition >= kTypes)
        return {0, full.max};
    return full;
}

// Stricter than typePositionOf: type code 0 is refused too, and so is a word outside 16 bits.
// 0x0405 passes as position 3 with filter 5. `why` must not be null and is written only on
// failure.
std::optional<int> fileTypePosition(int word, QString* why)
{
    const int type = (word >> 8) - 1;
    if (word < 0 || word > 0xFFFF || type < 0 || type >= kTypes) {
        *why = QStringLiteral("the input type must be 1 to %1").arg(kTypes);
        return std::nullopt;
    }
    if ((word & 0xFF) >= kFilters) {
        *why = QStringLiteral("the input filter must be 0 to %1").arg(kFilters - 1);
        return std::nullopt;
    }
    return type;
}

int meterPercent(int reading)
{
    if (reading < 0)
        return 0;
    // Readings outside 0..10000 pin the meter to its ends. Inside, 50 is 0.5 percent and gives 0,
    // while 150 is 1.5 and gives 2.
    if (reading > 10000)
        return 100;
    // The default rounding mode takes a half to the even neighbour.
    return static_cast<int>(std::nearbyint(reading * 100.0 / 10000.0));
}

void fillLists(const Binding& b)
{
    // Signals stay blocked during the refill so that no handler reacts to the passing selections.
    const QSignalBlocker quietTypes(b.types);
    const QSignalBlocker quietFilters(b.filters);
    b.types->clear();
    b.types->addItems(typeCaptions());
    // QComboBox selects the first item added to an empty list, so the selection has to be cleared
    // again.
    b.types->setCurrentIndex(-1);
    b.filters->clear();
    b.filters->addItems(filterCaptions());
    b.filters->setCurrentIndex(-1);
}

void applyRow(const Binding& b)
{
    *b.clickedFlag = true;
    const int p = b.types->currentIndex();
    // Also true for -1, so the scale labels are enabled while no type is selected.
    const bool editable = p < kFirstTemperature;
    for (QLabel* l : b.scales)
        l->setEnabled(editable);
    // With no type selected, the limits, scale texts and units of the previous type stay.
    if (p < 0 || p >= kTypes)
        return;
    const InputType& t = table()[static_cast<size_t>(p)];
    *b.inputMin = t.lower;
    *b.inputMax = t.upper;
    if (*b.clickedFlag) {
        // Same order as the scales array: measure full, measure start, user full, user start.
        const char* const defaults[4] = {t.full, t.start, t.userFull, t.userStart};
        for (int i = 0; i < 4; ++i)
            if (defaults[i])
                b.scales[static_cast<size_t>(i)]->setText(QString::fromLatin1(defaults[i]));
    }
    for (QLabel* l : b.units)
        l->setText(QString::fromLatin1(t.unit));
}

// Position -1 is accepted and clears the selection; a position outside the list returns false and
// changes nothing.
bool selectType(const Binding& b, int position)
{
    if (position < -1 || position >= b.types->count())
        return false;
    {
        const QSignalBlocker quiet(b.types);
        b.types->setCurrentIndex(position);
    }
    // Called directly because the signal is blocked above, and so that the row is applied even
    // when the position was already current.
    applyRow(b);
    return true;
}

bool selectFilter(const Binding& b, int code)
{
    if (code < 0 || code >= b.filters->count())
        return false;
    // Signals are not blocked here, unlike in selectType, so a changed filter reaches connected
    // handlers.
    b.filters->setCurrentIndex(code);
    return true;
}

void showWord(const Binding& b, quint16 word, CodeFrom from)
{
    // The lists are by position: a code without an entry is named.
    const auto p = typePositionOf(word);
    // Type code 0 arrives as -1, which selectType would accept as a cleared list, so it is sorted
    // out first and reported as a code without an entry.
    if (p && *p >= 0 && selectType(b, *p)) {
        restoreListTip(b.types);
    } else {
        selectType(b, -1);
        showCodeWithoutEntry(b.types, (word >> 8) & 0xFF, from);
    }
    if (selectFilter(b, word & 0xFF))
        restoreListTip(b.filters);
    else
        showCodeWithoutEntry(b.filters, word & 0xFF, from);
}

// `bits` masks the halves the caller needs, and only those must have a selection. `why` may be
// null.
std::optional<int> selectedBits(const Binding& b, quint16 bits, QString* why)
{
    const int type = b.types->currentIndex();
    const int filter = b.filters->currentIndex();
    if ((bits & 0xFF00) && type < 0) {
        if (why)
            *why = QStringLiteral("no input type is selected");
        return std::nullopt;
    }
    if ((bits & 0x00FF) && filter < 0) {
        if (why)
            *why = QStringLiteral("no input filter is selected");
        return std::nullopt;
    }
    // A missing selection in the half not asked for counts as 0 and is masked away: bits 0x00FF
    // with no type and filter 3 gives 0x0103 & 0x00FF = 3.
    return typeFilterWord(std::max(type, 0), std::max(filter, 0)) & bits;
}

} // namespace kalvix::inputtypes
