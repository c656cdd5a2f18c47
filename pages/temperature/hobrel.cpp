#include "hobrel.h"

#include "armetor.h"
#include "baudcodes.h"
#include "dlgcalform.h"
#include "lamp.h"
#include "modcom.h"
#include "state.h"
#include "temperaturepages.h"
#include "ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalvix {

using namespace hobrel;

namespace {

QString element(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }

// The baud code of the rate the PC-setup page has chosen; -1 when there is none.
int pcSetupBaudCode()
{
    const QString rate = shared().CommSettings.section(QLatin1Char(','), 0, 0).trimmed();
    bool ok = false;
    const int baud = rate.toInt(&ok);
    return ok ? baudCodeOfRate(baud) : -1;
}

// The CAL buttons' tooltips, blanks as they are.
const char* const kCalTips[kInputs] = {"Open Calibration  window", "Open Calibration window",
                                       "Open  Calibration window", "Open Calibration  window"};

} // namespace

Hobrel::Hobrel(QWidget* parent) : ModelPage(hobrelRow(), parent)
{
    declareSettings(settingWords());
    buildPage();

    // A type shown (Start, device read, settings file) or chosen sets its
    // input's bar full scale.
    settings()->onShown = [this](int reg, quint16) {
        if (reg >= RegType1 && reg < RegType1 + kInputs)
            followType(reg - RegType1 + 1);
    };
    settings()->onEdited = [this](const QString& field, quint16, bool) {
        for (int i = 0; i < kInputs; ++i)
            if (field == element("cbInputTypeHobrel", i))
                followType(i + 1);
    };

    // Load: meters at 0, first type and filter, address 1, the PC-setup
    // rate when the list offers it (else 9600), parity off; every input
    // scaled for the type its list shows.
    for (ARMetor* m : m_barg)
        m->setPercent(0);
    const int pcCode = pcSetupBaudCode();
    selectBaudCode(baudList(), baudList()->findData(pcCode) >= 0 ? pcCode : 1);
    settings()->show(RegFlags, 0);
    m_scales.InitFullScaleTC();
    for (int i = 1; i <= kInputs; ++i)
        followType(i);
}

QComboBox* Hobrel::baudList() const { return settings()->control<QComboBox>(QStringLiteral("cbBaudHobrel")); }

QComboBox* Hobrel::typeList(int input) const
{
    return settings()->control<QComboBox>(element("cbInputTypeHobrel", input - 1));
}

void Hobrel::followType(int input)
{
    const QComboBox* list = typeList(input);
    if (list && list->currentIndex() >= 0)
        m_scales.SetFullScaleTC(input, list->currentData().toInt());
}

// ---------------------------------------------------------------------------
// Controls

