#include "frmulvane.h"

#include "armetor.h"
#include "lamp.h"
#include "baudcodes.h"
#include "digitalinputpages.h"
#include "registers.h"
#include "navigation.h"
#include "settingsfile.h"
#include "shellhost.h"
#include "state.h"
#include "ui.h"
#include "valueentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace kalvix {

using namespace ulvane;

namespace {

const QString kFlagRegister = QStringLiteral("40020");

// Selects `item` when the list holds it; false (nothing changed) otherwise.
bool selectItem(QComboBox* list, int item)
{
    if (item < 0 || item >= list->count())
        return false;
    list->setCurrentIndex(item);
    return true;
}

} // namespace

FrmUlvane::FrmUlvane(QWidget* parent)
    : ModelPage(ulvaneRow(), parent)
{
    m_c = buildUlvaneControls(content());
    m_c.tbMisura[0]->setReadOnly(true);
    m_c.tbMisura[1]->setReadOnly(true);
    fillLists();

    // Load: the polled block is the model register until Start. A page
    // that the device scan loads leaves the block as it is.
    if (!shared().StartComm) {
        shared().ReadStartAddress = 40001;
        shared().ReadCount = 1;
    }

    connect(m_c.AddressDIN, &ClickableLabel::clicked, this, &FrmUlvane::AddressDIN_Click);
    connect(m_c.FilterDIN, &ClickableLabel::clicked, this, &FrmUlvane::FilterDIN_Click);

    // Stop on a page that does not poll only unlocks the navigation (when
    // nobody else communicates).
    connect(stopButton(), &QPushButton::clicked, this, [this] {
        if (!isPolling() && !shared().StartComm)
            EnableNavigation();
    });

    connect(m_c.cbIngresso[0], &QComboBox::currentIndexChanged, this, [this] { cbIngresso_Click(0); });
    connect(m_c.cbIngresso[1], &QComboBox::currentIndexChanged, this, [this] { cbIngresso_Click(1); });

    connect(m_c.CheckDIN2, &QCheckBox::toggled, this, [this](bool on) { flagBoxClicked(0, on); });
    connect(m_c.CheckDIN4, &QCheckBox::toggled, this, [this](bool on) { flagBoxClicked(1, on); });
    connect(m_c.CheckDIN5, &QCheckBox::toggled, this, [this](bool on) { flagBoxClicked(2, on); });
    connect(m_c.CheckDIN6, &QCheckBox::toggled, this, [this](bool on) { parityBoxClicked(on); });
    connect(m_c.OptionDIN1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            flagBoxClicked(4, false);
    });
    connect(m_c.OptionDIN2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            flagBoxClicked(4, true);
    });
}

FrmUlvane::~FrmUlvane() = default;

void FrmUlvane::fillLists()
{
    const QScopedValueRollback showing(m_showing, true);
    for (int m = 0; m < 2; ++m) {
        m_c.cbIngresso[m]->addItems(inputTexts());
        m_c.cbIngresso[m]->setCurrentIndex(0);
    }
    m_c.cbCombIngressi->addItems(countingModeTexts());
    m_c.cbCombIngressi->setCurrentIndex(0);
    fillBaudList(m_c.BaudDIN, false);
    m_c.BaudDIN->setCurrentIndex(0); // "4800" at load
    cbIngresso_Click(0);
    cbIngresso_Click(1);
}

// ---------------------------------------------------------------- polling

QVariant* FrmUlvane::blockTarget()
{
    return m_commstep == 1 ? &shared().ReadBufferA[1] : &shared().ReadBufferB[1];
}

PolledBlock FrmUlvane::pollingBlock() const
{
    return {m_commstep == 1 ? kBlockA : kBlockB, kBlockCount};
}

void FrmUlvane::applyMeter(int k, double value)
{
    ARMetor* meter = m_c.BargDIN[k];
    // The meter is set again whenever the share differs from what it shows;
    // counters 9 and 10 can exceed 65535, so the share is held at 100.
    if (meterQuotient(value) != meter->percent())
        meter->setPercent(meterPercent(value));
}

