#include "tamsel.h"

#include "armetor.h"
#include "digitalinputpages.h"
#include "baudcodes.h"
#include "lamp.h"
#include "modcom.h"
#include "registers.h"
#include "state.h"
#include "ui.h"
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

quint16 bufferWord(int elementIndex)
{
    return static_cast<quint16>(bufferInt(shared().ReadBuffer[elementIndex]) & 0xFFFF);
}

// A whole number from a label's caption within the limits.
std::optional<int> captionNumber(const QLabel* label, EntryLimits limits)
{
    bool ok = false;
    const int v = label->text().trimmed().toInt(&ok);
    if (!ok || v < limits.min || v > limits.max)
        return std::nullopt;
    return v;
}

} // namespace

Tamsel::Tamsel(QWidget* parent) : ModelPage(tamselRow(), parent)
{
    buildPage();
    // Load: 9600 baud selected, fast counting off (FirmwareChecked is the
    // framework's, false at load).
    selectBaudCode(m_baud, 1);
    m_fastCounting = 0;
}

// ---------------------------------------------------------------------------
// Controls

void Tamsel::buildPage()
{
    auto named = [](QWidget* w, const QString& name, const QString& tip = QString()) {
        w->setObjectName(name);
        if (!tip.isEmpty())
            w->setToolTip(tip);
    };

    // "Inputs Settings": per input its name, lamp, overflow lamp, counter and meter.
    auto* inputs = new QGroupBox(QStringLiteral("Inputs Settings"));
    inputs->setObjectName(QStringLiteral("FrameInputs"));
    auto* ig = new QGridLayout(inputs);
    for (int i = 0; i < kInputs; ++i) {
        const QString n = QString::number(i + 1);

        m_labelIn[i] = new QLabel(QStringLiteral("Input ") + n);
        named(m_labelIn[i], element("LabelIN", i));

        m_stato[i] = new Lamp;
        named(m_stato[i], element("StatoIN", i),
              QStringLiteral("40002.%1 - Input %2").arg(i).arg(n));

        m_overflow[i] = new LabelLamp(QStringLiteral("Overflow"));
        named(m_overflow[i], element("OverFlowIN", i),
              QStringLiteral("40002.%1 - Overflow Input %2").arg(8 + i).arg(n));
        m_overflow[i]->setMinimumWidth(70);
        m_overflow[i]->setStyleSheet(QStringLiteral("color: white;"));
        connect(m_overflow[i], &ClickableLabel::clicked, this, [this, i] { OverFlowIN_Click(i); });

        m_tot[i] = new ClickableLabel(QStringLiteral("0"));
        named(m_tot[i], element("TotIN", i),
              QStringLiteral("%1 - Counter Input %2").arg(RegCounter1 + i).arg(n));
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
    auto* settings = new QGroupBox(QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("FrameSettings"));
    auto* sg = new QGridLayout(settings);
    auto box = [&](const char* name, const char* caption, const char* tip) {
        auto* b = new QCheckBox(QString::fromLatin1(caption));
        named(b, QString::fromLatin1(name), QString::fromLatin1(tip));
        return b;
    };
    m_fast = box("CheckDIN1", "10KHz Counter", "40009.7 - Fast Reading Input 5");
    m_negate = box("CheckDIN2", "Negate Inputs", "40009.0 - Negate Inputs");
    m_autoreset = box("CheckDIN3", "Autoreset Counters", "40009.5 - Autoreset Counters");
    m_down = box("CheckDIN4", "Down Counters", "40009.1 - Down Counters");
    m_delay = box("CheckDIN5", "Delay 12ms ", "40009.2 - Latency Time");
    m_parity = box("CheckDIN6", "Parity ON/OFF", "40009.3 - Parity ON/OFF");
    m_autoreset->setVisible(false); // shown only through the flag word; no handler

    m_even = new QRadioButton(QStringLiteral("Even"));
    named(m_even, QStringLiteral("OptionDIN1"), QStringLiteral("40009.4 - Parity Type"));
    m_odd = new QRadioButton(QStringLiteral("Odd"));
    named(m_odd, QStringLiteral("OptionDIN2"), QStringLiteral("40009.4 - Parity Type"));
    m_even->setChecked(true);
    m_even->setEnabled(false);
    m_odd->setEnabled(false);

    // Flag boxes act on a click, whether by mouse or keyboard: the box, the
    // working flag word and (while polling) the module go together.
    connect(m_fast, &QCheckBox::clicked, this, [this] { CheckDIN1_Click(); });
    connect(m_negate, &QCheckBox::clicked, this, [this] { flagBoxClicked(FlagNegate); });
    connect(m_down, &QCheckBox::clicked, this, [this] { flagBoxClicked(FlagDown); });
    connect(m_delay, &QCheckBox::clicked, this, [this] { flagBoxClicked(FlagDelay); });
    connect(m_parity, &QCheckBox::clicked, this, [this] { flagBoxClicked(FlagParity); });
    connect(m_even, &QRadioButton::clicked, this, [this] { parityOptionClicked(false); });
    connect(m_odd, &QRadioButton::clicked, this, [this] { parityOptionClicked(true); });

    auto heading = [](const char* text) { return new QLabel(QString::fromLatin1(text)); };
    auto valueLabel = [&](const char* name, const char* tip) {
        auto* l = new ClickableLabel(QStringLiteral("1"));
        named(l, QString::fromLatin1(name), QString::fromLatin1(tip));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(50);
        l->setCursor(Qt::PointingHandCursor);
        return l;
    };
    m_filter = valueLabel("FilterDIN", "40008 - Input Filter");
    m_address = valueLabel("AddressDIN", "40010(L) - Module Address");
    connect(m_filter, &ClickableLabel::clicked, this, &Tamsel::FilterDIN_Click);
    connect(m_address, &ClickableLabel::clicked, this, &Tamsel::AddressDIN_Click);

    m_baud = new QComboBox;
    named(m_baud, QStringLiteral("BaudDIN"), QStringLiteral("40010(H) - Module Baud Rate"));
    fillBaudList(m_baud, false); // five rates until CheckFWVersion rebuilds it

    auto* parityRow = new QHBoxLayout;
    parityRow->addWidget(m_even);
    parityRow->addWidget(m_odd);
    parityRow->addStretch(1);

    sg->addWidget(m_fast, 0, 0);
    sg->addWidget(m_negate, 1, 0);
    sg->addWidget(m_down, 2, 0);
    sg->addWidget(m_delay, 3, 0);
    sg->addWidget(m_parity, 4, 0);
    sg->addLayout(parityRow, 5, 0);
    sg->addWidget(m_autoreset, 6, 0);
    sg->addWidget(heading("Inputs Filter (mSec)"), 0, 1);
    sg->addWidget(m_filter, 1, 1);
    sg->addWidget(heading("Module Address"), 2, 1);
    sg->addWidget(m_address, 3, 1);
    sg->addWidget(heading("Module Baud Rate"), 4, 1);
    sg->addWidget(m_baud, 5, 1);
    sg->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(content());
    layout->addWidget(inputs);
    layout->addWidget(settings);
    layout->addStretch(1);
}

void Tamsel::EnableControls(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(m_even), static_cast<QWidget*>(m_odd),
                       static_cast<QWidget*>(m_fast), static_cast<QWidget*>(m_negate),
                       static_cast<QWidget*>(m_autoreset), static_cast<QWidget*>(m_down),
                       static_cast<QWidget*>(m_delay), static_cast<QWidget*>(m_parity),
                       static_cast<QWidget*>(m_filter), static_cast<QWidget*>(m_address),
                       static_cast<QWidget*>(m_baud), static_cast<QWidget*>(resetButton()),
                       static_cast<QWidget*>(weepButton())})
        if (w)
            w->setEnabled(on);
}

