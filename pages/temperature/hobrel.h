#pragma once
// The Hobrel page (page 5, model code 6): four thermocouple inputs with
// type-scaled bar meters, overflow and burn-out lamps, and a two-point
// calibration per input.
//
// Start, Stop, the polling, Module Reset and Write EEPROM (idle only), the
// window events and the settings (baud/address, flag word, input types,
// filters: their controls, EEPROM copies and file values) are the
// framework's, from the page's row and its declared settings (hobrelmap.h).
// This class adds the displays (ManageHobrel at Start, ManageContinueHobrel
// while polling), the bar full scales by input type, the firmware check with
// its baud list, the device read after a scan and the CAL buttons.

#include "hobrelmap.h"
#include "modelpage.h"
#include "thermocouple.h"

#include <QStringList>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace kalvix {

class ARMetor;
class LabelLamp;

class Hobrel : public ModelPage {
    Q_OBJECT
public:
    explicit Hobrel(QWidget* parent = nullptr);

    // What the firmware check found.
    enum class FirmwareCheck {
        Usable,     // a Hobrel module from release 3: seven rates, calibration possible
        TooOld,     // a Hobrel module before release 3: five rates
        OtherModel, // another model answered: the baud list is left alone
        NoAnswer,   // no answer to 40001, or the port would not open
        PageGone,   // the page went away during the read
    };
    // Reads 40001 (opening the port when closed, and closing what it opened)
    // and rebuilds the baud list for the module's release.
    FirmwareCheck CheckVersion();

    // --- page interface ---
    // The scan's hand-over: the baud list for the release the scan read.
    void CheckFWVersion(int release) override;
    // The device read after a scan: the four input types, then ReadFlagsDirect.
    void ReadInputType() override;
    void ReadFlagsDirect();
    void SetupFormFromFile() override;
    void EnableControls(bool on) override;
    int blockIoType() const override { return 5; }
    bool afterBlockRead(bool ok) override;

    // The full display of the block 40002..40011 read at Start, then the
    // address and baud rate from the EEPROM copy 40066.
    void ManageHobrel();
    // The periodic display of 40012..40016: values, lamps, bars.
    void ManageContinueHobrel();

    const thermocouple::FullScales& fullScales() const { return m_scales; }
    // Input codes as the last device read found them (elements 1..4).
    const std::array<int, 5>& inputTypeCodes() const { return m_inputTypeCodes; }

    void buttCal_Click(int index);

protected:
    void showStartBlock(int index) override;
    void displayTick() override;
    bool pageVersionCheck(int release) override;

private:
    void buildPage();
    QComboBox* baudList() const;
    QComboBox* typeList(int input) const;
    // The input's bar full scale follows the type its list shows.
    void followType(int input);
    // Shows one setting read from the module, if the read succeeded; the
    // failed register is noted for the report.
    bool showRead(int reg, int showAs, QStringList& failed);

    std::array<QLabel*, hobrel::kInputs> m_value{};
    std::array<ARMetor*, hobrel::kInputs> m_barg{};
    std::array<LabelLamp*, 2 * hobrel::kInputs> m_lamp{};
    std::array<QPushButton*, hobrel::kInputs> m_cal{};
    thermocouple::FullScales m_scales;
    std::array<int, 5> m_inputTypeCodes{};
    bool m_lastBlockOk = false;
    bool m_scaleWarned = false;
};

} // namespace kalvix
