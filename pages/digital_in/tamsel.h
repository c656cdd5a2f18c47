#pragma once
// The Tamsel page (page 0, model code 1): five digital inputs, a 16-bit
// counter per input with its overflow flag, the input filter, the flag word,
// the module's slave address and baud rate.
//
// Start, Stop, the polling timers, Module Reset (40011), Write EEPROM
// (40072, 40073, 40074) and the window events are the framework's
// (ModelPage and the Tamsel row of the page table). This class adds the
// Tamsel's controls, its two displays (ManageDIN, ManageContinueDIN), the
// device read, the firmware rules and the settings edits.
//
// The page keeps its working flag word itself: it follows the module's
// 40009 after every good block read, the device read and a settings-file
// load, and the idle flag edits change it; Write EEPROM and the settings
// file take it from here, never from the read buffer that all pages share.

#include "modelpage.h"
#include "tamselmap.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace kalvix {

class ARMetor;
class ClickableLabel;
class Lamp;
class LabelLamp;

class Tamsel : public ModelPage {
    Q_OBJECT
public:
    explicit Tamsel(QWidget* parent = nullptr);

    // --- page interface ---
    void CheckFWVersion(int release) override;
    bool ReadEEPromFlags() override;
    void EnableControls(bool on) override;
    // The full display from ReadBuffer elements 1..9.
    void ManageDIN();

    // Settings file: "FlagWord" is the page's working flag word.
    std::optional<QVariant> pageValue(const QString& key, PageValueKind kind,
                                      QString* why = nullptr) const override;
    bool setPageValue(const QString& key, PageValueKind kind, const QVariant& value) override;
    void showFileValues(int step) override;

    bool afterBlockRead(bool ok) override;

    // The working flag word and the fast-counting state (what the last press
    // on "10KHz Counter" made of bit 7).
    quint16 flagWord() const { return m_flagWord; }
    int fastCounting() const { return m_fastCounting; }

protected:
    void showStartBlock(int index) override;
    void displayTick() override;
    void applyReleaseRules(int release) override;
    std::optional<int> eepromValue(int reg, QString* why) override;
    void onActivated() override;

private:
    void buildPage();
    void ManageContinueDIN();
    void showLamps(quint16 status);
    void showFlags(quint16 flags, bool withFastLabel);
    void showBaudAddress(quint16 word);
    // Shows a whole block (words[e - 1] is ReadBuffer element e: status,
    // counters, filter, flag word, baud/address word); its flag word becomes
    // the page's working flag word.
    using BlockWords = std::array<quint16, tamsel::ElemBaudAddr>;
    void showBlock(const BlockWords& words, bool withFastLabel);

    // Handlers of the settings edits.
    void FilterDIN_Click();
    void AddressDIN_Click();
    void flagBoxClicked(tamsel::Flag flag);  // CheckDIN2, CheckDIN4, CheckDIN5, CheckDIN6
    void CheckDIN1_Click();                  // "10KHz Counter", by FastCounting
    void parityOptionClicked(bool odd);      // OptionDIN1 / OptionDIN2
    void OverFlowIN_Click(int input);
    void TotIN_Click(int input);

    // Sets or clears one flag bit: on the module (read-modify-write of
    // 40009) while the page polls, on the working flag word while idle.
    // Returns whether the change was made.
    bool changeFlag(tamsel::Flag flag, bool on);
    // A flag edit from a click: changeFlag unless an edit is already on its
    // way, then the boxes and options show the working flag word again.
    // Returns whether the change was made.
    bool editFlag(tamsel::Flag flag, bool on);
    // The live read-modify-write of one register. The write goes only after
    // a read that succeeded; the written word, or nothing.
    std::optional<quint16> readModifyWrite(int reg, const std::function<quint16(quint16)>& modify);

    // Controls (objectNames as the page's designers named them; control
    // arrays as "Name(0)" .. "Name(4)", controlArrayName).
    std::array<QLabel*, tamsel::kInputs> m_labelIn{};
    std::array<Lamp*, tamsel::kInputs> m_stato{};
    std::array<LabelLamp*, tamsel::kInputs> m_overflow{};
    std::array<ClickableLabel*, tamsel::kInputs> m_tot{};
    std::array<ARMetor*, tamsel::kInputs> m_barg{};
    QLabel* m_fastLabel = nullptr;       // LabelFASTDIN
    QCheckBox* m_fast = nullptr;         // CheckDIN1
    QCheckBox* m_negate = nullptr;       // CheckDIN2
    QCheckBox* m_autoreset = nullptr;    // CheckDIN3
    QCheckBox* m_down = nullptr;         // CheckDIN4
    QCheckBox* m_delay = nullptr;        // CheckDIN5
    QCheckBox* m_parity = nullptr;       // CheckDIN6
    QRadioButton* m_even = nullptr;      // OptionDIN1
    QRadioButton* m_odd = nullptr;       // OptionDIN2
    ClickableLabel* m_filter = nullptr;  // FilterDIN
    ClickableLabel* m_address = nullptr; // AddressDIN
    QComboBox* m_baud = nullptr;         // BaudDIN

    quint16 m_flagWord = 0;
    int m_fastCounting = 0;     // FastCounting
    bool m_lastBlockOk = false; // the last block read succeeded
    bool m_editing = false;     // a settings edit is on its way to the module
};

} // namespace kalvix
