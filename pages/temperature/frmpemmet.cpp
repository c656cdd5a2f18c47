#include "frmpemmet.h"

#include "pemmetwords.h"
#include "state.h"
#include "temperaturepages.h"
#include "ui.h"
#include "wordfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace kalvix {

using namespace pemmet;

namespace {

// labelGaveth (this page's captions; only the name says Gaveth): per channel
// the captions "Sensor Type", the value kind and "Dump Factor", by index; the
// value-kind captions are ValueLabelIndex.
constexpr int kValueLabelIndex[4] = {4, 3, 7, 10};
constexpr int kSensorLabelIndex[4] = {0, 2, 6, 9};
constexpr int kDumpLabelIndex[4] = {1, 5, 8, 11};

QString el(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }

} // namespace

FrmPemmet::FrmPemmet(QWidget* parent)
    : RtdPage(pemmetRow(), QStringLiteral("This is not a Yarvel or Pemmet"), settingWords(), parent)
{
    buildPage();
    settings()->onShown = [this](int reg, quint16 word) { wordShown(reg, word); };
    // The settings read: COM_CONF1, SYS_CONF, then per channel CFG_RTD and
    // the range word; every read that failed is named.
    declareRtdRead([this](int modelWord) { return setUpForModule(modelWord); });
    // Load: ListsFilled and RtdFlagsRead clear (the latter the framework's).
    setListsFilled(false);
    setChannelCount(kChannels);
}

void FrmPemmet::buildPage()
{
    auto c = [this](const char* name, int i = -1) {
        return settings()->control(i < 0 ? QLatin1String(name) : el(name, i));
    };
    for (int i = 0; i < kChannels; ++i) {
        QGridLayout* g = makeChannelFrame(i);
        // The list as the page is made; the first settings read fills it
        // for the module's firmware.
        auto* sensor = settings()->control<QComboBox>(el("cbSensorType", i));
        const QStringList design = designSensorItems();
        for (int k = 0; k < design.size() && k < sensor->count(); ++k)
            sensor->setItemText(k, design[k]);

        auto caption = [](int index, const QString& text) {
            auto* l = new QLabel(text);
            l->setObjectName(el("labelGaveth", index));
            return l;
        };
        m_kind[i] = caption(kValueLabelIndex[i], QStringLiteral("Temperature"));
        auto* range = new QLabel(QStringLiteral("Range"));
        range->setObjectName(el("labRange", i));

        g->addWidget(caption(kSensorLabelIndex[i], QStringLiteral("Sensor Type")), 0, 0);
        g->addWidget(sensor, 0, 1);
        g->addWidget(c("chkConv", i), 0, 2);
        g->addWidget(caption(kDumpLabelIndex[i], QStringLiteral("Dump Factor")), 1, 0);
        g->addWidget(c("cbDumpFactor", i), 1, 1);
        g->addWidget(range, 2, 0);
        g->addWidget(c("cbRangePT100", i), 2, 1);
        g->addWidget(c("chkBurnedSensor", i), 2, 2);
        g->addWidget(m_kind[i], 3, 0);
        g->addWidget(valueLabel(i), 3, 1);
    }

    QGridLayout* sg = buildModuleFrame();
    auto* units = new QLabel(QStringLiteral("Units"));
    units->setObjectName(QStringLiteral("Label1"));
    auto* decimals = new QLabel(QStringLiteral("Decimal Digits"));
    decimals->setObjectName(QStringLiteral("Label2"));
    sg->addWidget(units, 3, 0);
    sg->addWidget(c("cbUnits"), 3, 1);
    sg->addWidget(decimals, 4, 0);
    sg->addWidget(c("cbDecimalNumbers"), 4, 1);
    sg->addWidget(c("chkDINCoefficients"), 5, 0, 1, 2);
}

// ---------------------------------------------------------------------------
// Channels

void FrmPemmet::setChannelCount(int count)
{
    RtdPage::setChannelCount(count);
    for (int c = 0; c < kChannels; ++c) {
        settings()->setWordUsed(cfgRegister(c), c < channelCount());
        settings()->setWordUsed(rangeRegister(c), c < channelCount());
    }
}

void FrmPemmet::wordShown(int reg, quint16 word)
{
    // DecimalDigits follows the module's digits; code 3 changes it not.
    if (reg == RegSysConf && ((word >> 3) & 3) < 3)
        m_decimalDigits = (word >> 3) & 3;
    if (const int c = channelOf(reg); c >= 0 && reg == cfgRegister(c))
        showValueKind(c);
}

void FrmPemmet::showValueKind(int c)
{
    const auto* conv = settings()->control<QCheckBox>(el("chkConv", c));
    m_kind[c]->setText(conv->isChecked() ? QStringLiteral("Temperature") : QStringLiteral("Resistance"));
}

void FrmPemmet::scanStarting() { setListsFilled(false); }

void FrmPemmet::openedByScan(int modelCode, int release)
{
    setChannelCount(channelsOf(modelCode));
    RtdPage::openedByScan(modelCode, release);
}

// ---------------------------------------------------------------------------
// Display

void FrmPemmet::showValues()
{
    for (int c = 0; c < channelCount(); ++c) {
        const int v = bufferWord(2 + c);
        QString text;
        switch (m_decimalDigits) {
        case 1:
            text = rtdNumber(v / 10.0, 1);
            break;
        case 2:
            text = rtdNumber(v / 100.0, 2);
            break;
        default:
            text = QString::number(v);
            break;
        }
        valueLabel(c)->setText(text);
    }
    const int s = bufferWord(1) & 0xFF;
    for (int c = 0; c < channelCount(); ++c)
        showFailures(c, s & (1 << c), s & (1 << (4 + c)));
}

// ---------------------------------------------------------------------------
// Settings read

QList<int> FrmPemmet::setUpForModule(int modelWord)
{
    const int model = (modelWord & 0xFF00) >> 8;
    setChannelCount(channelsOf(model));
    showConnection(modelNameOf(model));
    // The firmware decides the sensor coding, the value-kind boxes and
    // which controls the settings switch; the lists follow it.
    settings()->setRelease(modelWord & 0xFF);
    setListsFilled(true);
    QList<int> regs{RegComConf1, RegSysConf};
    for (int c = 0; c < channelCount(); ++c)
        regs << cfgRegister(c) << rangeRegister(c);
    return regs;
}

// ---------------------------------------------------------------------------
// Write EEPROM: the declared words, the channel a Yarvel lacks left out

void FrmPemmet::onEepromWritten()
{
    m_decimalDigits = settings()->control<QComboBox>(QStringLiteral("cbDecimalNumbers"))->currentIndex();
}

// ---------------------------------------------------------------------------
// Settings file: the declared words in their places, COM_CONF1, SYS_CONF
// and the four CFG_RTD words ("0" for the channel a Yarvel lacks, whose line
// a load neither checks nor shows).

int FrmPemmet::collectFileData(QString* why) { return collectWordFile(*settings(), why); }

int FrmPemmet::ReadAllDataFromForm() { return collectFileData(nullptr); }

QString FrmPemmet::checkFileData(int count) const
{
    (void)count; // the loader has read the page's lines (and ignores any after them)
    return checkWordFile(*settings());
}

// LoadData has checked every line (checkFileData) before this runs.
void FrmPemmet::SetupFormFromFile() { showWordFile(*settings()); }

} // namespace kalvix
