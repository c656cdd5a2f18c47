#pragma once
// The Meralt page (page 3, model code 4): a PID controller module with one
// analog input. Its input type and filter (40002), measure and user scales
// (40003..40006), calibration span and zero (40007, 40008), the baud/address
// word (40009, shown from its EEPROM copy 40073), the safe time (40010), the
// flag word (40011), set-point and PID parameters (40012..40018), the output
// (40019, power-up value in 40083), the user-scaled and measured input
// (40020, 40021) and the status word (40022, writing 1 restarts the module).
//
// Start, Stop, the polling of 40011 x 12, Module Reset, Write EEPROM and the
// window events are the framework's (the page's row). The flag word, the
// baud/address word and the safe time are declared settings; the flag boxes
// and parity options change one bit of the module's 40011 at once, polling or
// idle (idle: port opened, model checked). The page adds the input-type
// table's lists, the value labels (set-point and PID parameters written at
// once while polling), the displays (ManagePID1, ManagePID2,
// ManageContinuePID), the firmware rules, the device read and its settings
// file of 18 values (the EEPROM image 40066..40083). Every value Write EEPROM
// or a save sends, and every value of a loaded file, is checked first.

#include "inputtypes.h"
#include "modelpage.h"

#include <array>
#include <optional>

class QGroupBox;
class QLabel;

namespace kalvix {

class ARMetor;
class ClickableLabel;
class LabelLamp;

namespace meralt {
inline constexpr int RegModel = 40001;
inline constexpr int RegTypeFilter = 40002;
inline constexpr int RegCommWord = 40009;
inline constexpr int RegScale0 = 40003; // 40003..40008: ValuePID(0..5)
inline constexpr int RegSafeTime = 40010;
inline constexpr int RegFlags = 40011;
inline constexpr int RegSetPoint = 40012; // 40012..40015: ValuePID(6..9)
inline constexpr int RegManualReset = 40016;
inline constexpr int RegOutputMax = 40017;
inline constexpr int RegOutputMin = 40018;
inline constexpr int RegOutput = 40019;
inline constexpr int RegUserInput = 40020;
inline constexpr int RegMeasured = 40021;
inline constexpr int RegStatus = 40022;
inline constexpr int RegImage = 40066; // EEPROM image 40066..40083
inline constexpr int RegCommWordEE = 40073;
inline constexpr int RegSafeTimeEE = 40074;
inline constexpr int RegFlagsEE = 40075;
inline constexpr int RegOutputInitEE = 40083;
inline constexpr int kValues = 14;    // ValuePID(0..13)
inline constexpr int kImageSize = 18; // Write EEPROM and the settings file

// Flag word 40011 (bits 0, 1 and 5..7 have no control).
enum Flag : quint16 {
    FlagDelay = 0x0004,     // CheckDelay "Delay 12ms"
    FlagParity = 0x0008,    // checkParity "Parity ON/OFF"
    FlagOdd = 0x0010,       // OptionOdd "Odd" (clear: OptionEven "Even")
    FlagSqrt = 0x0100,      // CheckSquareRoot
    FlagBurnOut = 0x0200,   // CheckBurnOUt
    FlagAuto = 0x0400,      // CheckAuto: the output is the controller's
    FlagInverted = 0x0800,  // CheckInv
    FlagReload = 0x1000,    // CheckReload
    Flag4to20 = 0x2000,     // Check_4_20
    FlagFourWire = 0x4000,  // Check_4_wires
    FlagResetOnTx = 0x8000, // CheckResetonTx
};

// From this release the delay and parity controls are usable; from the
// next one the baud list offers 1200 and 2400.
inline constexpr int kSettingsFromRelease = 2;
inline constexpr int kSevenRatesFromRelease = 3;

// The flag word, the baud/address word and the safe time.
QList<WordDecl> settingWords();

// The register ValuePID(index) stands for (index order is not register
// order: 10 is 40017, 11 is 40018, 12 is 40016; 13 is the EEPROM copy 40083).
int valueRegister(int index);
// Whether an entry in ValuePID(index) goes to the module at once while the
// page polls (the set-point, the PID parameters and the output limits).
bool writtenWhilePolling(int index);
// Entry limits of ValuePID(index) with the type list at `typePosition`
// (-1: none; then the measure scales use `applied`, the limits last applied).
EntryLimits valueLimits(int index, int typePosition, EntryLimits applied);
inline constexpr EntryLimits kOutputLimits{0, 10000};

// Value k (1..18) of the EEPROM image / settings file: the ValuePID index
// it holds, or -1 for the words (1 type/filter, 8 baud/address, 9 safe
// time, 10 flags).
int imageValueIndex(int k);
// The register of the EEPROM image that ValuePID(index) stands for.
int imageRegister(int index);
} // namespace meralt

class Meralt : public ModelPage {
    Q_OBJECT
public:
    explicit Meralt(QWidget* parent = nullptr);

