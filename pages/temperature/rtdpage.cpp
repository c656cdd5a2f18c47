#include "rtdpage.h"

#include "lamp.h"
#include "navigation.h"
#include "settingsgroup.h"
#include "shellhost.h"
#include "state.h"
#include "ui.h"
#include "valueentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kalvix {

QString rtdNumber(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

QComboBox* rtdList(const QString& name, const QStringList& items, const QString& tooltip)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(0);
    if (!tooltip.isEmpty())
        c->setToolTip(tooltip);
    return c;
}

void refillList(QComboBox* list, const QStringList& items, bool keep)
{
    const int old = list->currentIndex();
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(keep && old < list->count() ? old : -1);
}

RtdPage::RtdPage(const PageRow& row, const QString& notThisModel, QWidget* parent)
    : ModelPage(row, parent), m_notThisModel(notThisModel)
{
    auto* layout = new QVBoxLayout(content());
    m_channelGrid = new QGridLayout;
    layout->addLayout(m_channelGrid);
}

void RtdPage::setChannelCount(int count) { m_channelCount = count == 3 ? 3 : kChannels; }

QGridLayout* RtdPage::buildModuleFrame(const CommTips& tips)
{
    SettingsGroup group(QStringLiteral("Frame40"));

    m_address = new ClickableLabel(QStringLiteral("1"));
    m_address->setObjectName(QStringLiteral("labModuleAddress"));
    m_address->setToolTip(tips.address);
    m_address->setFrameShape(QFrame::Panel);
    m_address->setFrameShadow(QFrame::Sunken);
    m_address->setAlignment(Qt::AlignCenter);
    m_address->setMinimumWidth(50);
    m_address->setCursor(Qt::PointingHandCursor);
    // Only the caption changes: Write EEPROM takes the address from it.
    connect(m_address, &ClickableLabel::clicked, this, [this] { EnterValue(m_address, kAddressLimits); });

    m_baud = new QComboBox;
    m_baud->setObjectName(QStringLiteral("cbBaudRate"));
    m_baud->setToolTip(tips.baud);
    fillBaudList(m_baud, true);
    m_baud->setCurrentIndex(0); // "1200" at load

    m_parity = new QCheckBox(QStringLiteral("Parity ON/OFF"));
    m_parity->setObjectName(QStringLiteral("checkParity"));
    m_even = new QRadioButton(QStringLiteral("Even"));
    m_even->setObjectName(QStringLiteral("OptionEven"));
    m_odd = new QRadioButton(QStringLiteral("Odd"));
    m_odd->setObjectName(QStringLiteral("OptionOdd"));
    for (QWidget* w : {static_cast<QWidget*>(m_parity), static_cast<QWidget*>(m_even), static_cast<QWidget*>(m_odd)})
        w->setToolTip(tips.parity);
    m_even->setChecked(true);
    syncParityOptions();
    connect(m_parity, &QCheckBox::toggled, this, [this] { syncParityOptions(); });

    group.entriesBeside(0, 0, {{headingLabel(QStringLiteral("Module Address"), QStringLiteral("Label11")), m_address},
                               {headingLabel(QStringLiteral("Module Baud Rate"), QStringLiteral("Label12")), m_baud}});
    group.row(2, 0, {m_parity, m_even, m_odd}, true, 2);
    group.grid()->setColumnStretch(2, 1);
    auto* layout = static_cast<QVBoxLayout*>(content()->layout());
    layout->addWidget(group.frame());
    layout->addStretch(1);
    return group.grid();
}

QGridLayout* RtdPage::makeChannelFrame(int c)
{
    auto* frame = new QGroupBox(QStringLiteral("Input %1").arg(c + 1));
    frame->setObjectName(controlArrayName(QStringLiteral("Frame42"), c));
    auto* g = new QGridLayout(frame);
    m_value[c] = new QLabel(QStringLiteral("00000"));
    m_value[c]->setObjectName(controlArrayName(QStringLiteral("labTI_RTD"), c));
    m_value[c]->setFrameShape(QFrame::Panel);
    m_value[c]->setFrameShadow(QFrame::Sunken);
    m_value[c]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value[c]->setMinimumWidth(70);
    m_channelFail[c] = new QLabel;
    m_channelFail[c]->setObjectName(controlArrayName(QStringLiteral("labChannelFail"), c));
    m_sensorFail[c] = new QLabel;
    m_sensorFail[c]->setObjectName(controlArrayName(QStringLiteral("labSensorFail"), c));
    for (QLabel* l : {m_channelFail[c], m_sensorFail[c]})
        l->setStyleSheet(QStringLiteral("color: red;"));
    // The two failure texts of a channel share one place.
    g->addWidget(m_channelFail[c], 4, 0, 1, 5);
    g->addWidget(m_sensorFail[c], 5, 0, 1, 5);
    showFailures(c, false, false);
    m_channelGrid->addWidget(frame, c / 2, c % 2);
    return g;
}

