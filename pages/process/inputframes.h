#pragma once
// The controls and frames of the analog input stage that the Dravon and
// Meralt pages lay out alike: the type and filter lists with their unit
// labels, the scale labels, and the "Input Settings", "User Settings" and
// "Calibration" frames. Each page keeps its own names, globals and the
// place of each frame on the page.

#include "inputtypes.h"

#include <QString>

class QGroupBox;
class QLabel;
class QVariant;
class QWidget;

namespace kalvix {
class ClickableLabel;
}

namespace kalvix::inputframes {

// What the page calls the two lists and the two unit labels (the unit
// labels take 1 and 2 after `units`).
struct ControlNames {
    const char* types;
    const char* filters;
    const char* units;
};

// Creates the binding's two lists and two unit labels with the tooltips of
// the page's type and filter word `typeFilterReg` (type in the high byte,
// filter in the low byte), ties in the page's four scale labels (measure
// full, measure start, user full, user start) and globals, and fills the
// lists (nothing selected).
void createControls(inputtypes::Binding& b, const ControlNames& names, int typeFilterReg,
                    const std::array<QLabel*, 4>& scales, QVariant* inputMin, QVariant* inputMax, bool* clickedFlag);

// A scale or value label: "0" in a sunken panel, centred, at least 60 wide.
ClickableLabel* valueLabel(const QString& name, const QString& tip);

// Where the lists stand in "Input Settings": below the two measure scales,
// or above them.
enum class ListRows {
    BelowScales,
    AboveScales
};

// "Input Settings": measure full and start scale with their units, input
// type and input filter.
QGroupBox* inputSettingsFrame(const inputtypes::Binding& b, ListRows lists);
// "User Settings": user full and start scale, the user reading under its
// caption, and its meter across the frame.
QGroupBox* userSettingsFrame(const inputtypes::Binding& b, const QString& readingCaption, QLabel* reading,
                             QWidget* meter);
// "Calibration": span and zero.
QGroupBox* calibrationFrame(QLabel* span, QLabel* zero);

} // namespace kalvix::inputframes
