/*
 * Builds the widgets of the ten-input page inside one content widget and returns pointers to those
 * the page works with later. buildUlvaneControls creates the outer layout and calls four helpers,
 * one per frame; three of them also record their widgets in the UlvaneControls passed by
 * reference. The controls of the declared settings are not created here but fetched by name from
 * the SettingsBinder, given a new parent and put in a grid cell, so the binder must already hold
 * them. No signal is connected and no register value is shown at this stage.
 */
#include "ulvaneform.h"

#include "armetor.h"
#include "lamp.h"
#include "modelpage.h"
#include "settingfields.h"
#include "settingsgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalvix {

namespace {

QLabel* fixedLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    return l;
}

QString arrayName(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }

// The inputs: lamp, counter, meter and overflow of each.
QGroupBox* buildInputs(QWidget* content, UlvaneControls& c)
{
    auto* inputs = new QGroupBox(content);
    auto* ig = new QGridLayout(inputs);
    // The meters' object names differ in letter case (BargDin6, BARGDIN10), so they are listed
    // instead of being built by arrayName; the order must stay that of the inputs, since k indexes
    // it.
    static const char* const meterNames[10] = {"BargDIN1", "BargDIN2", "BargDIN3", "BargDIN4", "BargDIN5",
                                               "BargDin6", "BargDIN7", "BargDIN8", "BargDIN9", "BARGDIN10"};
    for (int k = 0; k < 10; ++k) {
        auto* name = fixedLabel(QStringLiteral("Input %1").arg(k + 1), inputs);
        name->setObjectName(arrayName("LabelIN", k));
        c.LabelIN[k] = name;

        auto* lamp = new Lamp(inputs, Lamp::Colour::Green, 18);
        lamp->setObjectName(arrayName("StatoIN", k));
        lamp->setToolTip(bitTip(ulvane::RegInputs, k, QStringLiteral("Input %1").arg(k + 1)));
        c.StatoIN[k] = lamp;

        auto* tot = new QLabel(QStringLiteral("0"), inputs);
        tot->setObjectName(arrayName("TotIN", k));
        tot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tot->setMinimumWidth(90);
        tot->setStyleSheet(
            QStringLiteral("QLabel { color: rgb(255,0,0); background-color: black; padding: 1px 4px; }"));
        // Inputs 1 to 8 have one counter register each, so k gives it directly: k = 7 is 40010.
        // Inputs 9 and 10 have 32-bit counters over two registers, and 40003 + k would name the
        // wrong one from k = 9 on; their tips therefore name a pair, 40011-40012 and 40013-40014.
        if (k < 8)
            tot->setToolTip(wordTip(ulvane::RegCounter1 + k, QStringLiteral("Counter Input %1").arg(k + 1)));
        else if (k == 8)
            tot->setToolTip(
                registerTip(QStringLiteral("%1-%2 : Counter Input 9"), {ulvane::RegCounter9, ulvane::RegCounter9 + 1}));
        else
            tot->setToolTip(registerTip(QStringLiteral("%1-%2 :  Counter Input 10"),
                                        {ulvane::RegCounter10, ulvane::RegCounter10 + 1}));
        c.TotIN[k] = tot;

        auto* meter = new ARMetor(inputs);
        meter->setObjectName(QLatin1String(meterNames[k]));
        meter->setCaption(QString());
        meter->setMinimumSize(140, 14);
        c.BargDIN[k] = meter;

        auto* ovf = new LabelLamp(QStringLiteral("Overflow"), inputs);
        ovf->setObjectName(arrayName("OverFlowIN", k));
        ovf->setToolTip(bitTip(ulvane::RegOverflow, k, QStringLiteral("Overflow Input %1").arg(k + 1)));
        // Only the text colour is changed, on a copy of the lamp's own palette, so its other
        // colour roles are kept.
        QPalette p = ovf->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        ovf->setPalette(p);
        c.OverFlowIN[k] = ovf;

        ig->addWidget(name, k, 0);
        ig->addWidget(lamp, k, 1);
        ig->addWidget(tot, k, 2);
        ig->addWidget(meter, k, 3);
        ig->addWidget(ovf, k, 4);
    }
    return inputs;
}

// The two measurements.
QGroupBox* buildMeasurements(QWidget* content, UlvaneControls& c)
{
    auto* meas = new QGroupBox(content);
    auto* mg = new QGridLayout(meas);
    for (int m = 0; m < 2; ++m) {
        // Rows and registers run together: m = 0 is measurement 1 in 40016, m = 1 is measurement 2
        // in 40017.
        const int reg = ulvane::RegMeasure1 + m;
        // One word, 40018, holds the input and the type of both measurements, so all four lists
        // carry the same tip.
        const QString typeTip = registerTip(QStringLiteral("reg. %1 - Measure Type"), {ulvane::RegMeasureType});
        auto* in = new QComboBox(meas);
        in->setObjectName(arrayName("cbIngresso", m));
        in->setToolTip(typeTip);
        c.cbIngresso[m] = in;
        auto* type = new QComboBox(meas);
        type->setObjectName(arrayName("cbTipoMisura", m));
        type->setToolTip(typeTip);
        type->setMinimumWidth(100);
        c.cbTipoMisura[m] = type;
        auto* value = new QLineEdit(meas);
        value->setObjectName(arrayName("tbMisura", m));
        value->setAlignment(Qt::AlignRight);
        value->setMaximumWidth(140);
        c.tbMisura[m] = value;

        mg->addWidget(fixedLabel(QStringLiteral("Input  reg. %1").arg(reg), meas), m, 0);
        mg->addWidget(in, m, 1);
        mg->addWidget(fixedLabel(QStringLiteral("Meas. Type %1").arg(reg), meas), m, 2);
        mg->addWidget(type, m, 3);
        mg->addWidget(fixedLabel(QStringLiteral("Value reg. %1").arg(reg), meas), m, 4);
        mg->addWidget(value, m, 5);
    }
    // Column 6 holds no widget; it takes the spare width so that the six used columns stay
    // together on the left.
    mg->setColumnStretch(6, 1);
    return meas;
}

