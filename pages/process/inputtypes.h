#pragma once
// The analog input stage that the Dravon and Meralt modules share: the 13
// input types and 7 filter times of register 40002 (type code in the high
// byte = list position + 1, filter code in the low byte = list position),
// each type's limits, unit and default scale texts, and the one routine
// that applies a type's row to a page.
//
// A page hands its own controls and its own globals (InputMinDAQ/
// InputMaxDAQ/ClickOnInputDAQ on the Dravon page, the PID ones on the
// Meralt page) to the routine; nothing here sends anything to a module.

#include "settingfields.h"
#include "valueparse.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

class QComboBox;
class QLabel;

namespace kalvix::inputtypes {

inline constexpr int kTypes = 13;
inline constexpr int kFilters = 7;
// Positions 0..2 are the electrical types; from 3 on the temperature types.
inline constexpr int kFirstTemperature = 3;

struct InputType {
    const char* caption; // Latin-1 (the degree sign)
    int lower;
    int upper;
    const char* unit;
    // Default texts of the four scale labels (40003..40006); nullptr: the
    // label keeps its text.
    const char* full;
    const char* start;
    const char* userFull;
    const char* userStart;
    bool editable; // the four scale labels take entries
};

const std::array<InputType, kTypes>& table();
QString caption(int position);
QString unit(int position);
QStringList typeCaptions();
QStringList filterCaptions(); // "0 Sec" .. "60 Sec"

// The 40002 word of a type and filter position.
int typeFilterWord(int typePosition, int filterPosition);
// The list positions a 40002 word names: type code - 1 (-1 for code 0),
// filter code. Codes without an entry (type above 13) give nothing.
std::optional<int> typePositionOf(int word);

// Entry limits of the two measure scales for a type position (-1: none
// selected, with the limits last applied). The full scale lies within the
// type's limits; the start scale from -10000 (mV), 0 (Ohm, uA, none) or the
// type's lower limit, up to its upper limit.
EntryLimits measureFullLimits(int typePosition, EntryLimits applied);
EntryLimits measureStartLimits(int typePosition, EntryLimits applied);
inline constexpr EntryLimits kUserScaleLimits{-32000, 32000};

// The type position that a 40002 word from a settings file names; nothing,
// and why, when the word names no type or no filter of the lists.
std::optional<int> fileTypePosition(int word, QString* why);

// A meter's percent for a reading of 0..10000: clamped to 0..100, a half
// going to the even neighbour.
int meterPercent(int reading);

// One page's controls and globals of the table.
struct Binding {
    QComboBox* types = nullptr;
    QComboBox* filters = nullptr;
    std::array<QLabel*, 4> scales{}; // measure full, measure start, user full, user start
    std::array<QLabel*, 2> units{};
    QVariant* inputMin = nullptr;
    QVariant* inputMax = nullptr;
    bool* clickedFlag = nullptr;
};

// Fills both lists (type and filter captions), nothing selected.
void fillLists(const Binding& b);
// The routine that applies the selected type's row: flag set, scale labels
// editable or not, limits, defaults and units (nothing for no selection).
void applyRow(const Binding& b);
// A selection made by the program: selects `position` (-1: none) and
// applies its row, also when that entry was selected already. False (and
// nothing changed) for a position the list does not hold.
bool selectType(const Binding& b, int position);
// Selects the filter entry `code`; false (nothing changed) when the list
// has none.
bool selectFilter(const Binding& b, int code);
// Shows a 40002 word: its type and filter entries; a list without the
// word's code shows no entry, and its tooltip names the code and `from`.
void showWord(const Binding& b, quint16 word, CodeFrom from);
// The `bits` of the 40002 word the selected type and filter stand for: the
// type's (high byte) and the filter's (low byte) only where asked; nothing,
// with the reason, when a list asked for has no selection.
std::optional<int> selectedBits(const Binding& b, quint16 bits, QString* why);

} // namespace kalvix::inputtypes
