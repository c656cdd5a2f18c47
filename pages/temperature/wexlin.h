#pragma once
// The Wexlin page (page 7, model code 12): the four thermocouple inputs of
// the Hobrel page's layout (thermocouplepage.h) on a module with fixed
// serial settings (no address, no baud rate), and the flag word 40003 of its
// PLC interface: speed-up (bit 1), the selected registers INPUT #1..#4 and
// STATUS (bits 8..12), raw or scaled input (bit 13) and the reversed bit
// order (bit 14).
//
// Start, Stop, the polling, Module Reset and Write EEPROM (idle only) and
// the window events are the framework's, from the page's row. Every setting
// is the page's own until Write EEPROM (40067..40075) and a Module Reset;
// while the page polls they are locked (EnableInputs), except "Scaled " and
// "Raw", which change bit 13 of 40003 on the module at once. At least one
// INPUT box stays ticked once one is: a click or key press on the last
// ticked one leaves it ticked.

#include "thermocouplepage.h"

namespace kalvix {

class Wexlin : public ThermocouplePage {
    Q_OBJECT
public:
    explicit Wexlin(QWidget* parent = nullptr);

    // --- page interface ---
    // The device read after a scan: the four input types (their bars follow),
    // the four filters, then the flag word 40003 (ReadFlagsDirect). Every
    // read is tested: a failed one leaves its control and is named in status
    // field 1.
    void ReadInputType() override;
    // The flag word the page's controls stand for (bits 1, 8..14).
    int ReadFlagsFromForm() override;
    void SetupFormFromFile() override;
    int blockIoType() const override { return 5; }

    // The settings lock: each input's CAL button, type and filter list, the
    // flag boxes, Write EEPROM and Module Reset; the options stay usable.
    void EnableInputs(bool on);
    void EnableControls(bool on) override { EnableInputs(on); }

    // The block 40002..40011 read at Start: types, filters, then the flags
    // (of this module; the name is the shared layout's, see thermocouplepage.h).
    void ManageHobrel();

protected:
    void showStartBlock(int index) override;
    void onStopped() override { EnableLabelsComm(); }
    // Another model (or none) refused Start or Write EEPROM.
    void onStartFailed() override { EnableLabelsComm(); }
    void onEepromWrongModule() override { EnableLabelsComm(); }
    void onActivated() override;

private:
    void buildPage();
    // The message label and the display cleared (values "0", bars empty,
    // lamps dark); the firmware label keeps its text. The navigation is the
    // framework's.
    void EnableLabelsComm();
};

namespace wexlin {
inline constexpr int RegFlags = thermocouple::RegFlags;
// The block read at Start, 40002..40011.
inline constexpr int kSettingsBlock = thermocouple::kStartBlock;
inline constexpr int kSettingsCount = thermocouple::kStartCount;
// The flag word (file value 1), four input types (2..5), four filters
// (6..9), with their EEPROM copies at + 64.
QList<WordDecl> settingWords();
// A settings file's nine values go to ReadBuffer elements 1..9, and the
// block read at Start to elements 1..10: element e holds register 40002 + e
// in the file, 40001 + e in the block.
inline constexpr int registerOfFileElement(int element) { return RegFlags - 1 + element; }
inline constexpr int registerOfBlockElement(int element) { return thermocouple::registerOfStartElement(element); }
} // namespace wexlin

} // namespace kalvix
