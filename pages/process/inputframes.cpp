/*
 * Builds the widgets of the analog input stage and arranges them in group boxes, with the shared
 * state held in an inputtypes::Binding. createControls has to run first: it makes the lists and
 * unit labels and stores the caller's scale labels and pointers in the binding, and the input and
 * user frames then place those same widgets. Nothing made here has a parent until a frame's grid
 * takes it in.
 */
#include "inputframes.h"

#include "lamp.h"
#include "settingfields.h"
#include "settingsgroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace kalvix::inputframes {

namespace {

QLabel* text(const char* t) { return new QLabel(QString::fromLatin1(t)); }

} // namespace

// The binding keeps the three pointers as given, and inputtypes::applyRow writes through them at
// each type change, so their targets must outlive the binding's use.
void createControls(inputtypes::Binding& b, const ControlNames& names, int typeFilterReg,
                    const std::array<QLabel*, 4>& scales, QVariant* inputMin, QVariant* inputMax, bool* clickedFlag)
{
    b.scales = scales;
    b.types =
        named(new QComboBox, QLatin1String(names.types), highByteTip(typeFilterReg, QStringLiteral("Input Type")));
    b.filters =
        named(new QComboBox, QLatin1String(names.filters), lowByteTip(typeFilterReg, QStringLiteral("Input Filter")));
    // Names count from 1 while the array counts from 0: units[0] gets the suffix 1.
    for (int i = 0; i < 2; ++i)
        b.units[static_cast<size_t>(i)] = named(new QLabel, QLatin1String(names.units) + QString::number(i + 1));
    b.inputMin = inputMin;
    b.inputMax = inputMax;
    b.clickedFlag = clickedFlag;
    // Comes last because it clears and fills the two lists, which must exist by then.
    inputtypes::fillLists(b);
}

ClickableLabel* valueLabel(const QString& name, const QString& tip)
{
    auto* l = named(new ClickableLabel(QStringLiteral("0")), name, tip);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(60);
    return l;
}

QGroupBox* inputSettingsFrame(const inputtypes::Binding& b, ListRows lists)
{
    auto* input = new QGroupBox(QStringLiteral("Input Settings"));
    // A grid constructed on the box becomes its layout, so each widget added below becomes a child
    // of the box and is deleted with it.
    auto* ig = new QGridLayout(input);
    // Lists and scales take two rows each, so one pair starts at row 0 and the other at row 2.
    const int listRow = lists == ListRows::AboveScales ? 0 : 2;
    const int scaleRow = lists == ListRows::AboveScales ? 2 : 0;
    auto addLists = [&] {
        ig->addWidget(text("Input Type"), listRow, 0);
        // Spans two columns to cover both the value and the unit column of the scale rows.
        ig->addWidget(b.types, listRow, 1, 1, 2);
        ig->addWidget(text("Input Filter"), listRow + 1, 0);
        ig->addWidget(b.filters, listRow + 1, 1, 1, 2);
    };
    auto addScales = [&] {
        ig->addWidget(text("Full Scale"), scaleRow, 0);
        ig->addWidget(b.scales[0], scaleRow, 1);
        ig->addWidget(b.units[0], scaleRow, 2);
        ig->addWidget(text("Start Scale"), scaleRow + 1, 0);
        ig->addWidget(b.scales[1], scaleRow + 1, 1);
        ig->addWidget(b.units[1], scaleRow + 1, 2);
    };
    // The order the controls join the frame is their tab order.
    if (lists == ListRows::AboveScales) {
        addLists();
        addScales();
    } else {
        addScales();
        addLists();
    }
    return input;
}

QGroupBox* userSettingsFrame(const inputtypes::Binding& b, const QString& readingCaption, QLabel* reading,
                             QWidget* meter)
{
    auto* user = new QGroupBox(QStringLiteral("User Settings"));
    auto* ug = new QGridLayout(user);
    ug->addWidget(text("Full Scale"), 0, 0);
    // Entries 2 and 3 of the scales are the user pair; 0 and 1 belong to the input frame.
    ug->addWidget(b.scales[2], 0, 1);
    ug->addWidget(text("Start Scale"), 1, 0);
    ug->addWidget(b.scales[3], 1, 1);
    ug->addWidget(new QLabel(readingCaption), 2, 0);
    ug->addWidget(reading, 2, 1);
    ug->addWidget(meter, 3, 0, 1, 2);
    return user;
}

QGroupBox* calibrationFrame(QLabel* span, QLabel* zero)
{
    auto* calibration = new QGroupBox(QStringLiteral("Calibration"));
    auto* kg = new QGridLayout(calibration);
    kg->addWidget(text("Span"), 0, 0);
    kg->addWidget(span, 0, 1);
    kg->addWidget(text("Zero"), 1, 0);
    kg->addWidget(zero, 1, 1);
    return calibration;
}

} // namespace kalvix::inputframes