void FrmUlvane::ManageContinue()
{
    SharedState& s = shared();
    if (m_commstep == 1) {
        const auto& a = s.ReadBufferA;
        const quint32 states = wordOf(a[1]).value_or(0);
        for (int k = 0; k < kInputs; ++k)
            m_c.StatoIN[k]->setOn((states >> k) & 1u);
        for (int i = 1; i <= 8; ++i) {
            const auto v = wordOf(a[i + 1]);
            m_c.TotIN[i - 1]->setText(v ? QString::number(*v) : QString());
            applyMeter(i - 1, v.value_or(0));
        }
    } else {
        const auto& b = s.ReadBufferB;
        const quint32 overflow = wordOf(b[5]).value_or(0);
        for (int k = 0; k < kInputs; ++k)
            m_c.OverFlowIN[k]->setOn((overflow >> k) & 1u);
        for (int c = 0; c < 2; ++c) {
            const quint32 low = wordOf(b[1 + 2 * c]).value_or(0);
            const quint32 high = wordOf(b[2 + 2 * c]).value_or(0);
            const quint32 value = counter32(low, high);
            m_c.TotIN[8 + c]->setText(QString::number(value));
            applyMeter(8 + c, value);
        }
        for (int m = 0; m < 2; ++m) {
            const auto v = wordOf(b[6 + m]);
            m_c.tbMisura[m]->setText(v ? QString::number(*v) : QString());
        }
    }
    // Block switch: the next read and display take the other block.
    if (m_commstep == 1) {
        m_commstep = 2;
        s.ReadStartAddress = kBlockB;
    } else {
        m_commstep = 1;
        s.ReadStartAddress = kBlockA;
    }
}

// ------------------------------------------------------- settings display

void FrmUlvane::showFlagWord(int w)
{
    const QScopedValueRollback showing(m_showing, true);
    m_c.CheckDIN2->setChecked(w & kFlagNegate);
    m_c.CheckDIN4->setChecked(w & kFlagDown);
    m_c.CheckDIN5->setChecked(w & kFlagDelay);
    const bool parity = w & kFlagParity;
    m_c.CheckDIN6->setChecked(parity);
    m_c.OptionDIN1->setEnabled(parity);
    m_c.OptionDIN2->setEnabled(parity);
    if (w & kFlagOdd)
        m_c.OptionDIN2->setChecked(true);
    else
        m_c.OptionDIN1->setChecked(true);
    selectItem(m_c.cbCombIngressi, countingModeItem(w));
}

void FrmUlvane::SetEPRFLGOnForm(int word) { showFlagWord(word & 0xFFFF); }

void FrmUlvane::showBaudAddress(int word)
{
    selectBaudCode(m_c.BaudDIN, commWordBaud(word & 0xFFFF));
    m_c.AddressDIN->setText(QString::number(commWordAddress(word)));
}

void FrmUlvane::showMeasurements()
{
    const auto& b = shared().ReadBufferB;
    for (int m = 0; m < 2; ++m)
        m_c.tbMisura[m]->setText(QString::number(wordOf(b[6 + m]).value_or(0)));
}

void FrmUlvane::SetMeasureTypeOnForm(int word)
{
    const QScopedValueRollback showing(m_showing, true);
    const MeasureSelection sel[2] = {decodeMeasureByte(word & 0xFF), decodeMeasureByte(WordHighByte(word))};
    // An input or type the lists do not hold ends the routine at that step.
    for (int m = 0; m < 2; ++m)
        if (!selectItem(m_c.cbIngresso[m], sel[m].inputItem))
            return;
    for (int m = 0; m < 2; ++m) {
        QComboBox* types = m_c.cbTipoMisura[m];
        if (types->count() > 1) {
            if (!selectItem(types, sel[m].typeItem))
                return;
        } else {
            types->setCurrentIndex(0);
        }
    }
    showMeasurements();
}

