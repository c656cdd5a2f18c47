#pragma once
// The Korvik page (page 1, model code 2): five digital outputs, a safe state
// for each, the safe time, the flag word, the module's slave address and
// baud rate.
//
// Start, Stop, the polling, Module Reset, Write EEPROM (40067..40070), the
// window events and the settings (safe states 40003, safe time 40004, flag
// word 40005, baud/address 40006: their controls, edits, EEPROM copies and
// file values) are the framework's: the page's row and its declared settings
// (korvikmap.h). This class adds the output and safe-state buttons, the
// displays (ManageDOUT, ManageContinueDOUT, SetupFormFromFile), the device
// read and the firmware rules.
//
// The safe-state word and the flag word are the page's working copies: they
// follow the module after every good block read, the device read and a
// settings-file load; the user's edits change them (idle) or the module
// (polling, through the one edit policy); Write EEPROM and File Save take
// them from here.

#include "korvikmap.h"
#include "modelpage.h"

#include <QToolButton>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;

namespace kalvix {

// A button that shows one bit as a picture: 1 (off) or 2 (on).
class BitButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(int picture READ picture)
public:
    explicit BitButton(QWidget* parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    int picture() const { return m_on ? 2 : 1; }

private:
    bool m_on = false;
};

class Korvik : public ModelPage {
    Q_OBJECT
public:
    explicit Korvik(QWidget* parent = nullptr);

    // --- page interface ---
    void CheckFWVersion(int release) override;
    void SetupFormFromFile() override;
    bool afterBlockRead(bool ok) override;

    // The full display at Start: the block from ReadBuffer (when it was
    // read), then address and baud rate from 40070 (when it is read).
    void ManageDOUT();
    void EnableOutputButtons(bool on);

    // The working copies.
    quint16 safeStates() const;
    quint16 flagWord() const;

protected:
    void showDeviceWord(int reg, quint16 word) override;
    void showStartBlock(int index) override;
    void displayTick() override;
    void applyReleaseRules(int release) override;
    void onStarted() override;
    void onStopped() override;

private:
    void buildPage();
    void ManageContinueDOUT();
    void showOutputs(quint16 outputs);
    void showSafeStates(quint16 safeStates);
    void OutKorvik_Click(int n);
    void SafeKorvik_Click(int n);
    void WriteSafeStateFlag();
    QCheckBox* safeStateBox() const;

    std::array<BitButton*, korvik::kOutputs> m_out{};
    std::array<BitButton*, korvik::kOutputs> m_safe{};
    bool m_lastBlockOk = false; // the last block read succeeded
};

} // namespace kalvix
