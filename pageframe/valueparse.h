#pragma once
// The numbers a page takes from the user or shows in a label: the entry
// limits of its settings and how a label's text becomes a register's value
// (for Write EEPROM or for a settings file), with the reason when it cannot.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace kalvix {

// Entry limits of the settings that every page enters through ChangeValue.
struct EntryLimits {
    int min = 0;
    int max = 0;
};
inline constexpr EntryLimits kAddressLimits{1, 255};
inline constexpr EntryLimits kFilterLimits{1, 254}; // an input filter
inline constexpr EntryLimits kCounterPresetLimits{0, 65535};

// Why a text is no value of these limits: the `what` "text" is not a whole
// number from min to max.
QString outsideLimits(const QString& what, const QString& text, EntryLimits l);

// What a page's value is built for. Write EEPROM sends only what the module
// takes (the value's entry limits); a settings file holds what the page
// shows (any number its register holds), so the page opens every file it
// saves, and Write EEPROM refuses what the module cannot take.
enum class ValueUse {
    Write,
    File
};
// What a label shows of a 16-bit register read as a signed number.
inline constexpr EntryLimits kSignedWordLimits{-32768, 32767};
// The whole number a label's text shows, for `use`: within `limits` for
// Write EEPROM, within `shown` (what the page can show) for a settings file;
// nothing, with outsideLimits() as the reason, otherwise.
std::optional<int> labelNumber(const QString& what, const QString& text, EntryLimits limits, EntryLimits shown,
                               ValueUse use, QString* why);

// --- numbers typed into a text box ---
// A number by the pages' rules: an optional sign, digits, and at most one
// decimal sign (a point or a comma) with digits after or before it; blanks
// around it are allowed; an empty text is not a number.
bool isNumberText(const QString& text);
// The text with its decimal sign (a point or a comma) written as the
// system's decimal sign; any other text comes back unchanged.
QString withSystemDecimalSign(const QString& text);
// The number a text stands for in units of its `decimals`-th decimal (one
// decimal: tenths, "2.5" is 25, "-0,50" is -5); nothing for a text that is
// no number, has more decimals than that (trailing zeros aside) or more
// than six whole digits.
std::optional<qint64> decimalUnits(const QString& text, int decimals);
// `units` shown with `decimals` decimals and the system's decimal sign:
// 25 with one decimal "2.5", 0 "0.0"; with none, 20 "20".
QString unitsText(int units, int decimals);

} // namespace kalvix
