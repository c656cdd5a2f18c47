#pragma once
// The Presko page (frmPresko, page 10, model code 13): ten digital outputs,
// for each output a diagnostic state, a default state, open, shorted and
// over-temperature flags and an opened-mask bit; module-wide status lamps;
// the output supply voltage; the communication settings, system settings,
// safety time-out, output threshold and short-circuit delay.
//
// Start, Stop, the polling, Write, the window events and the first
// activation's device read are the framework's (the page's row,
// preskomodel.cpp); the address, parity, baud rate, system settings,
// safety time-out, threshold and delay are declared (preskowords.h). The module takes its configuration
// registers as they are written: Write sends them one by one, 200 ms apart,
// and asks for a restart of the module. The output buttons act on the
// module at once, polling or not; the diagnostic, default-output and
// opened-mask lamps only while the page does not poll. The settings controls
// are off while the page polls.

#include "modelpage.h"
#include "preskowords.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kalvix {

class FrmPresko : public ModelPage {
    Q_OBJECT
public:
    explicit FrmPresko(QWidget* parent = nullptr);

    // --- page interface ---
    // "Firmware rel: " + 40023, read through the port as it is (never
    // opened here); the label changes only after a good read.
    void CheckFWVersion(int release) override;
    void EnableControls(bool on) override;
    void SetupFormFromFile() override;
    int ReadAllDataFromForm() override;
    int collectFileData(QString* why) override;
    QString checkFileData(int count) const override;

    // --- the page's own routines ---
    // The periodic display from ReadBuffer elements 1..8.
    void ManageDOUT();
    // Colours the lamp row of "40004".."40008" or "40015" from bits 0..9 of
    // `value`; any other register does nothing.
    void ShowLampRow(const QString& reg, int value);

    bool flagsRead() const { return m_flagsRead; } // FlagsRead
    int comConf2Low() const;                       // ComConf2Low

protected:
    void displayTick() override { ManageDOUT(); }
    bool readStartSettings() override;
    // The device read (declared in the constructor) marks the settings read
    // (FlagsRead) and shows each word read.
    void showDeviceRead(const DeviceReadResult& read) override;
    void showDeviceWord(int reg, quint16 word) override;
    void onDeactivated() override;

private:
    // The page's controls, one frame a builder, laid out by buildPage.
    void buildPage();
    QGroupBox* buildOutputs();
    QGroupBox* buildLampRows();
    QGroupBox* buildStatus();
    QGroupBox* buildMask();
    QGroupBox* buildPower();
    QGroupBox* buildSettings();
    void showOutputs(quint16 word);
    void showStatus(quint16 word);
    // Output button k (0..9) clicked: switches this module's output k + 1 (bit k
    // of 40003). "Korvik" is only in the buttons' names; no Korvik module is involved.
    void buttOUTKorvik_Click(int k);
    enum class LampRow {
        Diagnostic,
        Default,
        OpenedMask
    };
    void lampClick(LampRow row, int k);
    // Runs an idle click (an output or a lamp) as one of the page's
    // actions; while another waits for the module it is refused, and says so.
    bool runIdleClick(const std::function<void()>& click);

    std::array<QPushButton*, presko::kOutputs> m_out{};
    // The six lamp rows: 40004..40008 and 40015.
    std::array<std::array<QLabel*, presko::kOutputs>, 6> m_rows{};
    std::array<QLabel*, 5> m_status{};
    std::array<QCheckBox*, presko::kOutputs> m_mask{};
    QGroupBox* m_outputsFrame = nullptr;
    QGroupBox* m_lampsFrame = nullptr;
    QLineEdit* m_voltage = nullptr;

    bool m_flagsRead = false; // FlagsRead
};

} // namespace kalvix
