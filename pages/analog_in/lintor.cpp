#include "lintor.h"

#include "analoginpages.h"
#include "settingfields.h"
#include "state.h"
#include "ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalvix {

using namespace analog;

namespace lintor {

namespace {
QString box(int i) { return controlArrayName(QStringLiteral("CheckLintor"), i); }
} // namespace

QList<WordDecl> settingWords()
{
    using Edit = FieldDecl::Edit;
    QList<FieldDecl> fields{flagField(1, box(0), QStringLiteral("Speed Up Acquisition"),
                                      QStringLiteral("Speed Up Acquisition"), Edit::Local)};
    for (int k = 1; k <= kInputs; ++k)
        fields << flagField(7 + k, box(k), QStringLiteral("INPUT #%1").arg(k), QString(), Edit::Local);
    fields << flagField(12, box(5), QStringLiteral("STATUS"), QString(), Edit::Local)
           << optionsField(13, QStringLiteral("OptionLintor1"), QStringLiteral("Scaled "), QStringLiteral("OptionLintor2"),
                           QStringLiteral("Raw"), QStringLiteral("Real Input"), -1, Edit::Local)
           << flagField(14, QStringLiteral("CheckGavethBitOrder"), QStringLiteral("Rev. Bit Order"),
                        QStringLiteral("Reversed Bit Order"), Edit::Local);
    return {WordDecl{RegFlags, 0, 0, fields}};
}

} // namespace lintor

namespace {

AnalogNames lintorNames()
{
    AnalogNames n(QStringLiteral("Lintor"));
    // The tooltips as the page has always shown them, leading blanks and all.
    n.tips.filter = {QStringLiteral(" Input Filter 1"), QStringLiteral(" Input Filter 2"),
                     QStringLiteral("Input Filter 3"), QStringLiteral(" Input Filter 4")};
    n.tips.start = {QStringLiteral(" Init Scale input 1"), QStringLiteral(" Init Scale input 2"),
                    QStringLiteral("Init Scale input 3"), QStringLiteral(" Init Scale input 4")};
    n.tips.full = {QStringLiteral(" Full Scale input 1"), QStringLiteral("Full Scale input 2"),
                   QStringLiteral("Full Scale input 3"), QStringLiteral("Full Scale input 4")};
    n.rawTips = {QStringLiteral(" Input 1 value"), QStringLiteral("Input 2 value"), QStringLiteral("Input 3 value"),
                 QStringLiteral(" Input 4 value")};
    n.scaledTips = {QStringLiteral(" Input 1 value scaled 0.10000"), QStringLiteral(" Input 2 value scaled 0.10000"),
                    QStringLiteral("Input 3 value scaled 0.10000"), QStringLiteral("Input 4 value scaled 0.10000")};
    n.rawTitles = {QStringLiteral("Raw  Input"), QStringLiteral("Raw  Input"), QStringLiteral("Raw Input"),
                   QStringLiteral("Raw Input")};
    return n;
}

// The controls LintorEnableControls switches besides the buttons, in order.
QStringList settingControls()
{
    QStringList names;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15})
        names << controlArrayName(QStringLiteral("ValueLintor"), i);
    for (int i = 0; i < kInputs; ++i)
        names << controlArrayName(QStringLiteral("FilterLintor"), i);
    for (int i = 0; i <= 5; ++i)
        names << controlArrayName(QStringLiteral("CheckLintor"), i);
    names << QStringLiteral("OptionLintor1") << QStringLiteral("OptionLintor2") << QStringLiteral("CheckGavethBitOrder");
    return names;
}

} // namespace

Lintor::Lintor(QWidget* parent) : AnalogInPage(lintorRow(), lintorNames(), lintor::settingWords(), parent)
{
    buildSettings();
    startButton()->setToolTip(QStringLiteral("Start  Communication"));

    // The last ticked INPUT box stays ticked, however it is changed.
    settings()->keepOneTicked({lintor::box(1), lintor::box(2), lintor::box(3), lintor::box(4)});
}

void Lintor::buildSettings()
{
    auto c = [this](const QString& name) { return settings()->control(name); };

    auto* selected = new QGroupBox(QStringLiteral("Selected Registers"));
    selected->setObjectName(QStringLiteral("Frame2"));
    auto* sl = new QVBoxLayout(selected);
    for (int k = 1; k <= 5; ++k)
        sl->addWidget(c(lintor::box(k)));

    auto* data = new QGroupBox(QStringLiteral("Data"));
    data->setObjectName(QStringLiteral("Frame3"));
    auto* dl = new QVBoxLayout(data);
    auto* scaled = settings()->control<QRadioButton>(QStringLiteral("OptionLintor1"));
    auto* raw = settings()->control<QRadioButton>(QStringLiteral("OptionLintor2"));
    scaled->setToolTip(QStringLiteral("Scaled Input"));
    dl->addWidget(scaled);
    dl->addWidget(raw);
    // Exactly one of the two is selected, whoever selects one.
    auto* exclusive = new QButtonGroup(this);
    exclusive->addButton(scaled);
    exclusive->addButton(raw);

    auto* plc = new QGroupBox(QStringLiteral("PLC Interface Settings"));
    plc->setObjectName(QStringLiteral("Frame40"));
    auto* pl = new QGridLayout(plc);
    pl->addWidget(selected, 0, 0, 2, 1);
    pl->addWidget(data, 0, 1);
    pl->addWidget(c(QStringLiteral("CheckGavethBitOrder")), 1, 1);

    // "Speed Up Acquisition" stands beside Write EEPROM and Module Reset.
    if (auto* bar = qobject_cast<QHBoxLayout*>(commBar()->layout()))
        bar->insertWidget(bar->indexOf(weepButton()) + 1, c(lintor::box(0)));

    auto* layout = new QVBoxLayout(content());
    layout->addWidget(inputsWidget());
    layout->addWidget(plc);
    layout->addStretch(1);
}

int Lintor::ReadFlagsFromForm()
{
    // Every control of the word holds a valid state.
    return settings()->build(RegFlags).value_or(0);
}

void Lintor::EnableControls(bool on)
{
    for (const QString& name : settingControls())
        if (QWidget* w = findChild<QWidget*>(name))
            w->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(weepButton()), static_cast<QWidget*>(resetButton())})
        w->setEnabled(on);
}

void Lintor::showFileValues(int step)
{
    if (step == 1)
        showSettingsBlock();
    else
        showValueBlock();
}

void Lintor::onActivated()
{
    setStatusText(1, QStringLiteral("com port fixed, baud rate fixed : ") + shared().CommSettings);
}

} // namespace kalvix
