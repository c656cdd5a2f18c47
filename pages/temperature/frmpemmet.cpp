#include "frmpemmet.h"

#include "pemmetwords.h"
#include "state.h"
#include "temperaturepages.h"
#include "ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvix {

using namespace pemmet;

namespace {

// labelGaveth: per channel the captions "Sensor Type", the value kind and
// "Dump Factor", by index; the value-kind captions are ValueLabelIndex.
constexpr int kValueLabelIndex[4] = {4, 3, 7, 10};
constexpr int kSensorLabelIndex[4] = {0, 2, 6, 9};
constexpr int kDumpLabelIndex[4] = {1, 5, 8, 11};
constexpr int kFileLines = 6;

QString el(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }


} // namespace

FrmPemmet::FrmPemmet(QWidget* parent) : RtdPage(pemmetRow(), QStringLiteral("This is not a Yarvel or Pemmet"), parent)
{
    buildPage();
    // Load: ListsFilled and RtdFlagsRead clear (the latter the framework's).
    setListsFilled(false);
    setChannelCount(kChannels);
}

void FrmPemmet::buildPage()
{
    for (int c = 0; c < kChannels; ++c) {
        QGridLayout* g = makeChannelFrame(c);

        m_sensor[c] = rtdList(el("cbSensorType", c), {QStringLiteral("0-PT100"), QStringLiteral("1-PT500"),
                                                       QStringLiteral("2-PT1000"), QStringLiteral("3-Ni100")});
        QStringList dumps;
        for (int d = 0; d <= 7; ++d)
            dumps << QString::number(d);
        m_dump[c] = rtdList(el("cbDumpFactor", c), dumps);
        m_conv[c] = new QCheckBox(QStringLiteral("Temp."));
        m_conv[c]->setObjectName(el("chkConv", c));
        m_conv[c]->setToolTip(QStringLiteral("Check to get temperature, uncheck to get resitance."));
        m_conv[c]->setChecked(true);
        m_conv[c]->setVisible(false); // shown for firmware from release 18
        connect(m_conv[c], &QCheckBox::toggled, this, [this, c] { showValueKind(c); });
        m_range[c] = rtdList(el("cbRangePT100", c),
                              {QStringLiteral("-200.. 400 C"), QStringLiteral("-200.. 850 C"),
                               QStringLiteral("-200.. 200 C")},
                              QStringLiteral("PT100 Range"));
        m_burned[c] = new QCheckBox(QStringLiteral("Burn-out behaviour"));
        m_burned[c]->setObjectName(el("chkBurnedSensor", c));
        m_burned[c]->setToolTip(QStringLiteral("Check to get down-scale on burned sensor."));

        auto caption = [](int index, const QString& text) {
            auto* l = new QLabel(text);
            l->setObjectName(el("labelGaveth", index));
            return l;
        };
        m_kind[c] = caption(kValueLabelIndex[c], QStringLiteral("Temperature"));
        auto* range = new QLabel(QStringLiteral("Range"));
        range->setObjectName(el("labRange", c));

        g->addWidget(caption(kSensorLabelIndex[c], QStringLiteral("Sensor Type")), 0, 0);
        g->addWidget(m_sensor[c], 0, 1);
        g->addWidget(m_conv[c], 0, 2);
        g->addWidget(caption(kDumpLabelIndex[c], QStringLiteral("Dump Factor")), 1, 0);
        g->addWidget(m_dump[c], 1, 1);
        g->addWidget(range, 2, 0);
        g->addWidget(m_range[c], 2, 1);
        g->addWidget(m_burned[c], 2, 2);
        g->addWidget(m_kind[c], 3, 0);
        g->addWidget(valueLabel(c), 3, 1);
    }

    QGridLayout* sg = buildModuleFrame({QStringLiteral("40035.0-7   Module Address"),
                                        QStringLiteral("40035.10-12   Module Baud Rate"),
                                        QStringLiteral("40035.8-9  - Parity ON/OFF")});
    m_units = rtdList(QStringLiteral("cbUnits"),
                       {QStringLiteral("Kelvin"), QStringLiteral("Celsius"), QStringLiteral("Farenheit"),
                        QStringLiteral("Rankine")},
                       QStringLiteral("40040.0-2  Tecnical Units"));
    m_decimals = rtdList(QStringLiteral("cbDecimalNumbers"), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
                          QStringLiteral("40040.3-4  Decimal Digits"));
    m_din = new QCheckBox(QStringLiteral("DIN Coefficients"));
    m_din->setObjectName(QStringLiteral("chkDINCoefficients"));
    m_din->setToolTip(QStringLiteral("Use DIN coefficients instead of ANSI coefficients."));
    auto* units = new QLabel(QStringLiteral("Units"));
    units->setObjectName(QStringLiteral("Label1"));
    auto* decimals = new QLabel(QStringLiteral("Decimal Digits"));
    decimals->setObjectName(QStringLiteral("Label2"));
    sg->addWidget(units, 3, 0);
    sg->addWidget(m_units, 3, 1);
    sg->addWidget(decimals, 4, 0);
    sg->addWidget(m_decimals, 4, 1);
    sg->addWidget(m_din, 5, 0, 1, 2);
}

