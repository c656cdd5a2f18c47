#include "ulvaneform.h"

#include "armetor.h"
#include "lamp.h"
#include "modelpage.h"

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

} // namespace

UlvaneControls buildUlvaneControls(QWidget* content)
{
    UlvaneControls c;
    auto* top = new QVBoxLayout(content);

    // --- inputs: lamp, counter, meter, overflow ---
    // Two frames have captions, "Inputs Settings" and "Settings"; the
    // inputs and the measurements sit in frames without one.
    auto* inputs = new QGroupBox(content);
    auto* ig = new QGridLayout(inputs);
    static const char* const meterNames[10] = {"BargDIN1", "BargDIN2", "BargDIN3", "BargDIN4",
                                               "BargDIN5", "BargDin6", "BargDIN7", "BargDIN8",
                                               "BargDIN9", "BARGDIN10"};
    for (int k = 0; k < 10; ++k) {
        auto* name = fixedLabel(QStringLiteral("Input %1").arg(k + 1), inputs);
        name->setObjectName(arrayName("LabelIN", k));
        c.LabelIN[k] = name;

        auto* lamp = new Lamp(inputs, Lamp::Colour::Green, 18);
        lamp->setObjectName(arrayName("StatoIN", k));
        lamp->setToolTip(QStringLiteral("40002.%1 - Input %2").arg(k).arg(k + 1));
        c.StatoIN[k] = lamp;

        auto* tot = new QLabel(QStringLiteral("0"), inputs);
        tot->setObjectName(arrayName("TotIN", k));
        tot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tot->setMinimumWidth(90);
        tot->setStyleSheet(QStringLiteral("QLabel { color: rgb(255,0,0); background-color: black; padding: 1px 4px; }"));
        if (k < 8)
            tot->setToolTip(QStringLiteral("%1 - Counter Input %2").arg(40003 + k).arg(k + 1));
        else if (k == 8)
            tot->setToolTip(QStringLiteral("40011-40012 : Counter Input 9"));
        else
            tot->setToolTip(QStringLiteral("40013-40014 :  Counter Input 10"));
        c.TotIN[k] = tot;

        auto* meter = new ARMetor(inputs);
        meter->setObjectName(QLatin1String(meterNames[k]));
        meter->setCaption(QString());
        meter->setMinimumSize(140, 14);
        c.BargDIN[k] = meter;

        auto* ovf = new LabelLamp(QStringLiteral("Overflow"), inputs);
        ovf->setObjectName(arrayName("OverFlowIN", k));
        ovf->setToolTip(QStringLiteral("40015.%1 - Overflow Input %2").arg(k).arg(k + 1));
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
    top->addWidget(inputs);

    // --- the two measurements ---
    auto* meas = new QGroupBox(content);
    auto* mg = new QGridLayout(meas);
    for (int m = 0; m < 2; ++m) {
        const int reg = 40016 + m;
        auto* in = new QComboBox(meas);
        in->setObjectName(arrayName("cbIngresso", m));
        in->setToolTip(QStringLiteral("reg. 40018 - Measure Type"));
        c.cbIngresso[m] = in;
        auto* type = new QComboBox(meas);
        type->setObjectName(arrayName("cbTipoMisura", m));
        type->setToolTip(QStringLiteral("reg. 40018 - Measure Type"));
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
    mg->setColumnStretch(6, 1);
    top->addWidget(meas);

    // --- settings ---
    auto* lower = new QHBoxLayout;
    auto* inSet = new QGroupBox(QStringLiteral("Inputs Settings"), content);
    auto* sg = new QGridLayout(inSet);
    auto box = [&](QCheckBox*& out, const char* name, const QString& text, const QString& tip) {
        out = new QCheckBox(text, inSet);
        out->setObjectName(QLatin1String(name));
        out->setToolTip(tip);
    };
    box(c.CheckDIN2, "CheckDIN2", QStringLiteral("Negate Inputs"), QStringLiteral("40020.0 - Negate Inputs"));
    box(c.CheckDIN4, "CheckDIN4", QStringLiteral("Down Counters"), QStringLiteral("40020.1 - Down Counters"));
    box(c.CheckDIN5, "CheckDIN5", QStringLiteral("Delay 12ms "), QStringLiteral("40020.2 - Latency Time"));
    box(c.CheckDIN6, "CheckDIN6", QStringLiteral("Parity ON/OFF"), QStringLiteral("40020.3 - Parity ON/OFF"));
    box(c.CheckDIN3, "CheckDIN3", QStringLiteral("Autoreset Counters"), QStringLiteral("40009.5 - Autoreset Counters"));
    c.CheckDIN3->setVisible(false);
    c.OptionDIN1 = new QRadioButton(QStringLiteral("Even"), inSet);
    c.OptionDIN1->setObjectName(QStringLiteral("OptionDIN1"));
    c.OptionDIN1->setToolTip(QStringLiteral("40020.4 - Parity Type"));
    c.OptionDIN2 = new QRadioButton(QStringLiteral("Odd"), inSet);
    c.OptionDIN2->setObjectName(QStringLiteral("OptionDIN2"));
    c.OptionDIN2->setToolTip(QStringLiteral("40020.4 - Parity Type"));
    c.OptionDIN1->setChecked(true);
    c.LabelFASTDIN = new QLabel(QStringLiteral("Fast"), inSet);
    c.LabelFASTDIN->setObjectName(QStringLiteral("LabelFASTDIN"));
    c.LabelFASTDIN->setVisible(false);
    c.cbCombIngressi = new QComboBox(inSet);
    c.cbCombIngressi->setObjectName(QStringLiteral("cbCombIngressi"));
    c.cbCombIngressi->setToolTip(QStringLiteral(" 40020.8-40020.13,  setup inputs 9-10"));
    c.FilterDIN = new ClickableLabel(QStringLiteral("1"), inSet);
    c.FilterDIN->setObjectName(QStringLiteral("FilterDIN"));
    c.FilterDIN->setToolTip(QStringLiteral("40019 - Input Filter"));
    c.FilterDIN->setFrameShape(QFrame::Panel);
    c.FilterDIN->setFrameShadow(QFrame::Sunken);
    c.FilterDIN->setCursor(Qt::PointingHandCursor);
    c.FilterDIN->setMinimumWidth(50);
    c.FilterDIN->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    sg->addWidget(c.CheckDIN2, 0, 0);
    sg->addWidget(c.CheckDIN4, 1, 0);
    sg->addWidget(c.CheckDIN5, 2, 0);
    sg->addWidget(c.CheckDIN3, 3, 0);
    sg->addWidget(c.CheckDIN6, 0, 1);
    sg->addWidget(c.OptionDIN1, 1, 1);
    sg->addWidget(c.OptionDIN2, 2, 1);
    sg->addWidget(c.LabelFASTDIN, 3, 1);
    sg->addWidget(fixedLabel(QStringLiteral("Inp. 9-10 configuration"), inSet), 4, 0);
    sg->addWidget(c.cbCombIngressi, 4, 1);
    sg->addWidget(fixedLabel(QStringLiteral("Inputs Filter (mSec)"), inSet), 5, 0);
    sg->addWidget(c.FilterDIN, 5, 1);
    sg->setRowStretch(6, 1);
    lower->addWidget(inSet);

    auto* modSet = new QGroupBox(QStringLiteral("Settings"), content);
    auto* mgs = new QGridLayout(modSet);
    c.BaudDIN = new QComboBox(modSet);
    c.BaudDIN->setObjectName(QStringLiteral("BaudDIN"));
    c.BaudDIN->setToolTip(QStringLiteral("40021(H) - Module Baud Rate"));
    c.AddressDIN = new ClickableLabel(QStringLiteral("1"), modSet);
    c.AddressDIN->setObjectName(QStringLiteral("AddressDIN"));
    c.AddressDIN->setToolTip(QStringLiteral("40021(L) - Module Address"));
    c.AddressDIN->setFrameShape(QFrame::Panel);
    c.AddressDIN->setFrameShadow(QFrame::Sunken);
    c.AddressDIN->setCursor(Qt::PointingHandCursor);
    c.AddressDIN->setMinimumWidth(50);
    c.AddressDIN->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mgs->addWidget(fixedLabel(QStringLiteral("Module Baud Rate"), modSet), 0, 0);
    mgs->addWidget(c.BaudDIN, 0, 1);
    mgs->addWidget(fixedLabel(QStringLiteral("Module Address"), modSet), 1, 0);
    mgs->addWidget(c.AddressDIN, 1, 1);
    mgs->setRowStretch(2, 1);
    lower->addWidget(modSet);
    top->addLayout(lower);

    return c;
}

} // namespace kalvix
