#include "frmpemmet2.h"

#include "state.h"
#include "temperaturepages.h"
#include "ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kalvix {

namespace {

constexpr int RegComConf1 = 40035;
constexpr int RegComConf2 = 40036;
constexpr int RegChannel1 = 40037;

QString el(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }

QStringList sensorItems(bool asRead)
{
    return {QStringLiteral("0-PT100"), QStringLiteral("1-PT500"), QStringLiteral("2-PT1000"),
            asRead ? QStringLiteral("3-NI100") : QStringLiteral("3-Ni100")};
}
QStringList unitItems() { return {QStringLiteral("°C"), QStringLiteral("ohm")}; }


} // namespace

FrmPemmet2::FrmPemmet2(QWidget* parent) : RtdPage(pemmet2Row(), QStringLiteral("This is not a Pemmet2"), parent)
{
    buildPage();
    setListsFilled(false);
}

void FrmPemmet2::buildPage()
{
    for (int i = 0; i < kChannels; ++i) {
        QGridLayout* g = makeChannelFrame(i);
        m_units[i] = rtdList(el("cbUnits", i), unitItems());
        m_sensor[i] = rtdList(el("cbSensorType", i), sensorItems(false));
        m_filter[i] = rtdList(el("cbFilter", i), {QStringLiteral("Not ins."), QStringLiteral("Avg."),
                                                   QStringLiteral("Hires + Avg."), QStringLiteral("Hires + Avg. + Exp")});
        m_comp[i] = new QCheckBox(QStringLiteral("3-wire compensation"));
        m_comp[i]->setObjectName(el("chkComp", i));
        m_rejection[i] = new QCheckBox(QStringLiteral("Frequency rejection (60Hz)"));
        m_rejection[i]->setObjectName(el("chkRejection", i));
        m_wire[i] = new QLabel(QStringLiteral("0"));
        m_wire[i]->setObjectName(el("labRES_RTD", i));
        m_wire[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

        auto caption = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
        g->addWidget(caption("Sensor Type"), 0, 0);
        g->addWidget(m_sensor[i], 0, 1);
        g->addWidget(caption("Units"), 0, 2);
        g->addWidget(m_units[i], 0, 3);
        g->addWidget(caption("Filter"), 1, 0);
        g->addWidget(m_filter[i], 1, 1);
        g->addWidget(m_comp[i], 2, 0, 1, 2);
        g->addWidget(m_rejection[i], 2, 2, 1, 2);
        g->addWidget(caption("Measure"), 3, 0);
        g->addWidget(valueLabel(i), 3, 1);
        g->addWidget(caption("Wire"), 3, 2);
        g->addWidget(m_wire[i], 3, 3);
        g->addWidget(caption("mOhm"), 3, 4);
    }
    buildModuleFrame({});
}

void FrmPemmet2::enablePageControls(bool on)
{
    // Compensation and rejection keep their state: usable while polling.
    for (int i = 0; i < kChannels; ++i) {
        m_units[i]->setEnabled(on);
        if (i < channelCount()) {
            m_filter[i]->setEnabled(on);
            m_sensor[i]->setEnabled(on);
        }
    }
}

// ---------------------------------------------------------------------------
// Display

void FrmPemmet2::showValues()
{
    for (int i = 0; i < channelCount(); ++i) {
        const int r = bufferWord(2 + i);
        QString text;
        if (m_units[i]->currentIndex() == 1) {
            // A resistance: unsigned; hundredths of an ohm for PT100 and
            // Ni100, tenths for PT500 and PT1000.
            const int u = r & 0xFFFF;
            const int sensor = m_sensor[i]->currentIndex();
            text = (sensor == 1 || sensor == 2) ? rtdNumber(u / 10.0, 1) : rtdNumber(u / 100.0, 2);
        } else {
            text = rtdNumber(r / 10.0, 1);
        }
        valueLabel(i)->setText(text);
    }
    // Wire resistances in milliohm, 0 to 65535.
    for (int i = 0; i < kChannels; ++i)
        m_wire[i]->setText(QString::number(bufferWord(6 + i) & 0xFFFF));
    const int s = bufferWord(1) & 0xFF00;
    for (int i = 0; i < kChannels; ++i)
        showFailures(i, s & (1 << (12 + i)), s & (1 << (8 + i)));
}

// ---------------------------------------------------------------------------
// Settings read

bool FrmPemmet2::ReadEEPromFlags()
{
    return deviceRead([this] { return readSettings(); });
}

void FrmPemmet2::showChannel(int i, quint16 w)
{
    const int filter = w & 7;
    if (filter < m_filter[i]->count())
        m_filter[i]->setCurrentIndex(filter);
    m_rejection[i]->setChecked(w & 0x08);
    m_comp[i]->setChecked(w & 0x10);
    m_units[i]->setCurrentIndex((w & 0x20) ? 1 : 0);
    m_sensor[i]->setCurrentIndex((w >> 6) & 3);
}

bool FrmPemmet2::readSettings()
{
    zeroValues();
    ModuleLink::ModelCheck mc;
    bool gone = false;
    if (!deviceModelCheck(&mc, &gone))
        return false;
    setChannelCount(kChannels);
    setStatusText(2, rtdConnectionText(QStringLiteral("Pemmet2")));
    if (!listsFilled()) {
        // The entries stand for the same codes: the selections stay.
        for (int i = 0; i < kChannels; ++i) {
            refillList(m_sensor[i], sensorItems(true), true);
            refillList(m_units[i], unitItems(), true);
        }
    }
    setListsFilled(true);

    const RegResult comm = link().readRegister(RegComConf1);
    if (comm.status == RegOutcome::PageGone)
        return false;
    // Start reads no more: the port stays open for the polling.
    if (shared().RtdFlagsRead)
        return true;
    if (comm.ok()) {
        showAddress(comm.value >> 8);
        showParityCode(comm.value & 3);
    }
    const RegResult baud = link().readRegister(RegComConf2);
    if (baud.status == RegOutcome::PageGone)
        return false;
    if (baud.ok())
        showBaudCode(baud.value >> 8);
    else
        reportUnreadable(RegComConf2);
    for (int i = 0; i < channelCount(); ++i) {
        const RegResult w = link().readRegister(RegChannel1 + i);
        if (w.status == RegOutcome::PageGone)
            return false;
        if (w.ok())
            showChannel(i, w.value);
        else
            reportUnreadable(RegChannel1 + i);
    }
    link().closePort();
    return true;
}

// ---------------------------------------------------------------------------
// Write EEPROM

std::optional<int> FrmPemmet2::channelValue(int i, QString* why) const
{
    if (m_units[i]->currentIndex() < 0 || m_sensor[i]->currentIndex() < 0 || m_filter[i]->currentIndex() < 0) {
        if (why)
            *why = QStringLiteral("no unit, sensor type or filter is selected for input %1").arg(i + 1);
        return std::nullopt;
    }
    return (m_units[i]->currentIndex() == 1 ? 32 : 0) + (m_comp[i]->isChecked() ? 16 : 0)
           + (m_rejection[i]->isChecked() ? 8 : 0) + m_filter[i]->currentIndex() + 64 * m_sensor[i]->currentIndex();
}

std::optional<int> FrmPemmet2::eepromValue(int reg, QString* why)
{
    if (reg == RegComConf1) {
        const auto a = address(ValueUse::Write, why);
        if (!a)
            return std::nullopt;
        return ((*a << 8) + parityCode()) & 0xFFFF;
    }
    if (reg == RegComConf2) {
        const auto c = baudCode(why);
        if (!c)
            return std::nullopt;
        return *c << 8;
    }
    if (reg >= RegChannel1 && reg < RegChannel1 + kChannels)
        return channelValue(reg - RegChannel1, why);
    return RtdPage::eepromValue(reg, why);
}

} // namespace kalvix
