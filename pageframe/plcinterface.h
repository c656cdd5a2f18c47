#pragma once
// The PLC interface word of the modules that hand a PLC a choice of their
// inputs (the analog Lintor, the thermocouple Wexlin), declared once:
//   bit 1      "Speed Up Acquisition"
//   bits 8..11 "INPUT #1" .. "INPUT #4": the inputs the PLC gets (one at least)
//   bit 12     "STATUS": the status word too
//   bit 13     "Raw" rather than "Scaled " input
//   bit 14     "Rev. Bit Order"
// The page names the controls and their tooltips, and says how the data
// option is edited; the boxes always wait for Write EEPROM.

#include "settingfields.h"

#include <QString>
#include <QStringList>
#include <array>

class QGroupBox;

namespace kalvix {

class SettingsBinder;

struct PlcInterface {
    QString boxes;                  // the box array: (0) speed-up, (1..4) inputs, (5) status
    QString scaled, raw, bitOrder;  // the two data options and the bit-order box
    std::array<QString, 6> boxTips; // tooltips of box (0) .. (5)
    QString scaledTip, rawTip, bitOrderTip;
    FieldDecl::Edit dataEdit = FieldDecl::Edit::Local;

    QString box(int i) const;
    // The fields of the word, for the page's WordDecl.
    QList<FieldDecl> fields() const;
    // The rule of the inputs (one stays ticked) and the data options as one
    // exclusive group, on the controls the binder made.
    void install(SettingsBinder& binder) const;
    // The "PLC Interface Settings" frame: "Selected Registers" (the inputs
    // and the status) beside "Data" and the bit-order box; the page places
    // the speed-up box. `frameNames`: the three frames' object names.
    QGroupBox* frame(SettingsBinder& binder, const std::array<QString, 3>& frameNames) const;
};

} // namespace kalvix