bool FrmUlvane::ReadOtherRegisters()
{
    bool ok = false;
    const int flags = ReadRegister(*this, kFlagRegister, &ok);
    if (!ok)
        return false;
    showFlagWord(flags & 0xFFFF);

    const int filter = ReadRegister(*this, QStringLiteral("40019"), &ok);
    if (ok)
        m_c.FilterDIN->setText(QString::number(filter));

    const int baudAddress = ReadRegister(*this, QStringLiteral("40085"), &ok);
    if (ok)
        showBaudAddress(baudAddress);
    return true;
}

bool FrmUlvane::ReadMeasureType()
{
    bool ok = false;
    const int word = ReadRegister(*this, QStringLiteral("40018"), &ok);
    if (!ok)
        return false;
    SetMeasureTypeOnForm(word);
    return true;
}

bool FrmUlvane::ReadEEPromFlags()
{
    SetupModcomOCX();
    const bool opened = openPort();
    if (ShellHost* host = shellHost())
        host->setHomeEntryEnabled(false);
    DisableNavigation();
    bool ok = false;
    {
        BusyCursor hourglass;
        const ModelCheck check = opened ? checkModel() : ModelCheck{};
        if (check.right) {
            ok = ReadOtherRegisters();
            ok = ReadMeasureType() && ok;
        }
        EnableNavigation();
        if (ShellHost* host = shellHost())
            host->setHomeEntryEnabled(true);
        closePort();
    }
    return ok;
}

// Every Start past its refusals sets commstep to 1 (the first block read
// takes block A), whether or not the module turns out to be an Ulvane.
void FrmUlvane::onStartFailed() { m_commstep = 1; }

bool FrmUlvane::readStartSettings()
{
    m_commstep = 1;
    ReadOtherRegisters();
    ReadMeasureType();
    return true;
}

// --------------------------------------------------------- settings edits

void FrmUlvane::cbIngresso_Click(int m)
{
    QComboBox* types = m_c.cbTipoMisura[m];
    types->clear();
    if (frequencyOnly(m_c.cbIngresso[m]->currentIndex()))
        types->addItem(measureTypeTexts().first());
    else
        types->addItems(measureTypeTexts());
    types->setCurrentIndex(0);
}

void FrmUlvane::AddressDIN_Click() { EnterValue(m_c.AddressDIN, kAddressLimits); }

void FrmUlvane::FilterDIN_Click() { EnterValue(m_c.FilterDIN, kFilterLimits); }

void FrmUlvane::parityBoxClicked(bool on)
{
    if (m_showing)
        return;
    m_c.OptionDIN1->setEnabled(on);
    m_c.OptionDIN2->setEnabled(on);
    flagBoxClicked(3, on);
}

void FrmUlvane::flagBoxClicked(int bit, bool set)
{
    // Only while this page polls, and never while the page shows settings.
    if (m_showing || !shared().StartComm || !isPolling())
        return;
    // Unlike the Tamsel page, which drops a click that comes while an edit
    // is on its way, the Ulvane page queues it: edits made during one (its
    // waits let clicks run) are done one after the other, each on a fresh
    // read of 40020, so no edit overwrites another and none is lost.
    m_pendingFlags.insert(bit, set);
    if (m_flagEditRunning)
        return;
    const QScopedValueRollback running(m_flagEditRunning, true);
    while (!m_pendingFlags.isEmpty() && isPolling()) {
        const int b = m_pendingFlags.firstKey();
        const bool on = m_pendingFlags.take(b);
        withPollingPaused([&] {
            if (!isPolling())
                return;
            bool ok = false;
            const int word = ReadRegister(*this, kFlagRegister, &ok);
            if (!ok) {
                // Never write a word built on a value that was not read.
                setStatusText(1, QStringLiteral("unable to read %1: the flag was not written").arg(kFlagRegister));
                return;
            }
            WriteRegister(*this, kFlagRegister, (on ? (word | (1 << b)) : (word & ~(1 << b))) & 0xFFFF);
        });
    }
    m_pendingFlags.clear();
}

