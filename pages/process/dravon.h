#pragma once
// The Dravon page (page 2, model code 3): one analog input of a Dravon
// acquisition module, its input type and filter (40002), measure and user
// scales (40003..40006), calibration span and zero (40007, 40008), the
// baud/address word (40009, shown from its EEPROM copy 40073), the flag word
// (40010), the user-scaled and measured input (40011, 40012) and the status
// word (40013, writing 1 restarts the module).
//
// Start, Stop, the polling of 40002 x 12, Module Reset, Write EEPROM and the
// window events are the framework's (the page's row); the flag word and the
// baud/address word are declared settings (live flag edits through the
// framework's edit policy). The page adds the input-type table's lists and
// scale labels, the displays (ManageDAQ, ManageContinueDAQ), the device read,
// the firmware rules and its settings file. Every value Write EEPROM or a
// save sends is checked first: whole numbers within their entry limits.

#include "inputtypes.h"
#include "modelpage.h"

#include <array>
#include <optional>

class QComboBox;
class QLabel;

namespace kalvix {

class ARMetor;
class ClickableLabel;
class LabelLamp;

namespace dravon {
inline constexpr int RegTypeFilter = 40002;
inline constexpr int RegScale0 = 40003; // 40003..40008: ValueDAQ(0..5)
inline constexpr int RegCommWord = 40009;
inline constexpr int RegFlags = 40010;
inline constexpr int RegUserInput = 40011;
inline constexpr int RegMeasured = 40012;
inline constexpr int RegStatus = 40013;
inline constexpr int RegTypeFilterEE = 40066; // + 1 + i: EEPROM copy of scale i
inline constexpr int RegCommWordEE = 40073;
inline constexpr int RegFlagsEE = 40074;
inline constexpr int kScales = 6;

// Flag word 40010.
enum Flag : quint16 {
    FlagDelay = 0x0004,   // CheckDAQ5 "Delay 12ms"
    FlagParity = 0x0008,  // CheckDAQ4 "Parity ON/OFF"
    FlagOdd = 0x0010,     // OptionDAQ2 "Odd"
    FlagSqrt = 0x0100,    // CheckDAQ1 "Square Root Extr."
    FlagBurnOut = 0x0200, // CheckDAQ2 "Positive Burn Out"
    FlagFourWire = 0x4000 // CheckDAQ3 "4 wire PT100"
};

// From this release the delay and parity boxes and options are usable; from
// the next one the baud list offers 1200 and 2400.
inline constexpr int kSettingsFromRelease = 2;
inline constexpr int kSevenRatesFromRelease = 3;

// The flag word and the baud/address word.
QList<WordDecl> settingWords();

// Entry limits of ValueDAQ(index) with the type list at `typePosition`
// (-1: none; then the measure scales use `applied`, the limits last applied).
EntryLimits scaleLimits(int index, int typePosition, EntryLimits applied);
} // namespace dravon

class Dravon : public ModelPage {
    Q_OBJECT
public:
    explicit Dravon(QWidget* parent = nullptr);

    // --- page interface ---
    void CheckFWVersion(int release) override;
    void SetupFormFromFile() override;
    int ReadFlagsFromForm() override { return ReadEPRFLGFromForm(); }
    int collectFileData(QString* why) override;
    QString checkFileData(int count) const override;
    int blockIoType() const override { return 5; }
    bool afterBlockRead(bool ok) override;

    // The flag word the boxes and options stand for: what Write EEPROM sends.
    int ReadEPRFLGFromForm() const;
    // The page's working flag word: the module's 40010 as the last polled
    // block or device read brought it (every bit it set), or a settings
    // file's word, with the user's idle edits of the boxes and the parity
    // options applied. A settings file saves and loads it whole.
    quint16 workingFlags() const { return m_workingFlags; }
    // Applies the selected input type's row (the list's change and click).
    void InputTypeDAQ_Change();
    void InputTypeDAQ_Click();
    // The full display from the polled block (the row reads the EEPROM
    // copy 40073 after it).
    void ManageDAQ();
    void ManageContinueDAQ();

    const inputtypes::Binding& inputTypes() const { return m_types; }

protected:
    void showDeviceRead(const DeviceReadResult& read) override;
    void showStartBlock(int index) override;
    void displayTick() override { ManageContinueDAQ(); }
    void applyReleaseRules(int release) override;
    // The input-type word 40066 and the scales 40067..40072 from their
    // controls (the flag and baud/address words are declared).
    std::optional<int> ownValue(int sentReg, quint16 bits, ValueUse use, QString* why) override;

private:
    void buildPage();
    void ValueDAQ_Click(int index);
    void enableLaterControls(bool on);
    void showStatus(quint16 status);
    void showInputs(int userInput, int measured);
    void showFlagsFromModule(quint16 word);
    // The 40002 word as the module or a file gave it: its type and filter
    // entries, or none where the lists lack its codes.
    void showTypeFilter(quint16 word);
    // Scale k (0..5) as the module or a file gave it, signed.
    void showScale(int k, quint16 word);
    EntryLimits appliedLimits() const;

    inputtypes::Binding m_types;
    std::array<ClickableLabel*, dravon::kScales> m_value{};
    QLabel* m_inputTech = nullptr;
    QLabel* m_inputScaled = nullptr;
    ARMetor* m_barg1 = nullptr;
    ARMetor* m_barg2 = nullptr;
    std::array<LabelLamp*, 6> m_status{};
    bool m_lastBlockOk = false;
    quint16 m_workingFlags = 0;
    // The baud code the device read found, selected again once the firmware
    // rules have rebuilt the list.
    std::optional<int> m_readBaudCode;
};

} // namespace kalvix