void Hobrel::buildPage()
{
    auto named = [](QWidget* w, const QString& name, const QString& tip = QString()) {
        w->setObjectName(name);
        if (!tip.isEmpty())
            w->setToolTip(tip);
    };
    auto heading = [](const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text));
        l->setObjectName(QStringLiteral("labelHobrel"));
        return l;
    };
    auto c = [this](const QString& name) { return settings()->control(name); };

    auto* inputs = new QGridLayout;
    for (int i = 0; i < kInputs; ++i) {
        const int n = i + 1;
        auto* frame = new QGroupBox(QStringLiteral("Input %1").arg(n));
        named(frame, element("Frame42", i));
        auto* g = new QGridLayout(frame);

        m_value[i] = new QLabel(QStringLiteral("00000"));
        named(m_value[i], element("ValueHobrel", i), QStringLiteral("%1 - Input Value %2").arg(RegValue1 + i).arg(n));
        m_value[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_value[i]->setFrameShape(QFrame::Panel);
        m_value[i]->setFrameShadow(QFrame::Sunken);
        m_value[i]->setMinimumWidth(70);

        m_barg[i] = new ARMetor;
        named(m_barg[i], element("BargHobrel", i), QStringLiteral("%1 - Input Value %2").arg(RegValue1 + i).arg(n));
        m_barg[i]->setMinimumWidth(120);

        auto* lamps = new QHBoxLayout;
        for (int k : {i, i + kInputs}) {
            m_lamp[k] = new LabelLamp;
            const bool burnOut = k >= kInputs;
            named(m_lamp[k], element("OverflowHobrel", k),
                  QStringLiteral("40012.%1 - %2 input %3").arg(8 + k).arg(burnOut ? QStringLiteral("Burn-out") : QStringLiteral("Overflow")).arg(n));
            m_lamp[k]->setFixedSize(16, 16);
            lamps->addWidget(m_lamp[k]);
        }
        lamps->addStretch(1);

        m_cal[i] = new QPushButton(QStringLiteral("CAL"));
        named(m_cal[i], element("buttCal", i), QLatin1String(kCalTips[i]));
        m_cal[i]->setAutoDefault(false);
        connect(m_cal[i], &QPushButton::clicked, this, [this, i] { buttCal_Click(i); });

        g->addWidget(heading("Input Type"), 0, 0);
        g->addWidget(c(element("cbInputTypeHobrel", i)), 0, 1, 1, 2);
        g->addWidget(heading("Filter"), 1, 0);
        g->addWidget(c(element("cbFilterHobrel", i)), 1, 1);
        g->addWidget(m_cal[i], 1, 2);
        g->addWidget(heading("Measured Value"), 2, 0);
        g->addWidget(m_value[i], 2, 1);
        g->addWidget(m_barg[i], 2, 2);
        g->addWidget(heading("Burnout"), 3, 0);
        g->addLayout(lamps, 3, 1, 1, 2);
        inputs->addWidget(frame, i / 2, i % 2);
    }

    auto* frame = new QGroupBox(QStringLiteral("Settings"));
    named(frame, QStringLiteral("Frame41"));
    auto* sg = new QGridLayout(frame);
    auto* address = heading("Module Address");
    address->setObjectName(QStringLiteral("Label14"));
    auto* baud = heading("Module Baud Rate");
    baud->setObjectName(QStringLiteral("Label15"));
    auto* parity = new QHBoxLayout;
    parity->addWidget(c(QStringLiteral("OptionEven")));
    parity->addWidget(c(QStringLiteral("OptionOdd")));
    parity->addStretch(1);
    for (int k = 0; k < 3; ++k)
        sg->addWidget(c(element("CheckHobrel", k)), k, 0);
    sg->addLayout(parity, 3, 0);
    sg->addWidget(address, 0, 1);
    sg->addWidget(c(QStringLiteral("labAddressHobrel")), 1, 1);
    sg->addWidget(baud, 2, 1);
    sg->addWidget(baudList(), 3, 1);
    sg->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(content());
    layout->addLayout(inputs);
    layout->addWidget(frame);
    layout->addStretch(1);
}

void Hobrel::EnableControls(bool on)
{
    for (int i = 0; i < kInputs; ++i) {
        settings()->control(element("cbInputTypeHobrel", i))->setEnabled(on);
        settings()->control(element("cbFilterHobrel", i))->setEnabled(on);
    }
    for (int k = 0; k < 3; ++k)
        settings()->control(element("CheckHobrel", k))->setEnabled(on);
    for (QPushButton* b : m_cal)
        b->setEnabled(on);
    // The parity type is usable only while parity is on.
    const bool parityOn = settings()->control<QCheckBox>(element("CheckHobrel", 2))->isChecked();
    for (const char* name : {"OptionEven", "OptionOdd"})
        settings()->control(QLatin1String(name))->setEnabled(on && parityOn);
    baudList()->setEnabled(on);
    settings()->control(QStringLiteral("labAddressHobrel"))->setEnabled(on);
    for (QPushButton* b : {weepButton(), resetButton()})
        if (b)
            b->setEnabled(on);
}

// ---------------------------------------------------------------------------
// Displays

bool Hobrel::afterBlockRead(bool ok)
{
    m_lastBlockOk = ok;
    return ok;
}

void Hobrel::showStartBlock(int index)
{
    (void)index;
    ManageHobrel();
}

void Hobrel::ManageHobrel()
{
    // A block read that failed leaves the buffer as another page may have
    // left it: the page keeps what it showed.
    if (m_lastBlockOk) {
        // Shown, never handled: nothing goes to the module from here.
        // 40002 itself is not shown: the page shows the EEPROM copy's.
        for (int e = 2; e <= 10; ++e)
            settings()->show(registerOfElement(e), readBufferWord(e));
    }
    // Address and baud rate as the module will take them at its next reset.
    const RegResult r = readRegister(RegBaudAddrEE);
    if (r.status == RegOutcome::PageGone)
        return;
    if (r.ok())
        settings()->show(RegBaudAddr, r.value);
}

void Hobrel::displayTick() { ManageContinueHobrel(); }

