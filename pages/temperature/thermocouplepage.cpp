/*
 * Builds the four input frames of a thermocouple page, draws the polled values and guards the way
 * to calibration. The declared settings supply the type and filter lists, and a type shown or
 * chosen passes through followType into m_scales, which the bars are drawn against. While polling,
 * afterBlockRead notes whether the block was good and the display tick draws from the read buffer
 * only then. The CAL button makes a read of its own to learn model and release before it opens the
 * calibration.
 */
#include "thermocouplepage.h"

#include "armetor.h"
#include "dlgcalform.h"
#include "lamp.h"
#include "settingfields.h"
#include "settingsgroup.h"
#include "state.h"
#include "ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kalvix {

using thermocouple::ElemStatus;
using thermocouple::ElemValue1;
using thermocouple::RegType1;
using thermocouple::RegValue1;

namespace {
QString element(const QString& name, int i) { return controlArrayName(name, i); }
} // namespace

ThermocouplePage::ThermocouplePage(const PageRow& row, ThermocoupleNames names, QList<WordDecl> words, QWidget* parent)
    : ModelPage(row, parent), m_names(std::move(names))
{
    // buildInputs puts the type and filter lists into its frames, so the declarations that create
    // them must come first.
    declareSettings(std::move(words));
    buildInputs();

    // A type shown (Start, device read, settings file) or chosen sets its
    // input's bar full scale.
    settings()->onShown = [this](int reg, quint16) {
        // Registers 40004..40007 are inputs 1 to 4: 40005 gives 2. Other registers do not touch
        // the bars.
        if (reg >= RegType1 && reg < RegType1 + kInputs)
            followType(reg - RegType1 + 1);
    };
    settings()->onEdited = [this](const EditedField& field, quint16, bool) {
        if (field.reg >= RegType1 && field.reg < RegType1 + kInputs)
            followType(field.reg - RegType1 + 1);
    };

    // Load: meters at 0, every input scaled for the type its list shows.
    for (ARMetor* m : m_barg)
        m->setPercent(0);
    // Goes before the loop so that an input whose list has no choice keeps 16000 instead of 0,
    // which would stop the bars from being drawn.
    m_scales.InitFullScaleTC();
    for (int i = 1; i <= kInputs; ++i)
        followType(i);
}

// Inputs count from 1 here, while the control array counts from 0.
QComboBox* ThermocouplePage::typeList(int input) const
{
    return settings()->control<QComboBox>(element(m_names.typeList, input - 1));
}

QComboBox* ThermocouplePage::filterList(int input) const
{
    return settings()->control<QComboBox>(element(m_names.filterList, input - 1));
}

void ThermocouplePage::followType(int input)
{
    const QComboBox* list = typeList(input);
    // With no entry chosen, currentData() is invalid and converts to 0, the mV code. The index
    // check keeps the present scale instead.
    if (list && list->currentIndex() >= 0)
        m_scales.SetFullScaleTC(input, list->currentData().toInt());
}

// ---------------------------------------------------------------------------
// Controls

