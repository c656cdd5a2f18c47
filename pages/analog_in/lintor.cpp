/*
 * Adds the PLC interface's flag word and a settings lock to the shared input frames. One
 * PlcInterface object supplies the flag fields for settingWords(), the frame for buildSettings()
 * and the handling installed on the settings, so all three work from the same control names. The
 * base constructor gets the declared words first; only then are the flag controls laid out.
 * showFileValues() goes straight to the base class's block displays, without the check for a good
 * read that Start makes.
 */
#include "lintor.h"

#include "analoginpages.h"
#include "plcinterface.h"
#include "settingfields.h"
#include "state.h"
#include "ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvix {

using namespace analog;

namespace lintor {

namespace {
const PlcInterface& plc()
{
    // Built once, on the first call, and shared by the later ones. The values are matched by
    // position, so their order must follow the fields of PlcInterface.
    static const PlcInterface p{
        QStringLiteral("CheckLintor"),
        QStringLiteral("OptionLintor1"),
        QStringLiteral("OptionLintor2"),
        QStringLiteral("CheckGavethBitOrder"),
        {QStringLiteral("Speed Up Acquisition"), QString(), QString(), QString(), QString(), QString()},
        QStringLiteral("Scaled Input"),
        QStringLiteral("Real Input"),
        QStringLiteral("Reversed Bit Order"),
        FieldDecl::Edit::Local};
    return p;
}
} // namespace

AnalogNames names()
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

QList<WordDecl> settingWords()
{
    const AnalogNames n = names();
    return QList<WordDecl>{WordDecl{RegFlags, 0, kFlagsFilePlace, plc().fields()}}
           + inputWords(n.filterArray, n.scaleArray, n.tips);
}

} // namespace lintor

namespace {

// The controls LintorEnableControls switches besides the buttons, in order.
QStringList settingControls()
{
    QStringList names;
    // The gaps 2, 5, 9 and 13 are the scaled values: their labels are named ValueGaveth, so
    // buildInputs() makes no ValueLintor label with these numbers.
    for (int i : {0, 1, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15})
        names << controlArrayName(QStringLiteral("ValueLintor"), i);
    for (int i = 0; i < kInputs; ++i)
        names << controlArrayName(QStringLiteral("FilterLintor"), i);
    for (int i = 0; i <= 5; ++i)
        names << controlArrayName(QStringLiteral("CheckLintor"), i);
    names << QStringLiteral("OptionLintor1") << QStringLiteral("OptionLintor2")
          << QStringLiteral("CheckGavethBitOrder");
    return names;
}

} // namespace

Lintor::Lintor(QWidget* parent) : AnalogInPage(lintorRow(), lintor::names(), lintor::settingWords(), parent)
{
    buildSettings();
    startButton()->setToolTip(QStringLiteral("Start  Communication"));

    // The last ticked INPUT box stays ticked, however it is changed.
    lintor::plc().install(*settings());
}

void Lintor::buildSettings()
{
    QGroupBox* plc = lintor::plc().frame(
        *settings(), {QStringLiteral("Frame2"), QStringLiteral("Frame3"), QStringLiteral("Frame40")});

    // "Speed Up Acquisition" stands beside Write EEPROM and Module Reset.
    if (auto* bar = qobject_cast<QHBoxLayout*>(commBar()->layout()))
        bar->insertWidget(bar->indexOf(writeEepromButton()) + 1, settings()->control(lintor::plc().box(0)));

    auto* layout = new QVBoxLayout(content());
    layout->addWidget(inputsWidget());
    layout->addWidget(plc);
    layout->addStretch(1);
}

// An empty result would become 0, a word with no flag set.
int Lintor::ReadFlagsFromForm()
{
    // Every control of the word holds a valid state.
    return settings()->wordFor(RegFlags, ValueUse::Write).value_or(0);
}

void Lintor::EnableControls(bool on)
{
    // Controls are found by object name at any depth below the page, so nesting in frames does not
    // matter. A name without a widget is skipped silently, so a renamed control would drop out of
    // the lock.
    for (const QString& name : settingControls())
        if (QWidget* w = findChild<QWidget*>(name))
            w->setEnabled(on);
    // The casts give the list a single element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(writeEepromButton()), static_cast<QWidget*>(resetButton())})
        w->setEnabled(on);
}

void Lintor::showFileValues(int step)
{
    // Expects ReadBuffer to hold the block of this step already. Start scale 1 comes with step 1
    // and start scales 2..4 with step 2, so the scales are complete only after both; the meters do
    // not move.
    if (step == 1)
        showSettingsBlock();
    else
        showValueBlock();
}

void Lintor::onActivated()
{
    // The text is put together at each call, so it shows CommSettings as they stand then.
    setStatusText(1, QStringLiteral("com port fixed, baud rate fixed : ") + shared().CommSettings);
}

} // namespace kalvix