// ---------------------------------------------------------------------------
// Channels and lists

void FrmPemmet::setChannelCount(int count)
{
    RtdPage::setChannelCount(count);
    applyChannelRules();
}

void FrmPemmet::applyChannelRules()
{
    // The channels the module has are usable while the page does not poll;
    // the value kind, burn-out and range controls are switched with them
    // only from release 18 (below it they stay usable while polling).
    const bool newer = newCoding(m_firmwareRelease);
    for (int c = 0; c < kChannels; ++c) {
        const bool present = c < channelCount();
        for (QWidget* w : {static_cast<QWidget*>(m_sensor[c]), static_cast<QWidget*>(m_dump[c])})
            w->setEnabled(present && m_settingsOn);
        for (QWidget* w : {static_cast<QWidget*>(m_conv[c]), static_cast<QWidget*>(m_range[c]),
                           static_cast<QWidget*>(m_burned[c])})
            w->setEnabled(present && (m_settingsOn || !newer));
    }
}

void FrmPemmet::fillSensorLists()
{
    // Filled anew whenever the firmware class changed since the lists were
    // filled, so a list never holds the other class's sensors; the lists
    // then have no selection until a channel word is shown.
    const int cls = newCoding(m_firmwareRelease) ? 1 : 0;
    if (!listsFilled() || cls != m_listClass) {
        if (cls != m_listClass) {
            for (QComboBox* list : m_sensor)
                refillList(list, sensorItems(cls == 1), false);
        }
        m_listClass = cls;
    }
    for (QCheckBox* box : m_conv)
        box->setVisible(cls == 1);
    setListsFilled(true);
}

void FrmPemmet::showValueKind(int c)
{
    m_kind[c]->setText(m_conv[c]->isChecked() ? QStringLiteral("Temperature") : QStringLiteral("Resistance"));
}

void FrmPemmet::scanStarting() { setListsFilled(false); }

void FrmPemmet::openedByScan(int modelCode, int release)
{
    setChannelCount(modelCode == 9 ? 3 : 4);
    RtdPage::openedByScan(modelCode, release);
}

void FrmPemmet::enablePageControls(bool on)
{
    m_units->setEnabled(on);
    m_decimals->setEnabled(on);
    m_din->setEnabled(on);
    m_settingsOn = on;
    applyChannelRules();
}

// ---------------------------------------------------------------------------
// Display

void FrmPemmet::showValues()
{
    for (int c = 0; c < channelCount(); ++c) {
        const int v = bufferWord(2 + c);
        QString text;
        switch (m_decimalDigits) {
        case 1: text = rtdNumber(v / 10.0, 1); break;
        case 2: text = rtdNumber(v / 100.0, 2); break;
        default: text = QString::number(v); break;
        }
        valueLabel(c)->setText(text);
    }
    const int s = bufferWord(1) & 0xFF;
    for (int c = 0; c < channelCount(); ++c)
        showFailures(c, s & (1 << c), s & (1 << (4 + c)));
}