void RtdPage::syncParityOptions()
{
    const bool on = m_parity->isChecked() && m_parity->isEnabled();
    m_even->setEnabled(on);
    m_odd->setEnabled(on);
}

void RtdPage::showAddress(int address) { m_address->setText(QString::number(address)); }

void RtdPage::showBaudCode(int code) { selectBaudCode(m_baud, code); }

void RtdPage::showParityCode(int code)
{
    if (code < 0 || code > 2)
        return;
    const QSignalBlocker quiet(m_parity);
    m_parity->setChecked(code != 0);
    if (code == 1)
        m_even->setChecked(true);
    else if (code == 2)
        m_odd->setChecked(true);
    syncParityOptions();
}

std::optional<int> RtdPage::address(ValueUse use, QString* why) const
{
    // The label shows the low byte of COM_CONF1.
    return labelNumber(QStringLiteral("module address"), m_address->text(), kAddressLimits, {0, 255}, use, why);
}

std::optional<int> RtdPage::baudCode(QString* why) const
{
    if (m_baud->currentIndex() < 0) {
        if (why)
            *why = QStringLiteral("no baud rate is selected");
        return std::nullopt;
    }
    return m_baud->currentData().toInt();
}

int RtdPage::parityCode() const
{
    if (!m_parity->isChecked())
        return 0;
    if (m_even->isChecked())
        return 1;
    return m_odd->isChecked() ? 2 : 0;
}

QString RtdPage::rtdConnectionText(const QString& model) const
{
    ModCom& com = const_cast<RtdPage*>(this)->modCom();
    return QStringLiteral("Connected to  ") + model + QStringLiteral(" COM") + QString::number(com.CommPort)
           + QLatin1Char(',') + com.Settings + QStringLiteral("  Module Address:") + QString::number(com.Address);
}

void RtdPage::reportUnreadable(int reg) { setStatusText(1, QStringLiteral("Unable to read : ") + QString::number(reg)); }

void RtdPage::zeroValues()
{
    for (QLabel* l : m_value)
        if (l)
            l->setText(QStringLiteral("0"));
}

void RtdPage::showFailures(int c, bool channelFailed, bool sensorFailed)
{
    m_channelFail[c]->setText(channelFailed ? QStringLiteral("Channel Unavailable") : QString());
    m_channelFail[c]->setVisible(channelFailed);
    m_sensorFail[c]->setText(sensorFailed ? QStringLiteral("Sensor unconnected or damaged") : QString());
    m_sensorFail[c]->setVisible(sensorFailed);
}

bool RtdPage::deviceRead(const std::function<bool()>& body)
{
    if (ShellHost* host = shellHost())
        host->setHomeEntryEnabled(false);
    DisableNavigation();
    QPointer<RtdPage> self(this);
    bool ok = false;
    {
        BusyCursor hourglass;
        if (link().openPort()) {
            ok = body();
        } else {
            zeroValues(); // as when the module does not answer
            setStatusText(2, m_notThisModel);
        }
    }
    EnableNavigation();
    if (ShellHost* host = shellHost())
        host->setHomeEntryEnabled(true);
    return self && ok;
}

bool RtdPage::deviceModelCheck(ModuleLink::ModelCheck* check, bool* gone)
{
    *check = link().checkModel();
    *gone = check->gone;
    if (check->gone)
        return false;
    if (check->right)
        return true;
    link().closePort();
    if (!check->answered)
        link().reportDeviceReadFailure(ModuleLink::ReadFailure::NoAnswer, 40001);
    // No "Connected to" of an earlier read stays.
    setStatusText(2, m_notThisModel);
    return false;
}

int RtdPage::bufferWord(int element) const
{
    return static_cast<qint16>(bufferInt(m_buffer[static_cast<size_t>(element)]) & 0xFFFF);
}

void RtdPage::EnableControls(bool on)
{
    m_baud->setEnabled(on);
    m_parity->setEnabled(on);
    m_address->setEnabled(on);
    if (startButton())
        startButton()->setEnabled(on);
    if (weepButton())
        weepButton()->setEnabled(on);
    syncParityOptions();
    enablePageControls(on);
}

} // namespace kalvix
