#pragma once
// What the Gaveth and Lintor pages share: four input frames (Frame42(0..3))
// with their scales, filter, scaled and raw values, bar meter and over- and
// underflow lamps; the two blocks Start reads and shows; the periodic
// display; the device read of the inputs' settings and the flag word.
//
// A page names its controls (AnalogNames) and declares its flag word (and
// the Gaveth page its baud/address word); the filters and scales are
// declared here (analog::inputWords), so the framework builds, checks and
// writes them (Write EEPROM 40068..40079) and the user enters them through
// the value-entry dialog with the limits -10000..10000.
//
// Every block or register the page shows has been read: a failed read
// leaves what the page showed.

#include "analogmap.h"
#include "modelpage.h"

#include <QList>
#include <array>
#include <optional>

class QGridLayout;
class QLabel;

namespace kalvix {

class ARMetor;
class ClickableLabel;

struct AnalogNames {
    // The control arrays named after the model: Value<model> (scales and
    // raw values), Filter<model>, Overflow<model> (lamps), Barg<model>
    // (meters), label<model> (headings 0..19).
    explicit AnalogNames(const QString& model);
    QString scaleArray;
    QString filterArray;
    QString lampArray;
    QString meterArray;
    QString titleArray;
    analog::InputTooltips tips;
    QStringList scaledTips; // inputs 1..4
    QStringList rawTips;
    QStringList rawTitles; // "Raw Input" of inputs 1..4
};

class AnalogInPage : public ModelPage {
    Q_OBJECT
public:
    // Settings block 40002..40012 as ReadBuffer 1..11 holds it: filters,
    // full scales, start scale 1 and the flag word. Nothing is sent.
    void showSettingsBlock();
    // Value block 40013..40024 as ReadBuffer 1..12 holds it: start scales
    // 2..4, scaled and raw values, lamps; the meters are left.
    void showValueBlock();
    // The periodic display of the value block: values, lamps and meters.
    void showValues();

    bool afterBlockRead(bool ok) override;

    const AnalogNames& names() const { return m_names; }

protected:
    // Declares `words` (the page's own words and its inputs' words,
    // analog::inputWords) and builds the four frames in `inputs`.
    AnalogInPage(const PageRow& row, AnalogNames names, QList<WordDecl> words, QWidget* parent);

    void showStartBlock(int index) override;
    void displayTick() override { showValues(); }

    // The device read of both pages: 40004..40015, then the flag word
    // 40003; a page that reads more declares these and its own.
    static QList<int> inputSettingsRegisters();

    // The widget holding the four input frames; the page adds its own
    // controls around it.
    QWidget* inputsWidget() const { return m_inputs; }
    QLabel* valueLabel(int index) const { return m_value[static_cast<size_t>(index)]; }
    QLabel* lamp(int index) const { return m_lamp[static_cast<size_t>(index)]; }
    ARMetor* meter(int input) const { return m_meter[static_cast<size_t>(input)]; }
    // Shows a scale word on its label (the word of register `reg`).
    void showWord(int reg, int value);

private:
    void buildInputs();
    void showLamps(quint16 status);
    void showScaledAndRaw(const std::array<int, analog::kValueCount>& block);
    static std::array<int, analog::kValueCount> valueBlock();

    AnalogNames m_names;
    QWidget* m_inputs = nullptr;
    // ValueGaveth(0..15) / ValueLintor + ValueGaveth(2, 5, 9, 13): the
    // scale labels are the declared settings' controls.
    std::array<QLabel*, 16> m_value{};
    std::array<QLabel*, analog::kLamps> m_lamp{};
    std::array<ARMetor*, analog::kInputs> m_meter{};
    bool m_lastBlockOk = false;
};

} // namespace kalvix