    // --- page interface ---
    void CheckFWVersion(int release) override;
    void SetupFormFromFile() override;
    int ReadFlagsFromForm() override;
    int collectFileData(QString* why) override;
    QString checkFileData(int count) const override;
    int blockIoType() const override { return 5; }
    bool afterBlockRead(bool ok) override;

    // The flag word the boxes and options stand for, bit 15 as the sign.
    int ReadFlags() const;
    // Applies the selected input type's row (the list's click).
    void comboInputTypePID_Click();
    // Start's full displays of the two blocks (with the 40073 and 40083
    // reads) and the periodic display.
    void ManagePID1();
    void ManagePID2();
    void ManageContinuePID();

    // The release CheckFWVersion last received (0 before the first).
    int FWVersion() const { return m_fwVersion; }
    // The page fills its controls by program (device read, file load).
    // A settings-file load or the device read fills the controls.
    bool ReadingDevice() const { return m_readingDevice || deviceReading(); }

    const inputtypes::Binding& inputTypes() const { return m_types; }

protected:
    void showDeviceRead(const DeviceReadResult& read) override;
    void showStartBlock(int index) override;
    void displayTick() override { ManageContinuePID(); }
    // The image's own values: the input-type word and the captions'
    // values (the baud/address word, safe time and flags are declared).
    std::optional<int> ownValue(int sentReg, quint16 bits, ValueUse use, QString* why) override;
    void onEepromWritten() override;
    void onStopped() override;

private:
    // The page's controls, one frame a builder, laid out by buildPage.
    void buildPage();
    void makeControls();
    QGroupBox* buildReading();
    QGroupBox* buildPidSettings();
    QGroupBox* buildCommSettings();
    void ValuePID_Click(int index);
    void OutputPID_Click();
    // An entry the module takes at once while polling: written with the
    // polling paused; a failed write puts the caption back.
    void writeEntered(QLabel* label, int reg, const QString& before, EntryLimits limits, const QString& what);
    void enableLaterControls(bool on);
    void firmwareNotice();
    void showStatus(quint16 status);
    void showMeters(int measured, int output);
    void showFlagsFromModule(quint16 word);
    // The 40002 word and ValuePID(index) as the module or a file gave them.
    void showTypeFilter(quint16 word);
    void showValue(int index, quint16 word);
    EntryLimits appliedLimits() const;
    ClickableLabel* value(int index) const { return m_value[static_cast<size_t>(index)]; }

    inputtypes::Binding m_types;
    std::array<ClickableLabel*, meralt::kValues> m_value{};
    ClickableLabel* m_output = nullptr;
    QLabel* m_inputTech = nullptr;
    QLabel* m_inputScaled = nullptr;
    std::array<ARMetor*, 3> m_barg{};
    std::array<LabelLamp*, 8> m_status{};
    int m_fwVersion = 0;
    bool m_readingDevice = false;
    bool m_lastBlockOk = false;
    bool m_stopWasPolling = false; // at the press of Stop
};

} // namespace kalvix