int FrmUlvane::ReadFlagsFromForm()
{
    FlagControls f;
    f.negate = m_c.CheckDIN2->isChecked();
    f.down = m_c.CheckDIN4->isChecked();
    f.delay = m_c.CheckDIN5->isChecked();
    f.parity = m_c.CheckDIN6->isChecked();
    f.odd = m_c.OptionDIN2->isChecked();
    f.countingItem = m_c.cbCombIngressi->currentIndex();
    return flagWord(f);
}

int FrmUlvane::SetMeasureType() const
{
    return measureWord(m_c.cbIngresso[0]->currentIndex(), m_c.cbTipoMisura[0]->currentIndex(),
                       m_c.cbIngresso[1]->currentIndex(), m_c.cbTipoMisura[1]->currentIndex());
}

void FrmUlvane::CheckFWVersion(int release)
{
    // The baud list is rebuilt for the release and keeps the selected rate
    // where the new list holds it (9600 otherwise), not the selected
    // position: a position kept across lists of different length would show,
    // and a later Write EEPROM send, another rate than the one selected.
    const bool sevenRates = release >= kSevenRatesFromRelease;
    fillBaudList(m_c.BaudDIN, sevenRates);
    if (sevenRates) {
        for (QWidget* w : {static_cast<QWidget*>(m_c.CheckDIN3), static_cast<QWidget*>(m_c.CheckDIN4),
                           static_cast<QWidget*>(m_c.CheckDIN5), static_cast<QWidget*>(m_c.CheckDIN6),
                           static_cast<QWidget*>(m_c.OptionDIN2)})
            w->setEnabled(true);
        return;
    }
    for (QCheckBox* box : {m_c.CheckDIN3, m_c.CheckDIN4, m_c.CheckDIN5, m_c.CheckDIN6})
        box->setEnabled(false);
    setStatusText(1, kOldFirmwareNotice);
    m_c.OptionDIN2->setEnabled(false);
}

// ---------------------------------------------------------- Write EEPROM

