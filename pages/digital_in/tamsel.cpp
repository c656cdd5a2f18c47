#include "settingsgroup.h"
#include "tamsel.h"

#include "armetor.h"
#include "digitalinputpages.h"
#include "lamp.h"
#include "state.h"
#include "valueentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalvix {

using namespace tamsel;

namespace {

QString element(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }

} // namespace

Tamsel::Tamsel(QWidget* parent) : ModelPage(tamselRow(), parent)
{
    declareSettings(settingWords());
    // The device read: the block's registers, with address and baud rate
    // as the module will take them at its next reset.
    QList<int> deviceRead{RegStatus};
    for (int i = 0; i < kInputs; ++i)
        deviceRead << RegCounter1 + i;
    deviceRead << RegFilter << RegFlags << RegBaudAddrEE;
    declareDeviceRead(DeviceReadDecl::allOrNothing(deviceRead));
    buildPage();

    // "10KHz Counter" goes by FastCounting, not by the box or the module:
    // the first press after an activation always sets bit 7.
    settings()->editFilter = [this](const EditedField& field, quint16 bits) -> std::optional<quint16> {
        if (field.is(RegFlags, FlagFast))
            return m_fastCounting == 0 ? quint16(FlagFast) : quint16(0);
        return bits;
    };
    settings()->onEdited = [this](const EditedField& field, quint16 bits, bool applied) {
        if (field.is(RegFlags, FlagFast) && applied) {
            m_fastLabel->setVisible(bits != 0);
            m_fastCounting = bits != 0 ? 1 : 0;
        }
    };

    // Load: 9600 baud selected, fast counting off (FirmwareChecked is the
    // framework's, false at load).
    selectBaudCode(settings()->control<QComboBox>(QStringLiteral("BaudDIN")), 1);
    m_fastCounting = 0;
}

// ---------------------------------------------------------------------------
// Controls

void Tamsel::buildPage()
{
    // "Inputs Settings": per input its name, lamp, overflow lamp, counter and meter.
    auto* inputs = new QGroupBox(QStringLiteral("Inputs Settings"));
    inputs->setObjectName(QStringLiteral("FrameInputs"));
    auto* ig = new QGridLayout(inputs);
    for (int i = 0; i < kInputs; ++i) {
        const QString n = QString::number(i + 1);

        m_labelIn[i] = new QLabel(QStringLiteral("Input ") + n);
        named(m_labelIn[i], element("LabelIN", i));

        m_stato[i] = new Lamp;
        named(m_stato[i], element("StatoIN", i), bitTip(RegStatus, i, QStringLiteral("Input ") + n));

        m_overflow[i] = new LabelLamp(QStringLiteral("Overflow"));
        named(m_overflow[i], element("OverFlowIN", i), bitTip(RegStatus, 8 + i, QStringLiteral("Overflow Input ") + n));
        m_overflow[i]->setMinimumWidth(70);
        m_overflow[i]->setStyleSheet(QStringLiteral("color: white;"));
        connect(m_overflow[i], &ClickableLabel::clicked, this, [this, i] { OverFlowIN_Click(i); });

        m_tot[i] = new ClickableLabel(QStringLiteral("0"));
        named(m_tot[i], element("TotIN", i), wordTip(RegCounter1 + i, QStringLiteral("Counter Input ") + n));
        m_tot[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont digits = m_tot[i]->font();
        digits.setBold(true);
        m_tot[i]->setFont(digits);
        m_tot[i]->setStyleSheet(QStringLiteral("background-color: black; color: red; padding: 0px 4px;"));
        // Room for the widest count, "65535", clear of both edges.
        m_tot[i]->setMinimumWidth(QFontMetrics(digits).horizontalAdvance(QStringLiteral("65535")) + 16);
        connect(m_tot[i], &ClickableLabel::clicked, this, [this, i] { TotIN_Click(i); });

        m_barg[i] = new ARMetor;
        named(m_barg[i], QStringLiteral("BargDIN") + n);
        m_barg[i]->setMinimumWidth(120);

        ig->addWidget(m_labelIn[i], i, 0);
        ig->addWidget(m_stato[i], i, 1);
        ig->addWidget(m_overflow[i], i, 2);
        ig->addWidget(m_tot[i], i, 3);
        ig->addWidget(m_barg[i], i, 4);
    }
    m_fastLabel = new QLabel(QStringLiteral("Fast"));
    named(m_fastLabel, QStringLiteral("LabelFASTDIN"));
    m_fastLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_fastLabel->setVisible(false);
    ig->addWidget(m_fastLabel, kInputs - 1, 5);
    ig->setColumnStretch(4, 1);

    // "Settings": flags, parity, filter, address, baud rate.
    SettingsGroup group(QStringLiteral("FrameSettings"));
    auto c = [this](const char* name) { return settings()->control(QLatin1String(name)); };
    c("CheckDIN3")->setVisible(false);
    c("OptionDIN1")->setEnabled(false);
    c("OptionDIN2")->setEnabled(false);
    fillBaudList(settings()->control<QComboBox>(QStringLiteral("BaudDIN")), false); // until CheckFWVersion

    // The hidden autoreset box stands under the parity row.
    group.column(0, 0, {c("CheckDIN1"), c("CheckDIN2"), c("CheckDIN4"), c("CheckDIN5"), c("CheckDIN6")});
    group.row(5, 0, {c("OptionDIN1"), c("OptionDIN2")});
    group.column(6, 0, {c("CheckDIN3")});
    group.entriesStacked(0, 1,
                         {{headingLabel(QStringLiteral("Inputs Filter (mSec)")), c("FilterDIN")},
                          {headingLabel(QStringLiteral("Module Address")), c("AddressDIN")},
                          {headingLabel(QStringLiteral("Module Baud Rate")), c("BaudDIN")}});
    group.grid()->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(content());
    layout->addWidget(inputs);
    layout->addWidget(group.frame());
    layout->addStretch(1);
}

void Tamsel::EnableControls(bool on)
{
    settings()->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(resetButton()), static_cast<QWidget*>(writeEepromButton())})
        if (w)
            w->setEnabled(on);
}