// ---------------------------------------------------------------------------
// Showing the words

void FrmPemmet::showComConf1(quint16 w)
{
    const ComConf1 cc = decodeComConf1(w);
    showAddress(cc.address);
    if (cc.baudCode)
        showBaudCode(*cc.baudCode);
    if (cc.parity)
        showParityCode(*cc.parity);
}

void FrmPemmet::showSysConf(quint16 w)
{
    const SysConf s = decodeSysConf(w);
    m_din->setChecked(s.din);
    m_units->setCurrentIndex(s.units);
    if (s.decimals) {
        m_decimals->setCurrentIndex(*s.decimals);
        m_decimalDigits = *s.decimals;
    }
}

void FrmPemmet::showChannel(int c, quint16 w)
{
    const ChannelWord ch = decodeChannel(w, newCoding(m_firmwareRelease));
    if (ch.temperature) {
        m_conv[c]->setChecked(*ch.temperature);
        showValueKind(c);
    }
    if (ch.sensorItem < m_sensor[c]->count())
        m_sensor[c]->setCurrentIndex(ch.sensorItem);
    m_dump[c]->setCurrentIndex(ch.dump);
}

void FrmPemmet::showRange(int c, quint16 w)
{
    const RangeWord r = decodeRange(w);
    m_range[c]->setCurrentIndex(r.range);
    m_burned[c]->setChecked(r.burnOut);
}

// ---------------------------------------------------------------------------
// Settings read

bool FrmPemmet::ReadEEPromFlags()
{
    return deviceRead([this] { return readSettings(); });
}

bool FrmPemmet::readSettings()
{
    zeroValues();
    ModuleLink::ModelCheck mc;
    bool gone = false;
    if (!deviceModelCheck(&mc, &gone))
        return false;
    const bool yarvel = (mc.word & 0xFF00) == 0x0900;
    setChannelCount(yarvel ? 3 : 4);
    setStatusText(2, rtdConnectionText(yarvel ? QStringLiteral("Yarvel") : QStringLiteral("Pemmet")));
    m_firmwareRelease = mc.release;
    fillSensorLists();

    const RegResult comm = link().readRegister(RegComConf1);
    if (comm.status == RegOutcome::PageGone)
        return false;
    // Start reads no more: the port stays open for the polling.
    if (shared().RtdFlagsRead)
        return true;
    if (comm.ok())
        showComConf1(comm.value);
    const RegResult sys = link().readRegister(RegSysConf);
    if (sys.status == RegOutcome::PageGone)
        return false;
    if (sys.ok())
        showSysConf(sys.value);
    for (int c = 0; c < channelCount(); ++c) {
        const RegResult cfg = link().readRegister(cfgRegister(c));
        if (cfg.status == RegOutcome::PageGone)
            return false;
        if (cfg.ok())
            showChannel(c, cfg.value);
        else
            reportUnreadable(cfgRegister(c));
        const RegResult range = link().readRegister(rangeRegister(c));
        if (range.status == RegOutcome::PageGone)
            return false;
        if (range.ok())
            showRange(c, range.value);
    }
    link().closePort();
    return true;
}

// ---------------------------------------------------------------------------
// Building the words (Write EEPROM, settings file)

std::optional<int> FrmPemmet::comConf1Value(ValueUse use, QString* why) const
{
    const auto a = address(use, why);
    const auto b = a ? baudCode(why) : std::nullopt;
    if (!b)
        return std::nullopt;
    return encodeComConf1(*a, *b, parityCode());
}

std::optional<int> FrmPemmet::sysConfValue(QString* why) const
{
    if (m_units->currentIndex() < 0 || m_decimals->currentIndex() < 0) {
        if (why)
            *why = QStringLiteral("no units or decimal digits are selected");
        return std::nullopt;
    }
    return encodeSysConf(m_units->currentIndex(), m_decimals->currentIndex(), m_din->isChecked());
}