void ThermocouplePage::buildInputs()
{
    auto heading = [](const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text));
        l->setObjectName(QStringLiteral("labelHobrel"));
        return l;
    };

    // Created without a parent, so it belongs to the page only once it is placed in one of the
    // page's layouts.
    m_inputs = new QWidget;
    auto* inputs = new QGridLayout(m_inputs);
    inputs->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kInputs; ++i) {
        const int n = i + 1;
        auto* frame = new QGroupBox(QStringLiteral("Input %1").arg(n));
        named(frame, element(QStringLiteral("Frame42"), i));
        auto* g = new QGridLayout(frame);

        m_value[i] = new QLabel(QStringLiteral("00000"));
        named(m_value[i], element(QStringLiteral("ValueHobrel"), i),
              QStringLiteral("%1 - Input Value %2").arg(RegValue1 + i).arg(n));
        m_value[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_value[i]->setFrameShape(QFrame::Panel);
        m_value[i]->setFrameShadow(QFrame::Sunken);
        m_value[i]->setMinimumWidth(70);

        m_barg[i] = new ARMetor;
        named(m_barg[i], element(QStringLiteral("BargHobrel"), i),
              QStringLiteral("%1 - Input Value %2").arg(RegValue1 + i).arg(n));
        m_barg[i]->setMinimumWidth(120);

        auto* lamps = new QHBoxLayout;
        // Lamps 0..3 show overflow and 4..7 burn-out, so each frame takes one of both kinds: input
        // 2 has lamps 1 and 5, for status bits 9 and 13.
        for (int k : {i, i + kInputs}) {
            m_lamp[k] = new LabelLamp;
            const bool burnOut = k >= kInputs;
            named(m_lamp[k], element(QStringLiteral("OverflowHobrel"), k),
                  bitTip(thermocouple::RegStatus, 8 + k,
                         QStringLiteral("%1 input %2")
                             .arg(burnOut ? QStringLiteral("Burn-out") : QStringLiteral("Overflow"))
                             .arg(n)));
            m_lamp[k]->setFixedSize(16, 16);
            lamps->addWidget(m_lamp[k]);
        }
        lamps->addStretch(1);

        m_cal[i] = pushButton(element(QStringLiteral("buttCal"), i), QStringLiteral("CAL"), m_names.calTips.value(i));
        // The index is captured by value, as the loop variable is gone when the button is clicked.
        connect(m_cal[i], &QPushButton::clicked, this, [this, i] { buttCal_Click(i); });

        g->addWidget(heading("Input Type"), 0, 0);
        g->addWidget(typeList(n), 0, 1, 1, 2);
        g->addWidget(heading("Filter"), 1, 0);
        g->addWidget(filterList(n), 1, 1);
        g->addWidget(m_cal[i], 1, 2);
        g->addWidget(heading("Measured Value"), 2, 0);
        g->addWidget(m_value[i], 2, 1);
        g->addWidget(m_barg[i], 2, 2);
        g->addWidget(heading("Burnout"), 3, 0);
        g->addLayout(lamps, 3, 1, 1, 2);
        inputs->addWidget(frame, i / 2, i % 2);
    }
}

// ---------------------------------------------------------------------------
// Displays

bool ThermocouplePage::afterBlockRead(bool ok)
{
    // The result goes back unchanged; it is only remembered here for the display tick, which comes
    // separately.
    m_lastBlockOk = ok;
    return ok;
}

void ThermocouplePage::displayTick() { ManageContinueHobrel(); }

// Values and lamps are drawn before the scales are checked, so they stay current even when the
// bars cannot be drawn.
void ThermocouplePage::ManageContinueHobrel()
{
    if (!m_lastBlockOk)
        return; // the message label says the read failed; the page keeps what it showed
    for (int i = 0; i < kInputs; ++i)
        m_value[i]->setText(QString::number(readBufferSigned(ElemValue1 + i)));
    const quint16 status = readBufferWord(ElemStatus);
    // Bit 8 + k drives lamp k. A status of 0x2200 lights lamps 1 and 5: overflow and burn-out of
    // input 2.
    for (int k = 0; k < 2 * kInputs; ++k)
        m_lamp[k]->setOn(((status >> (8 + k)) & 1u) != 0);
    if (m_scales.firstUnset() != 0) {
        // Said once; the ticks that come while the box is open add none.
        if (!m_scaleWarned) {
            // Set before the box opens, because display ticks can arrive while it waits for an
            // answer and would otherwise each open another.
            m_scaleWarned = true;
            ui().message(QStringLiteral("FullScaleTC non inizializzato"), MsgIcon::Critical, MsgButtons::Ok,
                         QStringLiteral("Kalvix"));
        }
        return;
    }
    // m_scales counts inputs from 1, hence i + 1. On a TC-K input, whose scale is 12000, a value
    // of 12000 (1200.0 degrees) reads 100.
    for (int i = 0; i < kInputs; ++i)
        showSignedLevel(m_barg[i], readBufferSigned(ElemValue1 + i), m_scales.at(i + 1));
}

// Clears only what is shown: the scales and the result of the last block stay as they were.
void ThermocouplePage::CleanHobrel()
{
    for (LabelLamp* lamp : m_lamp)
        lamp->setOn(false);
    for (ARMetor* bar : m_barg)
        bar->setPercent(0);
    for (QLabel* value : m_value)
        value->setText(QStringLiteral("0"));
}

// ---------------------------------------------------------------------------
// Firmware and calibration

