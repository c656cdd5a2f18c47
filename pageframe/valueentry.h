#pragma once
// Value entry through ChangeValue, the way every page takes a number: the
// caller's limits go to ChangeValueMin/Max, the dialog runs modally, and an
// accepted entry becomes the label's caption.

#include "valueparse.h"

#include <functional>

class QLabel;
class QWidget;

namespace kalvix {

// Shows the value-entry dialog modally with the limits already in
// ChangeValueMin/ChangeValueMax; leaves ChangeValueOK and ChangeValueResult.
// Tests replace it so that no modal loop ever runs.
using ValueEntryRunner = std::function<void(QWidget* parent)>;
void setValueEntryRunner(ValueEntryRunner runner); // empty: the real dialog
ValueEntryRunner valueEntryRunner();

// Sets the limits, runs the dialog; true when a value was accepted (then in
// ChangeValueResult).
bool RunChangeValue(int min, int max, QWidget* parent = nullptr);

// The label's caption becomes the accepted value; Cancel leaves it.
bool EnterValue(QLabel* label, EntryLimits limits);

} // namespace kalvix
