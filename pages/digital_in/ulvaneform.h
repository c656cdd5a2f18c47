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

// The controls of the page, by the names the program uses for them.
struct UlvaneControls {
    std::array<Lamp*, 10> StatoIN{};       // input lamps (picture 1 off, 2 on)
    std::array<QLabel*, 10> LabelIN{};
    std::array<QLabel*, 10> TotIN{};       // counters
    std::array<ARMetor*, 10> BargDIN{};    // BargDIN1..5, BargDin6, BargDIN7..9, BARGDIN10
    std::array<LabelLamp*, 10> OverFlowIN{}; // red when set, dark red when clear

    std::array<QComboBox*, 2> cbIngresso{};
    std::array<QComboBox*, 2> cbTipoMisura{};
    std::array<QLineEdit*, 2> tbMisura{};

    QCheckBox* CheckDIN2 = nullptr;   // negate inputs      40020.0
    QCheckBox* CheckDIN4 = nullptr;   // down counters      40020.1
    QCheckBox* CheckDIN5 = nullptr;   // 12 ms delay        40020.2
    QCheckBox* CheckDIN6 = nullptr;   // parity on          40020.3
    QRadioButton* OptionDIN1 = nullptr; // even             40020.4 = 0
    QRadioButton* OptionDIN2 = nullptr; // odd              40020.4 = 1
    QCheckBox* CheckDIN3 = nullptr;   // hidden, switched by the firmware rules only
    QLabel* LabelFASTDIN = nullptr;   // hidden
    QComboBox* cbCombIngressi = nullptr; // counting mode of inputs 9 and 10
    ClickableLabel* FilterDIN = nullptr;  // opens the value-entry dialog
    ClickableLabel* AddressDIN = nullptr; // likewise
    QComboBox* BaudDIN = nullptr;
};

// Builds the page's own controls into `content` (which gets a layout), with
// captions, tooltips and design state; the lists are left empty.
UlvaneControls buildUlvaneControls(QWidget* content);

} // namespace kalvix
