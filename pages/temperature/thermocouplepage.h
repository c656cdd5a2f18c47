#pragma once
// What the two thermocouple pages (Hobrel, Wexlin) share as pages: the four
// input frames (type and filter lists, measured value, bar meter, overflow
// and burn-out lamps, CAL button), the periodic display of 40012..40016, the
// bar full scales that follow the type each input's list shows, the reading
// of the four input types from the module, the firmware check and the
// calibration entry.
//
// Each page keeps its own full scales: a type shown or chosen on one page
// never changes the other page's bars.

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

// Where the pages differ in the shared part.
struct ThermocoupleNames {
    QString typeList;   // element i is the type list of input i + 1: "cbInputTypeHobrel"
    QString filterList; // "cbFilterHobrel"
    QStringList calTips;
    // From this release the module can be calibrated.
    int calibrationFromRelease = 1;
};

class ThermocouplePage : public ModelPage {
    Q_OBJECT
public:
    static constexpr int kInputs = thermocouple::kInputs;

    // The page's settings are declared here (the type and filter lists among
    // them); the input frames are built from them.
    ThermocouplePage(const PageRow& row, ThermocoupleNames names, QList<WordDecl> words, QWidget* parent);

    // What the firmware check found.
    enum class FirmwareCheck {
        Usable,     // the page's model, from the release that can be calibrated
        TooOld,     // the page's model, an older release
        OtherModel, // another model answered
        NoAnswer,   // no answer to 40001, or the port would not open
        PageGone,   // the page went away during the read
    };
    // Reads 40001 (the port opened for it and closed again).
    FirmwareCheck CheckVersion();

    // The periodic display of 40012..40016: values, lamps, bars.
    void ManageContinueHobrel();
    // Values "0", bars empty (their colour kept), lamps dark.
    void CleanHobrel();

    const thermocouple::FullScales& fullScales() const { return m_scales; }
    // Input codes as the last device read found them (elements 1..4).
    const std::array<int, 5>& inputTypeCodes() const { return m_inputTypeCodes; }

    void buttCal_Click(int index);

    bool afterBlockRead(bool ok) override;

protected:
    void displayTick() override;
    // The page's model answered CheckVersion with this release.
    virtual void onModuleRelease(int release) { (void)release; }

    // The four input frames, two by two.
    QWidget* inputsWidget() const { return m_inputs; }
    QComboBox* typeList(int input) const;   // input 1..4
    QComboBox* filterList(int input) const; // input 1..4
    const std::array<QPushButton*, kInputs>& calButtons() const { return m_cal; }
    bool lastBlockOk() const { return m_lastBlockOk; }

    // The device read after a scan of `registers` (the scan has checked the
    // model): each word read shown, each failed one named in status field
    // 1 ("unable to read 40004, 40008").
    static DeviceReadDecl inputsRead(QList<int> registers);
    // Each input type read keeps its code (inputTypeCodes), then the words
    // are shown as declared.
    void showDeviceRead(const DeviceReadResult& read) override;

private:
    void buildInputs();
    // The input's bar full scale follows the type its list shows.
    void followType(int input);

    ThermocoupleNames m_names;
    QWidget* m_inputs = nullptr;
    std::array<QLabel*, kInputs> m_value{};
    std::array<ARMetor*, kInputs> m_barg{};
    std::array<LabelLamp*, 2 * kInputs> m_lamp{};
    std::array<QPushButton*, kInputs> m_cal{};
    thermocouple::FullScales m_scales;
    std::array<int, 5> m_inputTypeCodes{};
    bool m_lastBlockOk = false;
    bool m_scaleWarned = false;
};

} // namespace kalvix
