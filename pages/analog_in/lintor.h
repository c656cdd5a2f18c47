#pragma once
// The Lintor page (page 8, model code 11): the four analog inputs of the
// Gaveth page's layout (analoginpage.h) on a module with fixed serial
// settings (no address, no baud rate), and the flag word 40003 of its PLC
// interface: speed-up (bit 1), the selected registers INPUT #1..#4 and
// STATUS (bits 8..12), raw or scaled data (bit 13) and the reversed bit
// order (bit 14).
//
// Every setting is the page's own until Write EEPROM (40067..40079) and a
// Module Reset; while the page polls they are all locked
// (LintorEnableControls), and while another page communicates nothing here
// sends anything. At least one INPUT box stays ticked once one is: a click
// or key press on the last ticked one leaves it ticked.

#include "analoginpage.h"

namespace kalvix {

class Lintor : public AnalogInPage {
    Q_OBJECT
public:
    explicit Lintor(QWidget* parent = nullptr);

    // The flag word the page's controls stand for (bits 1, 8..14).
    int ReadFlagsFromForm() override;
    // The settings lock (LintorEnableControls): every setting control,
    // Write EEPROM and Module Reset on or off.
    void EnableControls(bool on) override;
    // A loaded settings file: step 1 the settings block, step 2 the value
    // block (values and lamps at zero), both from ReadBuffer.
    void showFileValues(int step) override;

protected:
    void onActivated() override;

private:
    void buildSettings();
};

namespace lintor {
// The page's control names and tooltips.
AnalogNames names();
// The flag word 40003 and the inputs' filters and scales, each with its
// place in the settings file (place 1, register 40002, the page shows not).
QList<WordDecl> settingWords();
} // namespace lintor

} // namespace kalvix
