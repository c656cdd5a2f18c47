#include "wexlin.h"

#include "settingfields.h"
#include "state.h"
#include "temperaturepages.h"
#include "ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalvix {

using thermocouple::kInputs;
using thermocouple::RegFilter1;
using thermocouple::RegType1;

namespace wexlin {

namespace {
QString box(int i) { return controlArrayName(QStringLiteral("CheckWexlin"), i); }
} // namespace

QList<WordDecl> settingWords()
{
    using Edit = FieldDecl::Edit;
    // The boxes change the page only (Write EEPROM sends them); the options
    // change bit 13 on the module at once while the page polls.
    QList<FieldDecl> fields{flagField(1, box(0), QStringLiteral("Speed Up Acquisition"),
                                      QStringLiteral("40003.1-Speed Up Acquisition"), Edit::Local)};
    const char* const inputTips[kInputs] = {"40003.8-Channel 1", "40003.9-Channel #2", "40003.10-Channel #3",
                                            "40003.11- Channel #4"};
    for (int k = 1; k <= kInputs; ++k)
        fields << flagField(7 + k, box(k), QStringLiteral("INPUT #%1").arg(k), QLatin1String(inputTips[k - 1]),
                            Edit::Local);
    fields << flagField(12, box(5), QStringLiteral("STATUS"), QStringLiteral("40003.12-Status"), Edit::Local)
           << optionsField(13, QStringLiteral("OptionWexlin1"), QStringLiteral("Scaled "),
                           QStringLiteral("OptionWexlin2"), QStringLiteral("Raw"),
                           QStringLiteral("40003.13-Scaled Input"), -1, Edit::Live)
           << flagField(14, QStringLiteral("CheckWexlinBitOrder"), QStringLiteral("Rev. Bit Order"),
                        QStringLiteral("40003.14-Reversed Bit Order"), Edit::Local);
    QList<WordDecl> words{WordDecl{RegFlags, 0, 1, fields}};
    for (int i = 0; i < kInputs; ++i)
        words << WordDecl{RegType1 + i, 0, 2 + i,
                          {codeListField(0, 16, controlArrayName(QStringLiteral("InputTypeHobrel"), i),
                                         QStringLiteral("%1 - Input Type %2").arg(RegType1 + i).arg(i + 1),
                                         thermocouple::inputTypeItems())}};
    for (int i = 0; i < kInputs; ++i)
        words << WordDecl{RegFilter1 + i, 0, 6 + i,
                          {codeListField(0, 16, controlArrayName(QStringLiteral("FilterHobrel"), i),
                                         QStringLiteral("%1 - Input Filter %2").arg(RegFilter1 + i).arg(i + 1),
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
    settings()->keepOneTicked({wexlin::box(1), wexlin::box(2), wexlin::box(3), wexlin::box(4)});

    // Load: "INPUT #1" ticked, "Scaled " selected, the first type and filter.
    settings()->show(wexlin::RegFlags, 0x0100);
    setStatusText(1, kLoadText);
}

void Wexlin::buildPage()
{
    auto c = [this](const QString& name) { return settings()->control(name); };

    auto* selected = new QGroupBox(QStringLiteral("Selected Registers"));
    selected->setObjectName(QStringLiteral("FrameSelected"));
    auto* sl = new QVBoxLayout(selected);
    for (int k = 1; k <= 5; ++k)
        sl->addWidget(c(wexlin::box(k)));

    auto* data = new QGroupBox(QStringLiteral("Data"));
    data->setObjectName(QStringLiteral("FrameData"));
    auto* dl = new QVBoxLayout(data);
    auto* scaled = settings()->control<QRadioButton>(QStringLiteral("OptionWexlin1"));
    auto* raw = settings()->control<QRadioButton>(QStringLiteral("OptionWexlin2"));
    raw->setToolTip(QStringLiteral("40003.13-Real Input"));
    dl->addWidget(scaled);
    dl->addWidget(raw);
    // Exactly one of the two is selected, whoever selects one.
    auto* exclusive = new QButtonGroup(this);
    exclusive->addButton(scaled);
    exclusive->addButton(raw);

    auto* plc = new QGroupBox(QStringLiteral("PLC Interface Settings"));
    plc->setObjectName(QStringLiteral("FramePlc"));
    auto* pl = new QGridLayout(plc);
    pl->addWidget(selected, 0, 0, 3, 1);
    pl->addWidget(data, 0, 1);
    pl->addWidget(c(QStringLiteral("CheckWexlinBitOrder")), 1, 1);
    pl->addWidget(c(wexlin::box(0)), 2, 1);
    pl->setColumnStretch(2, 1);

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
        settings()->control(wexlin::box(k))->setEnabled(on);
    settings()->control(QStringLiteral("CheckWexlinBitOrder"))->setEnabled(on);
    for (QPushButton* b : {weepButton(), resetButton()})
        if (b)
            b->setEnabled(on);
}

int Wexlin::ReadFlagsFromForm()
{
    // Every control of the word holds a valid state.
    return settings()->build(wexlin::RegFlags).value_or(0);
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
        settings()->show(40001 + e, readBufferWord(e));
    settings()->show(wexlin::RegFlags, readBufferWord(2));
}

void Wexlin::onStopped()
{
    setMessageLabel(QString());
    CleanHobrel();
}

void Wexlin::onActivated() { setStatusText(1, kLoadText); }

// ---------------------------------------------------------------------------
// Device read after a scan

void Wexlin::ReadInputType()
{
    // The scan has found model code 12 already: straight to the settings.
    BusyCursor busy;
    if (!openPort())
        return; // the port's reason is in status field 1
    QPointer<Wexlin> self(this);
    QStringList failed;
    if (!readInputTypes(failed))
        return;
    for (int i = 0; i < kInputs; ++i)
        if (!showRead(RegFilter1 + i, RegFilter1 + i, failed))
            return;
    if (!ReadFlagsDirect(failed))
        return;
    reportFailedReads(failed);
    if (self)
        closePort();
}

bool Wexlin::ReadFlagsDirect(QStringList& failed) { return showRead(wexlin::RegFlags, wexlin::RegFlags, failed); }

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