void Hobrel::ManageContinueHobrel()
{
    if (!m_lastBlockOk)
        return; // the message label says the read failed; the page keeps what it showed
    for (int i = 0; i < kInputs; ++i)
        m_value[i]->setText(QString::number(static_cast<qint16>(readBufferWord(ElemValue1 + i))));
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
        showSignedLevel(m_barg[i], static_cast<qint16>(readBufferWord(ElemValue1 + i)), m_scales.at(i + 1));
}

// ---------------------------------------------------------------------------
// Firmware

bool Hobrel::pageVersionCheck(int release)
{
    // Start has just read 40001 on the open port: its release serves the
    // check. Whatever it finds, Start goes on.
    if (!firmwareChecked()) {
        fillBaudList(baudList(), release >= kSevenRatesFromRelease);
        setFirmwareChecked(true);
    }
    return true;
}

void Hobrel::CheckFWVersion(int release) { fillBaudList(baudList(), release >= kSevenRatesFromRelease); }

Hobrel::FirmwareCheck Hobrel::CheckVersion()
{
    const bool wasOpen = modCom().PortOpen();
    if (!wasOpen && !openPort())
        return FirmwareCheck::NoAnswer; // the port's reason is in status field 1
    const ModelCheck mc = checkModel();
    if (mc.gone)
        return FirmwareCheck::PageGone;
    FirmwareCheck result = FirmwareCheck::NoAnswer;
    if (mc.answered && !mc.right) {
        result = FirmwareCheck::OtherModel;
    } else if (mc.right) {
        const bool seven = mc.release >= kSevenRatesFromRelease;
        result = seven ? FirmwareCheck::Usable : FirmwareCheck::TooOld;
        fillBaudList(baudList(), seven);
    }
    if (!wasOpen)
        closePort();
    setFirmwareChecked(true);
    return result;
}

// ---------------------------------------------------------------------------
// Device read after a scan

bool Hobrel::showRead(int reg, int showAs, QStringList& failed)
{
    const RegResult r = readRegister(reg);
    if (r.status == RegOutcome::PageGone)
        return false;
    if (r.ok())
        settings()->show(showAs, r.value);
    else
        failed << QString::number(reg);
    return true;
}

void Hobrel::ReadInputType()
{
    // The scan has read 40001 already: straight to the settings.
    BusyCursor busy;
    if (!openPort())
        return; // the port's reason is in status field 1
    QPointer<Hobrel> self(this);
    QStringList failed;
    for (int ch = 1; ch <= kInputs; ++ch) {
        const RegResult r = readRegister(RegType1 + ch - 1);
        if (r.status == RegOutcome::PageGone)
            return;
        if (r.ok()) {
            m_inputTypeCodes[static_cast<size_t>(ch)] = r.signedValue();
            settings()->show(RegType1 + ch - 1, r.value);
        } else {
            failed << QString::number(RegType1 + ch - 1);
        }
    }
    if (!failed.isEmpty())
        setStatusText(1, QStringLiteral("unable to read ") + failed.join(QStringLiteral(", ")));
    ReadFlagsDirect();
    if (self)
        closePort();
}

void Hobrel::ReadFlagsDirect()
{
    QStringList failed;
    QList<QPair<int, int>> reads{{RegFlags, RegFlags}, {RegBaudAddrEE, RegBaudAddr}};
    for (int r = RegType1; r < RegFilter1 + kInputs; ++r)
        reads << qMakePair(r, r);
    for (const auto& [reg, showAs] : reads)
        if (!showRead(reg, showAs, failed))
            return;
    // Each failed read left its controls; say which.
    if (!failed.isEmpty())
        setStatusText(1, QStringLiteral("unable to read ") + failed.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------------------
// Settings file

void Hobrel::SetupFormFromFile()
{
    // The shared loader has checked every value against the page's lists
    // and limits before placing them.
    for (int e = 1; e <= 10; ++e)
        settings()->show(registerOfElement(e), readBufferWord(e));
}

// ---------------------------------------------------------------------------
// Calibration

void Hobrel::buttCal_Click(int index)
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
        msgBox(QStringLiteral("Calibration impossible,  module is not Hobrel"), MsgIcon::Critical);
        return;
    case FirmwareCheck::NoAnswer:
        msgBox(QStringLiteral("Calibration impossible, unable to read"), MsgIcon::Critical);
        return;
    case FirmwareCheck::Usable:
        break;
    }
    openCalibration(this, index);
}

} // namespace kalvix