// ---------------------------------------------------------------------------
// Displays

quint16 Tamsel::flagWord() const { return settings()->shown(RegFlags); }

void Tamsel::showLamps(quint16 status)
{
    for (int i = 0; i < kInputs; ++i)
        m_stato[i]->setOn(inputOn(status, i));
    for (int i = 0; i < kInputs; ++i)
        m_overflow[i]->setOn(overflowOn(status, i));
}

void Tamsel::ManageContinueDIN()
{
    showLamps(readBufferWord(ElemStatus));
    for (int i = 0; i < kInputs; ++i) {
        const quint16 counter = readBufferWord(ElemCounter1 + i);
        m_tot[i]->setText(QString::number(counter));
        const int percent = meterUpdate(counter, m_barg[i]->percent());
        if (percent >= 0)
            m_barg[i]->setPercent(percent);
    }
    // The flag controls show the working flag word, which follows the
    // module's 40009 after every good block read.
    settings()->show(RegFlags, flagWord());
    m_fastLabel->setVisible(flagWord() & FlagFast);
}

void Tamsel::showBlock(const BlockWords& words, bool withFastLabel)
{
    auto word = [&](int element) { return words[static_cast<size_t>(element - 1)]; };
    showLamps(word(ElemStatus));
    for (int i = 0; i < kInputs; ++i)
        m_tot[i]->setText(QString::number(word(ElemCounter1 + i)));
    settings()->show(RegFilter, word(ElemFilter));
    settings()->show(RegFlags, word(ElemFlags));
    settings()->show(RegBaudAddr, word(ElemBaudAddr));
    if (withFastLabel)
        m_fastLabel->setVisible(word(ElemFlags) & FlagFast);
}

void Tamsel::ManageDIN()
{
    // ManageDIN runs on a buffer that was just filled for this page (a block
    // read at Start, a settings-file load): its flag word is the page's now.
    BlockWords words{};
    for (int e = 1; e <= ElemBaudAddr; ++e)
        words[static_cast<size_t>(e - 1)] = readBufferWord(e);
    showBlock(words, false);
}

void Tamsel::displayTick() { ManageContinueDIN(); }

void Tamsel::showStartBlock(int index)
{
    (void)index;
    // A first block read that failed leaves the buffer as another page may
    // have left it: the page keeps what it showed, and the message label
    // reports the failure at the next poll.
    if (m_lastBlockOk)
        ManageDIN();
}

bool Tamsel::afterBlockRead(bool ok)
{
    m_lastBlockOk = ok;
    if (ok)
        settings()->show(RegFlags, readBufferWord(ElemFlags));
    return ok;
}

void Tamsel::showFileValues(int step)
{
    (void)step;
    ManageDIN();
}

// ---------------------------------------------------------------------------
// Page interface

void Tamsel::applyReleaseRules(int release)
{
    // Start has passed the model check and is about to read the first block.
    m_lastBlockOk = false;
    settings()->setRelease(release); // the controls of later releases
}

void Tamsel::CheckFWVersion(int release)
{
    firmwareLabel()->setText(QStringLiteral("FW. Release: ") + QString::number(release));
    fillBaudList(settings()->control<QComboBox>(QStringLiteral("BaudDIN")), release >= kSevenRatesFromRelease);
    actions().setFirmwareChecked(true);
}

void Tamsel::showDeviceRead(const DeviceReadResult& read)
{
    // Every register was read, in the declared order.
    BlockWords block{};
    for (int i = 0; i < read.reads.size() && i < int(block.size()); ++i)
        block[static_cast<size_t>(i)] = read.reads[i].result.value;
    showBlock(block, true);
}

void Tamsel::onActivated() { m_fastCounting = 0; }

// ---------------------------------------------------------------------------
// Live actions on the module's status and counters

void Tamsel::OverFlowIN_Click(int input)
{
    if (!isPolling())
        return;
    // The overflow bit is cleared on the module like any live edit; the lamp
    // shows the word written.
    const quint16 bit = static_cast<quint16>(1u << (8 + input));
    edits().editBits(RegStatus, bit, 0, [this, input](const RegResult& r) {
        if (!r.ok())
            return;
        shared().ReadBuffer[ElemStatus] = static_cast<int>(r.value);
        m_overflow[input]->setOn(overflowOn(r.value, input));
    });
}

void Tamsel::TotIN_Click(int input)
{
    if (!isPolling() || isActing())
        return;
    // The timers keep polling while the dialog is open.
    if (!EnterValue(m_tot[input], kCounterPresetLimits) || !isPolling())
        return;
    const int value = bufferInt(shared().ChangeValueResult);
    edits().writeWord(RegCounter1 + input, static_cast<quint16>(value), [input, value](const RegResult& r) {
        if (r.ok())
            shared().ReadBuffer[ElemCounter1 + input] = value;
    });
}

} // namespace kalvix