// ---------------------------------------------------------------------------
// Displays

void Tamsel::showLamps(quint16 status)
{
    for (int i = 0; i < kInputs; ++i)
        m_stato[i]->setOn(inputOn(status, i));
    for (int i = 0; i < kInputs; ++i)
        m_overflow[i]->setOn(overflowOn(status, i));
}

void Tamsel::showFlags(quint16 flags, bool withFastLabel)
{
    const FlagView f = decodeFlags(flags);
    m_fast->setChecked(f.fast);
    if (withFastLabel)
        m_fastLabel->setVisible(f.fast);
    m_negate->setChecked(f.negate);
    m_autoreset->setChecked(f.autoreset);
    m_down->setChecked(f.down);
    m_delay->setChecked(f.delay);
    m_parity->setChecked(f.parity);
    m_even->setEnabled(f.parity);
    m_odd->setEnabled(f.parity);
    if (f.odd)
        m_odd->setChecked(true);
    else
        m_even->setChecked(true);
}

void Tamsel::showBaudAddress(quint16 word)
{
    const BaudAddress ba = decodeBaudAddress(word);
    m_address->setText(QString::number(ba.address));
    selectBaudCode(m_baud, ba.baudCode); // the last match wins; none leaves the selection
}

void Tamsel::ManageContinueDIN()
{
    showLamps(bufferWord(ElemStatus));
    for (int i = 0; i < kInputs; ++i) {
        const quint16 counter = bufferWord(ElemCounter1 + i);
        m_tot[i]->setText(QString::number(counter));
        const int percent = meterUpdate(counter, m_barg[i]->percent());
        if (percent >= 0)
            m_barg[i]->setPercent(percent);
    }
    // The flag controls show the page's working flag word, which follows the
    // module's 40009 after every good block read.
    showFlags(m_flagWord, true);
}

