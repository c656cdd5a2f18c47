#pragma once
// The Tamsel page (page 0, model code 1): five digital inputs, a 16-bit
// counter per input with its overflow flag, the input filter, the flag word,
// the module's slave address and baud rate.
//
// Start, Stop, the polling, Module Reset, Write EEPROM, the window events
// and the settings (filter 40008, flag word 40009, baud/address 40010, their
// controls, edits, EEPROM copies and file values) are the framework's: the
// page's row and its declared settings (tamselmap.h). This class adds the
// inputs' display (ManageDIN, ManageContinueDIN), the device read, the
// firmware rules and its two quirks: "10KHz Counter" goes by FastCounting,
// and the overflow lamps and counters act on the module while polling.

#include "modelpage.h"
#include "tamselmap.h"

#include <array>

class QLabel;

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
    void EnableControls(bool on) override;
    // The full display from ReadBuffer elements 1..9.
    void ManageDIN();

    void showFileValues(int step) override;
    bool afterBlockRead(bool ok) override;

    // The working flag word (the module's 40009 after every good block read,
    // the device read and a settings-file load; the idle edits change it)
    // and the fast-counting state (what the last press on "10KHz Counter"
    // made of bit 7).
    quint16 flagWord() const;
    int fastCounting() const { return m_fastCounting; }

protected:
    void showStartBlock(int index) override;
    void displayTick() override;
    void applyReleaseRules(int release) override;
    void onActivated() override;
    void showDeviceRead(const DeviceReadResult& read) override;

private:
    void buildPage();
    void ManageContinueDIN();
    void showLamps(quint16 status);
    using BlockWords = std::array<quint16, tamsel::ElemBaudAddr>;
    void showBlock(const BlockWords& words, bool withFastLabel);
    void OverFlowIN_Click(int input);
    void TotIN_Click(int input);

    std::array<QLabel*, tamsel::kInputs> m_labelIn{};
    std::array<Lamp*, tamsel::kInputs> m_stato{};
    std::array<LabelLamp*, tamsel::kInputs> m_overflow{};
    std::array<ClickableLabel*, tamsel::kInputs> m_tot{};
    std::array<ARMetor*, tamsel::kInputs> m_barg{};
    QLabel* m_fastLabel = nullptr; // LabelFASTDIN

    int m_fastCounting = 0;     // FastCounting
    bool m_lastBlockOk = false; // the last block read succeeded
};

} // namespace kalvix