std::optional<int> FrmPemmet::channelValue(int c, QString* why) const
{
    if (m_sensor[c]->currentIndex() < 0 || m_dump[c]->currentIndex() < 0) {
        if (why)
            *why = QStringLiteral("no sensor type or dump factor is selected for input %1").arg(c + 1);
        return std::nullopt;
    }
    return encodeChannel(m_sensor[c]->currentIndex(), m_conv[c]->isChecked(), m_dump[c]->currentIndex(),
                         newCoding(m_firmwareRelease));
}

std::optional<int> FrmPemmet::rangeValue(int c, QString* why) const
{
    if (m_range[c]->currentIndex() < 0) {
        if (why)
            *why = QStringLiteral("no PT100 range is selected for input %1").arg(c + 1);
        return std::nullopt;
    }
    return encodeRange(m_range[c]->currentIndex(), m_burned[c]->isChecked());
}

QList<int> FrmPemmet::eepromRegisters() const
{
    // The row lists four channels; a Yarvel has three.
    QList<int> regs;
    for (int reg : row().eepromRegisters) {
        const int c = channelOf(reg);
        if (c < channelCount())
            regs << reg;
    }
    return regs;
}

std::optional<int> FrmPemmet::eepromValue(int reg, QString* why)
{
    if (reg == RegComConf1)
        return comConf1Value(ValueUse::Write, why);
    if (reg == RegSysConf)
        return sysConfValue(why);
    const int c = channelOf(reg);
    if (c >= 0)
        return reg == cfgRegister(c) ? channelValue(c, why) : rangeValue(c, why);
    return RtdPage::eepromValue(reg, why);
}

void FrmPemmet::onEepromWritten() { m_decimalDigits = m_decimals->currentIndex(); }

// ---------------------------------------------------------------------------
// Settings file: COM_CONF1, SYS_CONF and the four CFG_RTD words ("0" for
// the channel a Yarvel lacks).

int FrmPemmet::collectFileData(QString* why)
{
    QList<int> words;
    for (int line = 1; line <= kFileLines; ++line) {
        const int c = line - 3;
        std::optional<int> w;
        if (line == 1)
            w = comConf1Value(ValueUse::File, why);
        else if (line == 2)
            w = sysConfValue(why);
        else
            w = c < channelCount() ? channelValue(c, why) : std::optional<int>(0);
        if (!w)
            return -1;
        words << *w;
    }
    auto& fd = shared().FileData;
    for (int line = 1; line <= kFileLines; ++line)
        fd[static_cast<size_t>(line)] = QString::number(words[line - 1]);
    return kFileLines;
}

int FrmPemmet::ReadAllDataFromForm() { return collectFileData(nullptr); }

QString FrmPemmet::checkFileData(int count) const
{
    (void)count; // the loader has read the six lines (and ignores any after them)
    const auto& fd = shared().FileData;
    for (int line = 1; line <= kFileLines; ++line) {
        const QString& text = fd[static_cast<size_t>(line)];
        const auto w = settingsWord(text);
        auto refused = [&](const QString& why) {
            return QStringLiteral("line %1 of the settings file (\"%2\"): %3").arg(line).arg(text, why);
        };
        if (!w)
            return refused(QStringLiteral("not a whole number from -32768 to 65535"));
        const int c = line - 3;
        QString why;
        const int value = *wholeNumber(text);
        if (line == 1)
            why = comConf1Refusal(value);
        else if (line == 2)
            why = sysConfRefusal(value);
        else if (c < channelCount())
            why = channelRefusal(value, newCoding(m_firmwareRelease));
        if (!why.isEmpty())
            return refused(why);
    }
    return {};
}

void FrmPemmet::SetupFormFromFile()
{
    // LoadData has checked every line (checkFileData) before this runs.
    const auto& fd = shared().FileData;
    showComConf1(*settingsWord(fd[1]));
    showSysConf(*settingsWord(fd[2]));
    for (int c = 0; c < channelCount(); ++c)
        showChannel(c, *settingsWord(fd[static_cast<size_t>(3 + c)]));
}

} // namespace kalvix