void Tamsel::showBlock(const BlockWords& words, bool withFastLabel)
{
    auto word = [&](int element) { return words[static_cast<size_t>(element - 1)]; };
    showLamps(word(ElemStatus));
    for (int i = 0; i < kInputs; ++i)
        m_tot[i]->setText(QString::number(word(ElemCounter1 + i)));
    m_filter->setText(QString::number(word(ElemFilter)));
    m_flagWord = word(ElemFlags);
    showFlags(m_flagWord, withFastLabel);
    showBaudAddress(word(ElemBaudAddr));
}

void Tamsel::ManageDIN()
{
    // ManageDIN runs on a buffer that was just filled for this page (a block
    // read at Start, a settings-file load): its flag word is the page's now.
    BlockWords words{};
    for (int e = 1; e <= ElemBaudAddr; ++e)
        words[static_cast<size_t>(e - 1)] = bufferWord(e);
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
        m_flagWord = bufferWord(ElemFlags);
    return ok;
}

// ---------------------------------------------------------------------------
// Page interface

void Tamsel::applyReleaseRules(int release)
{
    // Start has passed the model check and is about to read the first block.
    m_lastBlockOk = false;
    const bool on = release >= kSettingsFromRelease;
    for (QWidget* w : {static_cast<QWidget*>(m_autoreset), static_cast<QWidget*>(m_down),
                       static_cast<QWidget*>(m_delay), static_cast<QWidget*>(m_parity),
                       static_cast<QWidget*>(m_even), static_cast<QWidget*>(m_odd)})
        w->setEnabled(on);
}

void Tamsel::CheckFWVersion(int release)
{
    firmwareLabel()->setText(QStringLiteral("FW. Release: ") + QString::number(release));
    fillBaudList(m_baud, release >= kSevenRatesFromRelease);
    setFirmwareChecked(true);
}

bool Tamsel::ReadEEPromFlags()
{
    // The block's registers, with address and baud rate as the module will
    // take them at its next reset.
    QList<int> regs{RegStatus};
    for (int i = 0; i < kInputs; ++i)
        regs << RegCounter1 + i;
    regs << RegFilter << RegFlags << RegBaudAddrEE;

    ReadFailure failure = ReadFailure::None;
    int failedReg = 0;
    const auto values = readModuleRegisters(regs, false, &failure, &failedReg);
    if (!values) {
        // Nothing read is shown: the page keeps what it showed.
        reportDeviceReadFailure(failure, failedReg);
        return failure == ReadFailure::WrongModel;
    }
    BlockWords words{};
    for (int i = 0; i < regs.size(); ++i)
        words[static_cast<size_t>(i)] = static_cast<quint16>(values->value(regs[i]) & 0xFFFF);
    showBlock(words, true);
    return true;
}

std::optional<int> Tamsel::eepromValue(int reg, QString* why)
{
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return std::optional<int>();
    };
    switch (reg) {
    case RegFilterEE: {
        const auto v = captionNumber(m_filter, kFilterLimits);
        if (!v)
            return fail(QStringLiteral("the input filter \"%1\" is not a whole number from %2 to %3")
                            .arg(m_filter->text())
                            .arg(kFilterLimits.min)
                            .arg(kFilterLimits.max));
        return *v;
    }
    case RegFlagsEE:
        return m_flagWord;
    case RegBaudAddrEE: {
        const auto a = captionNumber(m_address, kAddressLimits);
        if (!a)
            return fail(QStringLiteral("the module address \"%1\" is not a whole number from %2 to %3")
                            .arg(m_address->text())
                            .arg(kAddressLimits.min)
                            .arg(kAddressLimits.max));
        const int code = m_baud->currentIndex() >= 0 ? m_baud->currentData().toInt() : -1;
        if (!isBaudCode(code))
            return fail(QStringLiteral("no baud rate is selected"));
        return encodeBaudAddress(code, *a);
    }
    default:
        return fail(QStringLiteral("the Tamsel page has no register ") + QString::number(reg));
    }
}

void Tamsel::onActivated() { m_fastCounting = 0; }

