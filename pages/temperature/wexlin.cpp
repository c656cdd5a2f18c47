#include "wexlin.h"

#include "plcinterface.h"
#include "settingfields.h"
#include "state.h"
#include "temperaturepages.h"
#include "ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvix {

using thermocouple::kInputs;
using thermocouple::RegFilter1;
using thermocouple::RegType1;

namespace wexlin {

namespace {
const PlcInterface& plc()
{
    // The boxes change the page only (Write EEPROM sends them); the options
    // change bit 13 on the module at once while the page polls.
    auto tip = [](const char* shape) { return registerTip(QLatin1String(shape), {RegFlags}); };
    static const PlcInterface p{QStringLiteral("CheckWexlin"),
                                QStringLiteral("OptionWexlin1"),
                                QStringLiteral("OptionWexlin2"),
                                QStringLiteral("CheckWexlinBitOrder"),
                                {tip("%1.1-Speed Up Acquisition"), tip("%1.8-Channel 1"), tip("%1.9-Channel #2"),
                                 tip("%1.10-Channel #3"), tip("%1.11- Channel #4"), tip("%1.12-Status")},
                                tip("%1.13-Scaled Input"),
                                tip("%1.13-Real Input"),
                                tip("%1.14-Reversed Bit Order"),
                                FieldDecl::Edit::Live};
    return p;
}
} // namespace

QList<WordDecl> settingWords()
{
    QList<WordDecl> words{WordDecl{RegFlags, 0, 1, plc().fields()}};
    for (int i = 0; i < kInputs; ++i)
        words << WordDecl{RegType1 + i,
                          0,
                          2 + i,
                          {codeListField(0, 16, controlArrayName(QStringLiteral("InputTypeHobrel"), i),
                                         wordTip(RegType1 + i, QStringLiteral("Input Type %1").arg(i + 1)),
                                         thermocouple::inputTypeItems())}};
    for (int i = 0; i < kInputs; ++i)
        words << WordDecl{RegFilter1 + i,
                          0,
                          6 + i,
                          {codeListField(0, 16, controlArrayName(QStringLiteral("FilterHobrel"), i),
                                         wordTip(RegFilter1 + i, QStringLiteral("Input Filter %1").arg(i + 1)),
                                         thermocouple::filterItems())}};
    return words;
}

} // namespace wexlin

namespace {

ThermocoupleNames wexlinNames()
{
    const QString tip = QStringLiteral("Open Cal window");
    // Calibration from release 1.
    return {QStringLiteral("InputTypeHobrel"), QStringLiteral("FilterHobrel"), {tip, tip, tip, tip}, 1};
}

const QString kLoadText = QStringLiteral("Load Wexlin window");

} // namespace

Wexlin::Wexlin(QWidget* parent) : ThermocouplePage(wexlinRow(), wexlinNames(), wexlin::settingWords(), parent)
{
    buildPage();

    // The last ticked INPUT box stays ticked, however it is changed.
    wexlin::plc().install(*settings());

    // Load: "INPUT #1" ticked, "Scaled " selected, the first type and filter.
    settings()->show(wexlin::RegFlags, 0x0100);
    setStatusText(1, kLoadText);
}

void Wexlin::buildPage()
{
    QGroupBox* plc = wexlin::plc().frame(
        *settings(), {QStringLiteral("FrameSelected"), QStringLiteral("FrameData"), QStringLiteral("FramePlc")});
    static_cast<QGridLayout*>(plc->layout())->addWidget(settings()->control(wexlin::plc().box(0)), 2, 1);

    auto* layout = new QVBoxLayout(content());
    layout->addWidget(inputsWidget());
    layout->addWidget(plc);
    layout->addStretch(1);
}

void Wexlin::EnableInputs(bool on)
{
    for (int i = 1; i <= kInputs; ++i) {
        calButtons()[static_cast<size_t>(i - 1)]->setEnabled(on);
        typeList(i)->setEnabled(on);
        filterList(i)->setEnabled(on);
    }
    for (int k = 0; k <= 5; ++k)
        settings()->control(wexlin::plc().box(k))->setEnabled(on);
    settings()->control(QStringLiteral("CheckWexlinBitOrder"))->setEnabled(on);
    for (QPushButton* b : {writeEepromButton(), resetButton()})
        if (b)
            b->setEnabled(on);
}

int Wexlin::ReadFlagsFromForm()
{
    // Every control of the word holds a valid state.
    return settings()->wordFor(wexlin::RegFlags, ValueUse::Write).value_or(0);
}

// ---------------------------------------------------------------------------
// Displays

void Wexlin::showStartBlock(int index)
{
    (void)index;
    CleanHobrel();
    ManageHobrel();
}

void Wexlin::ManageHobrel()
{
    // A block read that failed leaves the buffer as another page may have
    // left it: the page keeps what it showed. Shown, never handled: nothing
    // goes to the module from here.
    if (!lastBlockOk())
        return;
    for (int e = 3; e <= 10; ++e)
        settings()->show(wexlin::registerOfBlockElement(e), readBufferWord(e));
    settings()->show(wexlin::RegFlags, readBufferWord(2));
}

void Wexlin::EnableLabelsComm()
{
    setMessageLabel(QString());
    CleanHobrel();
}

void Wexlin::onActivated() { setStatusText(1, kLoadText); }

// ---------------------------------------------------------------------------
// Device read after a scan

void Wexlin::ReadInputType()
{
    // The four input types, the four filters, then ReadFlagsDirect's flag word.
    QList<int> registers;
    for (int r = RegType1; r < RegFilter1 + kInputs; ++r)
        registers << r;
    registers << wexlin::RegFlags;
    runDeviceRead(inputsRead(registers));
}

// ---------------------------------------------------------------------------
// Settings file

void Wexlin::SetupFormFromFile()
{
    // The shared loader has checked every value (known flag bits, list
    // entries) before placing them.
    for (int e = 1; e <= 9; ++e)
        settings()->show(wexlin::registerOfFileElement(e), readBufferWord(e));
}

} // namespace kalvix