std::optional<int> FrmUlvane::addressValue(QString* why) const
{
    const auto n = wholeNumber(m_c.AddressDIN->text());
    if (!n || *n < kAddressLimits.min || *n > kAddressLimits.max) {
        if (why)
            *why = QStringLiteral("the module address \"%1\" is not a number from %2 to %3")
                       .arg(m_c.AddressDIN->text())
                       .arg(kAddressLimits.min)
                       .arg(kAddressLimits.max);
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

std::optional<int> FrmUlvane::filterValue(QString* why) const
{
    const auto n = wholeNumber(m_c.FilterDIN->text());
    if (!n || *n < 0 || *n > 65535) {
        if (why)
            *why = QStringLiteral("the input filter \"%1\" is not a number from 0 to 65535")
                       .arg(m_c.FilterDIN->text());
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

std::optional<int> FrmUlvane::baudCode(QString* why) const
{
    bool ok = false;
    const int code = m_c.BaudDIN->currentData().toInt(&ok);
    if (m_c.BaudDIN->currentIndex() < 0 || !ok) {
        if (why)
            *why = QStringLiteral("no module baud rate is selected");
        return std::nullopt;
    }
    return code;
}

std::optional<int> FrmUlvane::measureWordValue(QString* why) const
{
    for (int m = 0; m < 2; ++m) {
        const int input = m_c.cbIngresso[m]->currentIndex();
        const int type = m_c.cbTipoMisura[m]->currentIndex();
        if (input < 0 || type < 0) {
            if (why)
                *why = QStringLiteral("measurement %1 has no input or measure type selected").arg(m + 1);
            return std::nullopt;
        }
    }
    return SetMeasureType();
}

std::optional<int> FrmUlvane::eepromValue(int reg, QString* why)
{
    switch (reg) {
    case 40084:
        return ReadFlagsFromForm();
    case 40082:
        return measureWordValue(why);
    case 40085: {
        const auto code = baudCode(why);
        if (!code)
            return std::nullopt;
        const auto address = addressValue(why);
        if (!address)
            return std::nullopt;
        return commWord(*code, *address);
    }
    case 40083:
        return filterValue(why);
    default:
        return ModelPage::eepromValue(reg, why);
    }
}

void FrmUlvane::setPauseSpeed(double speed) { m_pauseSpeed = speed > 0 ? speed : 1.0; }

void FrmUlvane::Pause(double nSecond)
{
    emit pauseStarted(nSecond);
    ModelPage::Pause(nSecond / m_pauseSpeed);
}

void FrmUlvane::eepromPause(double seconds) { Pause(seconds); }

// ---------------------------------------------------------- settings file

int FrmUlvane::collectFileData(QString* why)
{
    auto& fd = shared().FileData;
    const auto code = baudCode(why);
    if (!code)
        return -1;
    const auto address = wholeNumber(m_c.AddressDIN->text());
    if (!address || *address < 0 || *address > 255) {
        if (why)
            *why = QStringLiteral("the module address \"%1\" is not a number from 0 to 255")
                       .arg(m_c.AddressDIN->text());
        return -1;
    }
    for (int i = 1; i <= 9; ++i)
        fd[i] = m_c.TotIN[i]->text();
    fd[10] = QString::number(static_cast<qint16>(ReadFlagsFromForm()));
    fd[11] = QString::number(static_cast<qint16>(commWord(*code, static_cast<int>(*address))));
    fd[12] = QString::number(static_cast<qint16>(SetMeasureType()));
    fd[13] = m_c.FilterDIN->text();
    return 13;
}

int FrmUlvane::ReadAllDataFromForm() { return collectFileData(nullptr); }

QString FrmUlvane::fileRefusal(int lines) const
{
    // Lines 10 to 12 of the file are 16-bit words: a line that is not a
    // number leaves its controls; a number beyond a 16-bit word is refused.
    const auto& fd = shared().FileData;
    for (int line = 10; line <= 12 && line <= lines; ++line) {
        const auto n = wholeNumber(fd[line]);
        if (n && (*n < -32768 || *n > 32767))
            return QStringLiteral("Overflow: line %1 of the settings file (%2) is not a 16-bit number")
                .arg(line)
                .arg(fd[line]);
    }
    // Line 11's baud code: one that names no rate leaves the selection, but
    // a rate the firmware (the baud list) does not offer is refused.
    if (lines >= 11) {
        if (const auto w = wholeNumber(fd[11])) {
            const QString why = baudNotOffered(*this, m_c.BaudDIN->objectName(),
                                               commWordBaud(static_cast<int>(*w) & 0xFFFF));
            if (!why.isEmpty())
                return QStringLiteral("line 11 of the settings file: ") + why;
        }
    }
    return {};
}

QString FrmUlvane::checkFileData(int count) const
{
    m_fileLines = count;
    return fileRefusal(count);
}

void FrmUlvane::SetupFormFromFile()
{
    const QScopedValueRollback showing(m_showing, true);
    // A file shorter than the page's 13 lines changes only what it holds.
    const int lines = m_fileLines < 0 ? 13 : std::min(m_fileLines, 13);
    m_fileLines = -1;
    const auto& fd = shared().FileData;
    const QString bad = fileRefusal(lines);
    if (!bad.isEmpty()) {
        msgBox(bad, MsgIcon::Exclamation);
        return;
    }
    for (int i = 1; i <= 9 && i <= lines; ++i)
        m_c.TotIN[i]->setText(fd[i]);
    for (int line = 10; line <= 12 && line <= lines; ++line) {
        const auto n = wholeNumber(fd[line]);
        if (!n)
            continue;
        const int w = static_cast<int>(*n);
        if (line == 10)
            SetEPRFLGOnForm(w);
        else if (line == 11)
            showBaudAddress(w);
        else
            SetMeasureTypeOnForm(w);
    }
    if (lines >= 13)
        m_c.FilterDIN->setText(fd[13]);
}

} // namespace kalvix
