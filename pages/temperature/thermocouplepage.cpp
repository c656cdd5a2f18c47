#include "thermocouplepage.h"

#include "armetor.h"
#include "dlgcalform.h"
#include "lamp.h"
#include "modcom.h"
#include "settingfields.h"
#include "settingsgroup.h"
#include "state.h"
#include "ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace kalvix {

using thermocouple::ElemStatus;
using thermocouple::ElemValue1;
using thermocouple::RegType1;
using thermocouple::RegValue1;

namespace {
QString element(const QString& name, int i) { return controlArrayName(name, i); }
} // namespace

ThermocouplePage::ThermocouplePage(const PageRow& row, ThermocoupleNames names, QList<WordDecl> words,
                                   QWidget* parent)
    : ModelPage(row, parent), m_names(std::move(names))
{
    declareSettings(std::move(words));
    buildInputs();

    // A type shown (Start, device read, settings file) or chosen sets its
    // input's bar full scale.
    settings()->onShown = [this](int reg, quint16) {
        if (reg >= RegType1 && reg < RegType1 + kInputs)
            followType(reg - RegType1 + 1);
    };
    settings()->onEdited = [this](const QString& field, quint16, bool) {
        for (int i = 0; i < kInputs; ++i)
            if (field == element(m_names.typeList, i))
                followType(i + 1);
    };

    // Load: meters at 0, every input scaled for the type its list shows.
    for (ARMetor* m : m_barg)
        m->setPercent(0);
    m_scales.InitFullScaleTC();
    for (int i = 1; i <= kInputs; ++i)
        followType(i);
}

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
        for (int k : {i, i + kInputs}) {
            m_lamp[k] = new LabelLamp;
            const bool burnOut = k >= kInputs;
            named(m_lamp[k], element(QStringLiteral("OverflowHobrel"), k),
                  QStringLiteral("40012.%1 - %2 input %3")
                      .arg(8 + k)
                      .arg(burnOut ? QStringLiteral("Burn-out") : QStringLiteral("Overflow"))
                      .arg(n));
            m_lamp[k]->setFixedSize(16, 16);
            lamps->addWidget(m_lamp[k]);
        }
        lamps->addStretch(1);

        m_cal[i] = new QPushButton(QStringLiteral("CAL"));
        named(m_cal[i], element(QStringLiteral("buttCal"), i), m_names.calTips.value(i));
        m_cal[i]->setAutoDefault(false);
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
    m_lastBlockOk = ok;
    return ok;
}

void ThermocouplePage::displayTick() { ManageContinueHobrel(); }

void ThermocouplePage::ManageContinueHobrel()
{
    if (!m_lastBlockOk)
        return; // the message label says the read failed; the page keeps what it showed
    for (int i = 0; i < kInputs; ++i)
        m_value[i]->setText(QString::number(readBufferSigned(ElemValue1 + i)));
    const quint16 status = readBufferWord(ElemStatus);
    for (int k = 0; k < 2 * kInputs; ++k)
        m_lamp[k]->setOn(((status >> (8 + k)) & 1u) != 0);
    if (m_scales.firstUnset() != 0) {
        // Said once; the ticks that come while the box is open add none.
        if (!m_scaleWarned) {
            m_scaleWarned = true;
            ui().message(QStringLiteral("FullScaleTC non inizializzato"), MsgIcon::Critical, MsgButtons::Ok,
                         QStringLiteral("Kalvix"));
        }
        return;
    }
    for (int i = 0; i < kInputs; ++i)
        showSignedLevel(m_barg[i], readBufferSigned(ElemValue1 + i), m_scales.at(i + 1));
}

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
    const bool wasOpen = modCom().PortOpen();
    if (!wasOpen && !link().openPort())
        return FirmwareCheck::NoAnswer; // the port's reason is in status field 1
    const ModuleLink::ModelCheck mc = link().checkModel();
    if (mc.gone)
        return FirmwareCheck::PageGone;
    FirmwareCheck result = FirmwareCheck::NoAnswer;
    if (mc.answered && !mc.right) {
        result = FirmwareCheck::OtherModel;
    } else if (mc.right) {
        result = mc.release >= m_names.calibrationFromRelease ? FirmwareCheck::Usable : FirmwareCheck::TooOld;
        onModuleRelease(mc.release);
    }
    if (!wasOpen)
        link().closePort();
    actions().setFirmwareChecked(true);
    return result;
}

void ThermocouplePage::buttCal_Click(int index)
{
    if (index < 0 || index >= kInputs || isPolling() || isActing() || shared().StartComm)
        return;
    switch (CheckVersion()) {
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
    openCalibration(this, index);
}

// ---------------------------------------------------------------------------
// Device reads

bool ThermocouplePage::showRead(int reg, int showAs, QStringList& failed)
{
    const RegResult r = link().readRegister(reg);
    if (r.status == RegOutcome::PageGone)
        return false;
    if (r.ok())
        settings()->show(showAs, r.value);
    else
        failed << QString::number(reg);
    return true;
}

bool ThermocouplePage::readInputTypes(QStringList& failed)
{
    for (int ch = 1; ch <= kInputs; ++ch) {
        const int reg = RegType1 + ch - 1;
        const RegResult r = link().readRegister(reg);
        if (r.status == RegOutcome::PageGone)
            return false;
        if (r.ok()) {
            m_inputTypeCodes[static_cast<size_t>(ch)] = r.signedValue();
            // A code no list holds leaves the list, and so the full scale.
            settings()->show(reg, r.value);
        } else {
            failed << QString::number(reg);
        }
    }
    return true;
}

void ThermocouplePage::reportFailedReads(const QStringList& failed)
{
    if (!failed.isEmpty())
        setStatusText(1, QStringLiteral("unable to read ") + failed.join(QStringLiteral(", ")));
}

} // namespace kalvix
