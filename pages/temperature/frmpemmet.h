#pragma once
// The Pemmet page (frmPemmet, page 9): four RTD inputs of the Pemmet module
// (model code 8), or three of the Yarvel module (code 9), which the same
// page serves. Per channel the sensor type, the value kind (temperature or
// resistance, from release 18), the dump factor, the PT100 range and the
// burn-out behaviour; for the module the slave address, baud rate, parity,
// units, decimal digits and DIN coefficients, all declared (pemmetwords.h).
//
// The RTD frame (rtdpage.h) polls 40002..40006 every 500 ms; the settings
// are read whenever the page is activated while RtdFlagsRead is clear, and
// at Start only the identity and COM_CONF1. Write EEPROM writes the
// configuration registers directly, 200 ms apart: SYS_CONF, per channel
// CFG_RTD and the range word, COM_CONF1 last.

#include "rtdpage.h"

#include <array>

class QLabel;

namespace kalvix {

class FrmPemmet : public RtdPage {
    Q_OBJECT
public:
    explicit FrmPemmet(QWidget* parent = nullptr);

    int firmwareRelease() const { return settings()->release(); }
    int decimalDigits() const { return m_decimalDigits; }
    // Three channels (Yarvel) or four: the words of the channel a Yarvel
    // lacks are neither read, written nor usable.
    void setChannelCount(int count) override;

    // --- page interface ---
    int ReadAllDataFromForm() override;
    int collectFileData(QString* why) override;
    QString checkFileData(int count) const override;
    void SetupFormFromFile() override;

    // --- device scan ---
    void scanStarting() override;
    void openedByScan(int modelCode, int release) override;

protected:
    void showValues() override; // ManageContinuePemmet
    void onEepromWritten() override;

private:
    void buildPage();
    // The settings read found a Pemmet or Yarvel (40001 as read): the
    // channel count by model code, the connection text and the release;
    // the registers to read (ReadEEPROMFlags2).
    QList<int> setUpForModule(int modelWord);
    // A word shown: DecimalDigits and the value-kind captions follow it.
    void wordShown(int reg, quint16 word);
    void showValueKind(int c);

    std::array<QLabel*, kChannels> m_kind{}; // the value-kind caption
    int m_decimalDigits = 0;
};

} // namespace kalvix