// "Inputs Settings": flag boxes, parity, inputs 9-10 and filter.
QGroupBox* buildInputsSettings(QWidget* content, const SettingsBinder& settings, UlvaneControls& c)
{
    auto* inSet = new QGroupBox(QStringLiteral("Inputs Settings"), content);
    auto* sg = new QGridLayout(inSet);
    // Moves a declared control into this frame. The returned pointer is used at once, so each name
    // must be one of the fields declared in ulvane::settingWords.
    auto ctl = [&](const char* name) {
        QWidget* w = settings.control(QLatin1String(name));
        w->setParent(inSet);
        return w;
    };
    QWidget* CheckDIN2 = ctl("CheckDIN2");
    QWidget* CheckDIN4 = ctl("CheckDIN4");
    QWidget* CheckDIN5 = ctl("CheckDIN5");
    QWidget* CheckDIN6 = ctl("CheckDIN6");
    QWidget* OptionDIN1 = ctl("OptionDIN1");
    QWidget* OptionDIN2 = ctl("OptionDIN2");
    QWidget* cbCombIngressi = ctl("cbCombIngressi");
    // The cast yields null for anything but a QLabel, and the next line uses the pointer, so the
    // filter's control must stay a QLabel or a class derived from it.
    auto* FilterDIN = qobject_cast<QLabel*>(ctl("FilterDIN"));
    FilterDIN->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    c.CheckDIN3 = new QCheckBox(QStringLiteral("Autoreset Counters"), inSet);
    c.CheckDIN3->setObjectName(QStringLiteral("CheckDIN3"));
    // Hidden, and no register of this module: the tooltip is the five-input
    // page's box of the same name, word for word.
    c.CheckDIN3->setToolTip(QStringLiteral("40009.5 - Autoreset Counters"));
    // An explicit hide is needed: Qt shows a child together with its parent unless it was hidden
    // itself.
    c.CheckDIN3->setVisible(false);
    c.LabelFASTDIN = new QLabel(QStringLiteral("Fast"), inSet);
    c.LabelFASTDIN->setObjectName(QStringLiteral("LabelFASTDIN"));
    c.LabelFASTDIN->setVisible(false);

    sg->addWidget(CheckDIN2, 0, 0);
    sg->addWidget(CheckDIN4, 1, 0);
    sg->addWidget(CheckDIN5, 2, 0);
    sg->addWidget(c.CheckDIN3, 3, 0);
    sg->addWidget(CheckDIN6, 0, 1);
    sg->addWidget(OptionDIN1, 1, 1);
    sg->addWidget(OptionDIN2, 2, 1);
    sg->addWidget(c.LabelFASTDIN, 3, 1);
    sg->addWidget(fixedLabel(QStringLiteral("Inp. 9-10 configuration"), inSet), 4, 0);
    sg->addWidget(cbCombIngressi, 4, 1);
    sg->addWidget(fixedLabel(QStringLiteral("Inputs Filter (mSec)"), inSet), 5, 0);
    sg->addWidget(FilterDIN, 5, 1);
    sg->setRowStretch(6, 1);
    return inSet;
}

// "Settings": the module's baud rate and address.
QGroupBox* buildModuleSettings(QWidget* content, const SettingsBinder& settings)
{
    // The SettingsGroup is a local helper, while its frame is returned and lives on as a child of
    // content.
    SettingsGroup modSet;
    modSet.frame()->setParent(content);
    QWidget* BaudDIN = settings.control(QStringLiteral("BaudDIN"));
    BaudDIN->setParent(modSet.frame());
    QWidget* AddressDIN = settings.control(QStringLiteral("AddressDIN"));
    AddressDIN->setParent(modSet.frame());
    AddressDIN->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    modSet.entriesBeside(0, 0,
                         {{fixedLabel(QStringLiteral("Module Baud Rate"), modSet.frame()), BaudDIN},
                          {fixedLabel(QStringLiteral("Module Address"), modSet.frame()), AddressDIN}});
    modSet.grid()->setRowStretch(2, 1);
    return modSet.frame();
}

} // namespace

UlvaneControls buildUlvaneControls(QWidget* content, const SettingsBinder& settings)
{
    // The struct holds plain pointers; the widgets belong to their Qt parents, so the pointers are
    // good only as long as content exists.
    UlvaneControls c;
    auto* top = new QVBoxLayout(content);
    // Two frames have captions, "Inputs Settings" and "Settings"; the
    // inputs and the measurements sit in frames without one.
    top->addWidget(buildInputs(content, c));
    top->addWidget(buildMeasurements(content, c));
    auto* lower = new QHBoxLayout;
    lower->addWidget(buildInputsSettings(content, settings, c));
    lower->addWidget(buildModuleSettings(content, settings));
    top->addLayout(lower);
    return c;
}

} // namespace kalvix