std::optional<QVariant> Tamsel::pageValue(const QString& key, PageValueKind kind, QString* why) const
{
    if (key == QLatin1String("FlagWord") && kind == PageValueKind::Word)
        return QVariant(static_cast<int>(m_flagWord));
    return ModelPage::pageValue(key, kind, why);
}

bool Tamsel::setPageValue(const QString& key, PageValueKind kind, const QVariant& value)
{
    if (key == QLatin1String("FlagWord") && kind == PageValueKind::Word) {
        m_flagWord = static_cast<quint16>(bufferInt(value) & 0xFFFF);
        showFlags(m_flagWord, false);
        return true;
    }
    return ModelPage::setPageValue(key, kind, value);
}

void Tamsel::showFileValues(int step)
{
    (void)step;
    ManageDIN();
}

// ---------------------------------------------------------------------------
// Settings edits

void Tamsel::FilterDIN_Click() { EnterValue(m_filter, kFilterLimits); }

void Tamsel::AddressDIN_Click() { EnterValue(m_address, kAddressLimits); }

std::optional<quint16> Tamsel::readModifyWrite(int registerNumber,
                                               const std::function<quint16(quint16)>& modify)
{
    const QString r = reg(registerNumber);
    std::optional<quint16> written;
    withPollingPaused([&] {
        qint16 value = 0;
        const int got = modCom().ReadPLC(r, value, 1, 5);
        waitWhileBusy();
        if (got != -1) {
            // Never write a word built on a value that was not read.
            setMessageLabel(QStringLiteral("ERROR! Wrong Comm. ") + r + QStringLiteral(" not changed"));
            setStatusText(1, QStringLiteral("unable to read ") + r + QStringLiteral(": nothing written"));
            return;
        }
        const quint16 word = modify(static_cast<quint16>(value));
        if (WriteRegister(*this, r, word))
            written = word;
    });
    return written;
}

bool Tamsel::changeFlag(Flag flag, bool on)
{
    if (!isPolling()) {
        m_flagWord = withFlag(m_flagWord, flag, on);
        return true;
    }
    const auto written = readModifyWrite(RegFlags, [&](quint16 w) { return withFlag(w, flag, on); });
    if (!written)
        return false;
    m_flagWord = *written;
    shared().ReadBuffer[ElemFlags] = static_cast<int>(*written); // the display shows it at once
    return true;
}

bool Tamsel::editFlag(Flag flag, bool on)
{
    // One edit at a time: a click that comes while an edit waits for the
    // module only shows the flag word again.
    bool changed = false;
    if (!m_editing) {
        m_editing = true;
        changed = changeFlag(flag, on);
        m_editing = false;
    }
    showFlags(m_flagWord, false);
    return changed;
}

void Tamsel::flagBoxClicked(Flag flag)
{
    auto* box = flag == FlagNegate ? m_negate
              : flag == FlagDown   ? m_down
              : flag == FlagDelay  ? m_delay
                                   : m_parity;
    // The click has toggled the box: an unchecked box sets its bit, a checked
    // box clears it. The parity box also switches both parity options, which
    // showing the flag word does.
    editFlag(flag, box->isChecked());
}

void Tamsel::CheckDIN1_Click()
{
    // "10KHz Counter" goes by FastCounting, not by the box or the module: the
    // first press after an activation always sets bit 7.
    const bool on = m_fastCounting == 0;
    if (editFlag(FlagFast, on)) {
        m_fastLabel->setVisible(on);
        m_fastCounting = on ? 1 : 0;
    }
}

void Tamsel::parityOptionClicked(bool odd) { editFlag(FlagOdd, odd); }

void Tamsel::OverFlowIN_Click(int input)
{
    if (!isPolling() || m_editing)
        return;
    m_editing = true;
    const auto written = readModifyWrite(RegStatus, [&](quint16 w) { return clearOverflow(w, input); });
    if (written) {
        shared().ReadBuffer[ElemStatus] = static_cast<int>(*written);
        m_overflow[input]->setOn(overflowOn(*written, input));
    }
    m_editing = false;
}

void Tamsel::TotIN_Click(int input)
{
    if (!isPolling() || m_editing)
        return;
    m_editing = true;
    // The timers keep polling while the dialog is open.
    if (EnterValue(m_tot[input], kCounterPresetLimits) && isPolling()) {
        const int value = bufferInt(shared().ChangeValueResult);
        withPollingPaused([&] {
            if (WriteRegister(*this, reg(RegCounter1 + input), value))
                shared().ReadBuffer[ElemCounter1 + input] = value;
        });
    }
    m_editing = false;
}

} // namespace kalvix
