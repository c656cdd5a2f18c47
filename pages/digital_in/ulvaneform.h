#pragma once
// The Ulvane page's own controls and their design state: captions, tooltips,
// colours and layout. Start, Stop, Module Reset, Write EEPROM, the message
// and firmware labels and the scroll area are the page framework's.

#include "ulvanewords.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kalvix {

class ARMetor;
class ClickableLabel;
class LabelLamp;
class Lamp;
class SettingsBinder;

// The controls of the page, by the names the program uses for them.
struct UlvaneControls {
    std::array<Lamp*, 10> StatoIN{}; // input lamps (picture 1 off, 2 on)
    std::array<QLabel*, 10> LabelIN{};
    std::array<QLabel*, 10> TotIN{};         // counters
    std::array<ARMetor*, 10> BargDIN{};      // BargDIN1..5, BargDin6, BargDIN7..9, BARGDIN10
    std::array<LabelLamp*, 10> OverFlowIN{}; // red when set, dark red when clear

    std::array<QComboBox*, 2> cbIngresso{};
    std::array<QComboBox*, 2> cbTipoMisura{};
    std::array<QLineEdit*, 2> tbMisura{};

    // The declared settings' controls (flag boxes, parity options, counting
    // mode, filter, address and baud list) are the binder's: controls().
    QCheckBox* CheckDIN3 = nullptr; // hidden, switched by the firmware rules only
    QLabel* LabelFASTDIN = nullptr; // hidden
};

// Builds the page's own controls into `content` (which gets a layout), with
// captions, tooltips and design state, and places the declared settings'
// controls (`settings`); the lists are left empty.
UlvaneControls buildUlvaneControls(QWidget* content, const SettingsBinder& settings);

} // namespace kalvix
