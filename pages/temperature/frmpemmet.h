#pragma once
// The Pemmet page (frmPemmet, page 9): four RTD inputs of the Pemmet module
// (model code 8), or three of the Yarvel module (code 9), which the same
// page serves. Per channel the sensor type, the value kind (temperature or
// resistance, from release 18), the dump factor, the PT100 range and the
// burn-out behaviour; for the module the slave address, baud rate, parity,
// units, decimal digits and DIN coefficients (pemmetwords.h).
//
// The RTD frame (rtdpage.h) polls 40002..40006 every 500 ms; the settings
// are read whenever the page is activated while RtdFlagsRead is clear, and
// at Start only the identity and COM_CONF1. Write EEPROM writes the
// configuration registers directly, 200 ms apart: SYS_CONF, per channel
// CFG_RTD and the range word, COM_CONF1 last.

#include "rtdpage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;

namespace kalvix {

class FrmPemmet : public RtdPage {
    Q_OBJECT
public:
    explicit FrmPemmet(QWidget* parent = nullptr);

    int firmwareRelease() const { return m_firmwareRelease; }
    int decimalDigits() const { return m_decimalDigits; }
    // Three channels (Yarvel) or four; channel 3's controls follow.
    void setChannelCount(int count) override;

    // --- page interface ---
    bool ReadEEPromFlags() override;
    int ReadAllDataFromForm() override;
    int collectFileData(QString* why) override;
    QString checkFileData(int count) const override;
    void SetupFormFromFile() override;

    // --- device scan ---
    void scanStarting() override;
    void openedByScan(int modelCode, int release) override;

protected:
    void showValues() override; // ManageContinuePemmet
    void enablePageControls(bool on) override;
    QList<int> eepromRegisters() const override;
    std::optional<int> eepromValue(int reg, QString* why) override;
    void onEepromWritten() override;

private:
    void buildPage();
    bool readSettings(); // ReadEEPROMFlags2
    void fillSensorLists();
    void applyChannelRules();
    void showComConf1(quint16 w);
    void showSysConf(quint16 w);
    void showChannel(int c, quint16 w);
    void showRange(int c, quint16 w);
    void showValueKind(int c);
    std::optional<int> comConf1Value(ValueUse use, QString* why) const;
    std::optional<int> sysConfValue(QString* why) const;
    std::optional<int> channelValue(int c, QString* why) const;
    std::optional<int> rangeValue(int c, QString* why) const;

    std::array<QComboBox*, kChannels> m_sensor{};
    std::array<QComboBox*, kChannels> m_dump{};
    std::array<QCheckBox*, kChannels> m_conv{};
    std::array<QComboBox*, kChannels> m_range{};
    std::array<QCheckBox*, kChannels> m_burned{};
    std::array<QLabel*, kChannels> m_kind{}; // the value-kind caption
    QComboBox* m_units = nullptr;
    QComboBox* m_decimals = nullptr;
    QCheckBox* m_din = nullptr;

    bool m_settingsOn = true; // the settings controls are usable (not polling)
    int m_decimalDigits = 0;
    int m_firmwareRelease = 0;
    // The firmware class the sensor lists hold: -1 the lists of the design,
    // 0 below release 18, 1 from 18.
    int m_listClass = -1;
};

} // namespace kalvix
