/*
 * Builds the four input frames and carries words from the shared read buffer to their labels,
 * lamps and meters. The constructor declares the settings, then fetches the declared filter and
 * scale controls by name while laying out the frames. On Start, afterBlockRead() notes whether a
 * block arrived, and showStartBlock() uses up that note before showing it; the periodic tick goes
 * straight to showValues(). The display methods take the buffer as it stands, so they must run
 * before another read replaces the block they expect.
 */
#include "analoginpage.h"

#include "armetor.h"
#include "lamp.h"
#include "settingfields.h"
#include "settingsgroup.h"
#include "state.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace kalvix {

using namespace analog;

AnalogNames::AnalogNames(const QString& model)
    : scaleArray(QStringLiteral("Value") + model), filterArray(QStringLiteral("Filter") + model),
      lampArray(QStringLiteral("Overflow") + model), meterArray(QStringLiteral("Barg") + model),
      titleArray(QStringLiteral("label") + model)
{}

AnalogInPage::AnalogInPage(const PageRow& row, AnalogNames names, QList<WordDecl> words, QWidget* parent)
    : ModelPage(row, parent), m_names(std::move(names))
{
    // Must come before buildInputs(), which looks up the scale and filter controls by name in
    // settings().
    declareSettings(words);
    // Nothing of the device read is shown unless every register was read.
    declareDeviceRead(DeviceReadDecl::allOrNothing(inputSettingsRegisters()));
    buildInputs();
}

// ---------------------------------------------------------------------------
// Controls

void AnalogInPage::buildInputs()
{
    // Created without a parent: the page that adds inputsWidget() to its content layout gives it
    // one, and with that an owner.
    m_inputs = new QWidget;
    m_inputs->setObjectName(QStringLiteral("InputFrames"));
    auto* row = new QHBoxLayout(m_inputs);
    row->setContentsMargins(0, 0, 0, 0);

    auto valueLabel = [&](const QString& name, const QString& tip) {
        auto* l = new QLabel(QStringLiteral("00000"));
        named(l, name, tip);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(60);
        return l;
    };
    const QString gaveth = QStringLiteral("ValueGaveth");
    const QString units = QStringLiteral("labelGaveth");

    for (int i = 0; i < kInputs; ++i) {
        auto* frame = new QGroupBox(QStringLiteral("Input %1").arg(i + 1));
        frame->setObjectName(controlArrayName(QStringLiteral("Frame42"), i));
        auto* g = new QGridLayout(frame);

        const QString titles[5] = {QStringLiteral("Start Scale"), QStringLiteral("Full Scale"),
                                   QStringLiteral("Filter"), QStringLiteral("Scaled Input (0..10000)"),
                                   m_names.rawTitles.value(i)};
        for (int k = 0; k < 5; ++k) {
            auto* t = new QLabel(titles[k]);
            named(t, controlArrayName(m_names.titleArray, 5 * i + k));
            g->addWidget(t, k, 0);
        }

        // The scale labels are the settings' own controls, so showWord() updates them by register.
        // m_value holds the same pointers, for input 2 at 6 and 7.
        auto* start = settings()->control<QLabel>(controlArrayName(m_names.scaleArray, kStartScaleIndex[i]));
        auto* full = settings()->control<QLabel>(controlArrayName(m_names.scaleArray, kFullScaleIndex[i]));
        m_value[kStartScaleIndex[i]] = start;
        m_value[kFullScaleIndex[i]] = full;
        g->addWidget(start, 0, 1);
        g->addWidget(full, 1, 1);
        for (int k = 0; k < 2; ++k) {
            auto* mv = new QLabel(QStringLiteral("mV"));
            named(mv, controlArrayName(units, 20 + 2 * i + k));
            g->addWidget(mv, k, 2);
        }
        g->addWidget(settings()->control(controlArrayName(m_names.filterArray, i)), 2, 1);

        // The scaled label is named from ValueGaveth on both pages, the raw one from the page's
        // own array: on the Lintor page input 1 has ValueGaveth(2) and ValueLintor(3).
        m_value[kScaledIndex[i]] = valueLabel(controlArrayName(gaveth, kScaledIndex[i]), m_names.scaledTips.value(i));
        m_value[kRawIndex[i]] =
            valueLabel(controlArrayName(m_names.scaleArray, kRawIndex[i]), m_names.rawTips.value(i));
        g->addWidget(m_value[kScaledIndex[i]], 3, 1);
        g->addWidget(m_value[kRawIndex[i]], 4, 1);

        m_meter[i] = new ARMetor;
        named(m_meter[i], controlArrayName(m_names.meterArray, i));
        m_meter[i]->setMinimumWidth(110);
        m_meter[i]->setPercent(0);
        m_meter[i]->setFillColor(kMeterPositive);
        g->addWidget(m_meter[i], 5, 0, 1, 3);

        auto* lamps = new QHBoxLayout;
        // Stored by lamp number, not by place in the row, so showLamps() can match each to its
        // status bit: input 2 adds lamp 3, then lamp 2.
        for (int lampIndex : {2 * i + 1, 2 * i}) { // overflow, then underflow
            auto* l = new QLabel;
            named(l, controlArrayName(m_names.lampArray, lampIndex), lampTooltip(lampIndex));
            l->setFixedSize(18, 18);
            l->setAutoFillBackground(true);
            setLabelLamp(l, false);
            m_lamp[lampIndex] = l;
            lamps->addWidget(l);
        }
        lamps->addStretch(1);
        g->addLayout(lamps, 6, 0, 1, 3);
        row->addWidget(frame);
    }
}

