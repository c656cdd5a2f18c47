/*
 * Declares the fields of one PLC word and arranges the controls made from them. The fields must be
 * among the words a SettingsBinder is built with, because install() and frame() look the controls
 * up in that binder by name.
 */
#include "plcinterface.h"

#include "settingsgroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalvix {

QString PlcInterface::box(int i) const { return controlArrayName(boxes, i); }

QList<FieldDecl> PlcInterface::fields() const
{
    using Edit = FieldDecl::Edit;
    QList<FieldDecl> f{flagField(1, box(0), QStringLiteral("Speed Up Acquisition"), boxTips[0], Edit::Local)};
    // The bit is 7 + k: INPUT #1 takes bit 8 and INPUT #4 bit 11.
    for (int k = 1; k <= 4; ++k)
        f << flagField(7 + k, box(k), QStringLiteral("INPUT #%1").arg(k), boxTips[static_cast<size_t>(k)], Edit::Local);
    f << flagField(12, box(5), QStringLiteral("STATUS"), boxTips[5], Edit::Local)
      << optionsField(13, scaled, QStringLiteral("Scaled "), raw, QStringLiteral("Raw"), rawTip, -1, dataEdit)
      << flagField(14, bitOrder, QStringLiteral("Rev. Bit Order"), bitOrderTip, Edit::Local);
    return f;
}

void PlcInterface::install(SettingsBinder& binder) const
{
    // Boxes 0 and 5 stay out of the rule, so speed-up and STATUS can be cleared freely.
    binder.keepOneTicked({box(1), box(2), box(3), box(4)});
    auto* s = binder.control<QRadioButton>(scaled);
    auto* r = binder.control<QRadioButton>(raw);
    // The binder gives both options the field's one tooltip, so this one gets its own text
    // afterwards.
    s->setToolTip(scaledTip);
    // Exactly one of the two is selected, whoever selects one.
    auto* exclusive = new QButtonGroup(&binder);
    // The group is a child of the binder and goes with it; it does not own the buttons.
    exclusive->addButton(s);
    exclusive->addButton(r);
}

QGroupBox* PlcInterface::frame(SettingsBinder& binder, const std::array<QString, 3>& frameNames) const
{
    auto* selected = new QGroupBox(QStringLiteral("Selected Registers"));
    selected->setObjectName(frameNames[0]);
    auto* sl = new QVBoxLayout(selected);
    for (int k = 1; k <= 5; ++k)
        sl->addWidget(binder.control(box(k)));

    auto* data = new QGroupBox(QStringLiteral("Data"));
    data->setObjectName(frameNames[1]);
    auto* dl = new QVBoxLayout(data);
    dl->addWidget(binder.control(scaled));
    dl->addWidget(binder.control(raw));

    auto* plc = new QGroupBox(QStringLiteral("PLC Interface Settings"));
    plc->setObjectName(frameNames[2]);
    auto* pl = new QGridLayout(plc);
    pl->addWidget(selected, 0, 0, 3, 1);
    pl->addWidget(data, 0, 1);
    pl->addWidget(binder.control(bitOrder), 1, 1);
    // The empty third column takes the spare width and keeps the frames at the left.
    pl->setColumnStretch(2, 1);
    // The frame has no parent yet; the caller takes it over by placing it.
    return plc;
}

} // namespace kalvix