ThermocouplePage::FirmwareCheck ThermocouplePage::CheckVersion()
{
    // 40001 alone; the CAL button says what it found.
    DeviceReadDecl read = DeviceReadDecl::allOrNothing({});
    // buttCal_Click shows a message box for each failure, so the read itself stays quiet.
    read.tellsFailures = false;
    read.readsSettings = false;
    const DeviceReadResult r = runDeviceRead(read);
    switch (r.outcome) {
    // The page may be closed while the read runs. Nothing of it may be touched after that, so this
    // case returns before the members below are used.
    case DeviceReadOutcome::PageGone:
        return FirmwareCheck::PageGone;
    case DeviceReadOutcome::NoPort:
    // The module was never asked, so the firmware is not marked as checked.
    case DeviceReadOutcome::LineBusy:
        return FirmwareCheck::NoAnswer; // the port's reason is in status field 1
    case DeviceReadOutcome::Ok:
    case DeviceReadOutcome::ReadFailed:
        // Both outcomes mean that the module identified itself, so its release is known and is
        // passed on.
        onModuleRelease(r.release());
        break;
    case DeviceReadOutcome::WrongModel:
    case DeviceReadOutcome::NoAnswer:
        break;
    }
    // Also reached for a wrong model or a silent module: the mark says that the check was made,
    // not that it succeeded.
    actions().setFirmwareChecked(true);
    if (r.outcome == DeviceReadOutcome::WrongModel)
        return FirmwareCheck::OtherModel;
    if (r.outcome == DeviceReadOutcome::NoAnswer)
        return FirmwareCheck::NoAnswer;
    // The release named as the limit is itself usable.
    return r.release() >= m_names.calibrationFromRelease ? FirmwareCheck::Usable : FirmwareCheck::TooOld;
}

void ThermocouplePage::buttCal_Click(int index)
{
    // These cases return without a message: a click must not start a second exchange while the
    // page polls or acts, or while StartComm is set.
    if (index < 0 || index >= kInputs || isPolling() || isActing() || shared().StartComm)
        return;
    if (pages::refusedWhileLineHeld(this)) // another page's action holds the line
        return;
    switch (CheckVersion()) {
    // The page is gone, so no message box may be opened from it.
    case FirmwareCheck::PageGone:
        return;
    case FirmwareCheck::TooOld:
        msgBox(QStringLiteral("Calibration impossible, firmware version is too old "), MsgIcon::Critical);
        return;
    case FirmwareCheck::OtherModel:
        msgBox(QStringLiteral("Calibration impossible,  module is not ") + modelName(), MsgIcon::Critical);
        return;
    case FirmwareCheck::NoAnswer:
        msgBox(QStringLiteral("Calibration impossible, unable to read"), MsgIcon::Critical);
        return;
    case FirmwareCheck::Usable:
        break;
    }
    // Only the Usable case gets here.
    openCalibration(this, index);
}

// ---------------------------------------------------------------------------
// Device reads

DeviceReadDecl ThermocouplePage::inputsRead(QList<int> registers)
{
    // Each register is shown by itself, so one that cannot be read does not hold back the others;
    // the failed ones are named after the prefix.
    DeviceReadDecl read = DeviceReadDecl::eachShown(std::move(registers));
    read.checksModel = false; // the scan has just found the page's model
    read.failedPrefix = QStringLiteral("unable to read ");
    read.failedSuffix.clear();
    return read;
}

// Notes the raw type codes first, then lets the base class show the settings, which brings the bar
// scales in line through onShown.
void ThermocouplePage::showDeviceRead(const DeviceReadResult& read)
{
    // The codes as the first read of each type gave them; a code no list
    // holds leaves the list, and so the full scale.
    QList<int> seen;
    for (const RegRead& r : read.reads) {
        const int input = r.reg - RegType1 + 1;
        // Skips registers that are not input types, and repeated reads of one that is.
        if (input < 1 || input > kInputs || seen.contains(r.reg))
            continue;
        // Marked even if the read failed, so a later repeat does not count and the input keeps its
        // earlier code.
        seen << r.reg;
        // This array is indexed by input number, from 1, unlike the label and bar arrays, which
        // start at 0.
        if (r.result.ok())
            m_inputTypeCodes[static_cast<size_t>(input)] = r.result.signedValue();
    }
    ModelPage::showDeviceRead(read); // the declared settings
}

} // namespace kalvix