// ---------------------------------------------------------------------------
// Displays

void AnalogInPage::showWord(int reg, int value) { settings()->show(reg, static_cast<quint16>(value & 0xFFFF)); }

std::array<int, kValueCount> AnalogInPage::valueBlock()
{
    // ReadBuffer counts from 1 and the array from 0, so register 40013 + n lands in b[n]: start
    // scales 2..4 in 0..2, the status in 3, scaled values in 4..7 and raw values in 8..11.
    std::array<int, kValueCount> b{};
    for (int e = 1; e <= kValueCount; ++e)
        b[static_cast<size_t>(e - 1)] = readBufferSigned(e);
    return b;
}

void AnalogInPage::showLamps(quint16 status)
{
    for (int l = 0; l < kLamps; ++l)
        setLabelLamp(m_lamp[static_cast<size_t>(l)], lampOn(status, l));
}

void AnalogInPage::showScaledAndRaw(const std::array<int, kValueCount>& block)
{
    // Elements 5..8 scaled values (40017..40020), 9..12 raw values.
    for (int i = 0; i < kInputs; ++i) {
        m_value[kScaledIndex[i]]->setText(QString::number(block[static_cast<size_t>(4 + i)]));
        m_value[kRawIndex[i]]->setText(QString::number(block[static_cast<size_t>(8 + i)]));
    }
    // A status with bit 15 set reads as a negative number; the mask restores the bit pattern, so
    // -32768 becomes 0x8000 and lights lamp 6 alone.
    showLamps(static_cast<quint16>(block[3] & 0xFFFF));
}

// Start scales 2..4 lie past the end of this block and come from showValueBlock(). Element 1, the
// word 40002, is passed over here.
void AnalogInPage::showSettingsBlock()
{
    // Element k holds register 40001 + k.
    for (int i = 0; i < kInputs; ++i) {
        showWord(RegFilter1 + i, readBufferSigned(settingsElementOf(RegFilter1 + i)));
        showWord(RegFullScale1 + i, readBufferSigned(settingsElementOf(RegFullScale1 + i)));
    }
    showWord(RegStartScale1, readBufferSigned(settingsElementOf(RegStartScale1)));
    showWord(RegFlags, readBufferSigned(settingsElementOf(RegFlags)));
}

void AnalogInPage::showValueBlock()
{
    const auto block = valueBlock();
    // Starts at input 2, whose start scale 40013 is block[0]; that of input 1 belongs to the
    // settings block.
    for (int i = 1; i < kInputs; ++i)
        showWord(RegStartScale1 + i, block[static_cast<size_t>(i - 1)]);
    showScaledAndRaw(block);
}

void AnalogInPage::showValues()
{
    const auto block = valueBlock();
    showScaledAndRaw(block);
    // The meters follow the raw values, not the scaled ones, and are moved only here.
    for (int i = 0; i < kInputs; ++i)
        showSignedLevel(m_meter[static_cast<size_t>(i)], block[static_cast<size_t>(8 + i)], kMeterFullScale);
}

bool AnalogInPage::afterBlockRead(bool ok)
{
    m_lastBlockOk = ok;
    return ok;
}

void AnalogInPage::showStartBlock(int index)
{
    // A block that was not read leaves the buffer as it was (perhaps another
    // page's): the page keeps what it showed.
    if (!m_lastBlockOk)
        return;
    // One good read allows one display: a second call without a new read shows nothing.
    m_lastBlockOk = false;
    if (index == 0) {
        showSettingsBlock(); // a row may read the EEPROM copy after it
    } else {
        showValueBlock();
    }
}

// ---------------------------------------------------------------------------
// Device read

QList<int> AnalogInPage::inputSettingsRegisters()
{
    QList<int> regs;
    for (int r = RegFilter1; r <= RegStartScale1 + kInputs - 1; ++r)
        regs << r;
    regs << RegFlags;
    return regs;
}

} // namespace kalvix
