#pragma once
// The Brisko page (frmBrisko, page 11, model code 15): three analog outputs
// with their default values, start and full scales, a safe time after
// which the module may set the defaults, and the module's communication
// settings.
//
// Registers (holding, 16-bit; every setting has its EEPROM copy at +64, and
// the module takes the copies at a restart):
//   40001  model code (high byte, 15)
//   40002  baud code (bits 8..10) / slave address (bits 0..3)   copy 40066
//   40003  safe time, 10..250                                    copy 40067
//   40004  flag word (below)                                     copy 40068
//   40005..40007  value of outputs 1..3, 0..10000            copies 40069..40071
//   40008  status (bit 2 EEPROM, bit 3 data programming error); 1 restarts
//   40010  firmware release
//
// The page reads the module's settings from the copies at its first
// activation, after a device scan and inside Start; the settings stay on the
// page (they are switched off while it polls) until Write EEPROM sends them
// to the copies. While it polls (40004..40007 every 50 ms) it shows the
// working flag word on the settings controls and the outputs in their live
// boxes; a click on a live box opens the new-value dialog and writes the
// output at once, polling or not.

#include "dlgsetnewvalue.h"
#include "modelpage.h"

#include <array>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;

namespace kalvix {

namespace brisko {
inline constexpr int RegModel = 40001;
inline constexpr int RegCommWord = 40002;
inline constexpr int RegSafeTime = 40003;
inline constexpr int RegFlags = 40004;
inline constexpr int RegOutput1 = 40005; // 40005..40007: outputs 1..3
inline constexpr int RegStatus = 40008;
inline constexpr int RegRelease = 40010;
inline constexpr int RegCommWordEE = 40066;
inline constexpr int RegSafeTimeEE = 40067;
inline constexpr int RegFlagsEE = 40068;
inline constexpr int RegDefault1EE = 40069; // 40069..40071: defaults of outputs 1..3
inline constexpr int kOutputs = 3;
} // namespace brisko

class FrmBrisko : public ModelPage {
    Q_OBJECT
public:
    explicit FrmBrisko(QWidget* parent = nullptr);

    // --- page interface ---
    void EnableControls(bool on) override;
    int ReadFlagsFromForm() override;
    void SetupFormFromFile() override;
    int ReadAllDataFromForm() override;
    int collectFileData(QString* why) override;
    QString checkFileData(int count) const override;

    // --- the page's own routines ---
    // The periodic display: the working flag word and the three outputs.
    void ManageContinueBrisko();
    // Shows a flag word (40004 layout) on the settings controls.
    void ReadFlagsAndSetForm(int word);
    // Reads 40005..40007 into the live boxes (the port is open); a read
    // that fails leaves its box and ends the reads.
    void ReadOutputValues();
    // Writes `value` to output `index` (0..2): while polling with the
    // polling paused; idle on the port opened for it, after the model
    // check, then reads the outputs back.
    void WriteOutputValue(int index, int value);
    // A new output value as accepted by the dialog, checked and limited
    // (with a beep); nothing, after "Value is not numeric !", for a text
    // that is not a number.
    std::optional<OutputText> CheckOutputValue(const QString& text);

    // A click on the live box of output `index`: the new-value dialog, then
    // the write.
    void txtValRam_Click(int index);
    // Enter in, or focus leaving, default box `index`: what the person typed
    // there is checked (a number, limited to 0..10000 with a beep); a box he
    // has not typed in keeps the module's or the file's value as it stands.
    void txtVal_Check(int index);

protected:
    void displayTick() override { ManageContinueBrisko(); }
    bool readStartSettings() override;
    void showDeviceRead(const DeviceReadResult& read) override;
    // The outputs' defaults (40069..40071) from their boxes.
    std::optional<int> ownValue(int sentReg, quint16 bits, ValueUse use, QString* why) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    // Shows a baud/address word as the module keeps it: the baud code of
    // bits 8..10 (a code the list lacks leaves the list) and the address
    // of bits 0..3 (address 0 leaves the label).
    void showCommWord(int word);
    // The default of output `index` for Write EEPROM (a value from 0 to
    // 10000) or for a settings file (any number the box shows); nothing,
    // with the reason, otherwise.
    std::optional<int> defaultValue(int index, ValueUse use, QString* why) const;
    void syncOptions();

    std::array<QGroupBox*, 3> m_frame{};
    std::array<QLineEdit*, 3> m_txtValRam{};
    std::array<QLineEdit*, 3> m_txtVal{};
    std::array<QCheckBox*, 2> m_checkError{};
    std::array<bool, 3> m_pressed{};
    bool m_controlsOn = true;
    bool m_checking = false; // a default box is being checked
};

} // namespace kalvix
