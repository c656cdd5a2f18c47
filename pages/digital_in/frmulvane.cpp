#include "frmulvane.h"

#include "armetor.h"
#include "digitalinputpages.h"
#include "lamp.h"
#include "navigation.h"
#include "registers.h"
#include "settingsfile.h"
#include "settingfields.h"
#include "state.h"
#include "ui.h"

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

// Selects `item` when the list holds it; false (nothing changed) otherwise.
bool selectItem(QComboBox* list, int item)
{
    if (item < 0 || item >= list->count())
        return false;
    list->setCurrentIndex(item);
    return true;
}

// The settings read (the device read after a scan, and Start's): the flag
// word 40020, whose failed read ends the settings reads (ReadOtherRegisters),
// the filter 40019 and the EEPROM copy 40085 of the baud/address word; then
// the measure-type word 40018 however those went (ReadMeasureType). Each
// word read is shown, those that were not are named in status field 1;
// nothing is said of another model, and the navigation is locked meanwhile.
DeviceReadDecl ulvaneSettingsRead()
{
    DeviceReadDecl read = DeviceReadDecl::eachShown({RegFlags, RegFilter, RegBaudAddrEE});
    read.stopsRead = {RegFlags};
    read.alsoRead = {RegMeasureType};
    read.locksNavigation = true;
    // Start has found the model: the same reads, without a check of their own.
    read.atStart = [](DeviceReadDecl& d) {
        d.checksModel = false;
        d.locksNavigation = false;
    };
    return read;
}

} // namespace

FrmUlvane::FrmUlvane(QWidget* parent) : ModelPage(ulvaneRow(), parent)
{
    declareSettings(settingWords());
    declareDeviceRead(ulvaneSettingsRead());
    m_c = buildUlvaneControls(content(), *settings());
    m_c.tbMisura[0]->setReadOnly(true);
    m_c.tbMisura[1]->setReadOnly(true);
    fillLists();

    // Load: the polled block is the model register until Start. A page
    // that the device scan loads leaves the block as it is.
    if (!shared().StartComm) {
        shared().ReadStartAddress = RegModel;
        shared().ReadCount = 1;
    }

    // Stop on a page that does not poll only unlocks the navigation (when
    // nobody else communicates).
    connect(stopButton(), &QPushButton::clicked, this, [this] {
        if (!isPolling() && !shared().StartComm)
            EnableNavigation();
    });

    for (int m = 0; m < 2; ++m) {
        connect(m_c.cbIngresso[m], &QComboBox::currentIndexChanged, this, [this, m] { cbIngresso_Click(m); });
        // The person's pick (mouse or keyboard): that measurement's byte is
        // built from its lists from now on.
        for (QComboBox* list : {m_c.cbIngresso[m], m_c.cbTipoMisura[m]})
            connect(list, &QComboBox::activated, this, [this, m] {
                restoreListTip(m_c.cbIngresso[m]);
                restoreListTip(m_c.cbTipoMisura[m]);
                personEdited(RegMeasureTypeEE, static_cast<quint16>(0xFF << (8 * m)));
            });
    }
}

FrmUlvane::~FrmUlvane() = default;

void FrmUlvane::fillLists()
{
    const QScopedValueRollback showing(m_showing, true);
    for (int m = 0; m < 2; ++m) {
        m_c.cbIngresso[m]->addItems(inputTexts());
        m_c.cbIngresso[m]->setCurrentIndex(0);
    }
    auto* baud = settings()->control<QComboBox>(QStringLiteral("BaudDIN"));
    fillBaudList(baud, false);
    baud->setCurrentIndex(0); // "4800" at load
    cbIngresso_Click(0);
    cbIngresso_Click(1);
}

// ---------------------------------------------------------------- polling

QVariant* FrmUlvane::blockTarget() { return m_commstep == 1 ? &shared().ReadBufferA[1] : &shared().ReadBufferB[1]; }

PolledBlock FrmUlvane::pollingBlock() const { return {m_commstep == 1 ? kBlockA : kBlockB, kBlockCount}; }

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

void FrmUlvane::SetEPRFLGOnForm(int word) { settings()->show(RegFlags, static_cast<quint16>(word & 0xFFFF)); }

void FrmUlvane::showMeasurements()
{
    const auto& b = shared().ReadBufferB;
    for (int m = 0; m < 2; ++m)
        m_c.tbMisura[m]->setText(QString::number(wordOf(b[6 + m]).value_or(0)));
}

void FrmUlvane::SetMeasureTypeOnForm(int word)
{
    const QScopedValueRollback showing(m_showing, true);
    // The record keeps the word as given: it goes back as it stands until
    // the person picks. A code the lists lack shows no entry, named in the
    // list's tooltip.
    showOwnValue(RegMeasureTypeEE, static_cast<quint16>(word & 0xFFFF));
    const CodeFrom from = loadingSettingsFile() ? CodeFrom::SettingsFile : CodeFrom::Module;
    const int bytes[2] = {word & 0xFF, WordHighByte(word)};
    for (int m = 0; m < 2; ++m) {
        QComboBox* inputs = m_c.cbIngresso[m];
        if (selectItem(inputs, decodeMeasureByte(bytes[m]).inputItem))
            restoreListTip(inputs);
        else
            showCodeWithoutEntry(inputs, bytes[m] & 15, from);
    }
    for (int m = 0; m < 2; ++m) {
        QComboBox* types = m_c.cbTipoMisura[m];
        if (selectItem(types, decodeMeasureByte(bytes[m]).typeItem))
            restoreListTip(types);
        else
            showCodeWithoutEntry(types, (bytes[m] >> 4) & 15, from);
    }
    showMeasurements();
}

void FrmUlvane::showDeviceWord(int reg, quint16 word)
{
    if (reg == RegMeasureType)
        SetMeasureTypeOnForm(static_cast<qint16>(word));
    else
        ModelPage::showDeviceWord(reg, word); // the declared settings
}

// Every Start past its refusals sets commstep to 1 (the first block read
// takes block A), whether or not the module turns out to be an Ulvane.
void FrmUlvane::onStartFailed() { m_commstep = 1; }

bool FrmUlvane::readStartSettings()
{
    m_commstep = 1;
    settingsRead(ReadMoment::Start);
    return true; // whatever could not be read keeps what the page showed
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

int FrmUlvane::ReadFlagsFromForm()
{
    // A flag word the controls cannot stand for (no counting mode selected)
    // keeps the word last shown.
    return settings()->wordFor(RegFlags, ValueUse::Write).value_or(settings()->shown(RegFlags));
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
    fillBaudList(settings()->control<QComboBox>(QStringLiteral("BaudDIN")), sevenRates);
    auto control = [this](const char* name) { return settings()->control(QLatin1String(name)); };
    QWidget* const later[] = {m_c.CheckDIN3, control("CheckDIN4"), control("CheckDIN5"), control("CheckDIN6")};
    for (QWidget* w : later)
        w->setEnabled(sevenRates);
    control("OptionDIN2")->setEnabled(sevenRates);
    if (!sevenRates)
        setStatusText(1, kOldFirmwareNotice);
}

// ---------------------------------------------------------- Write EEPROM

std::optional<int> FrmUlvane::ownValue(int sentReg, quint16 bits, ValueUse use, QString* why)
{
    if (sentReg != RegMeasureTypeEE)
        return ModelPage::ownValue(sentReg, bits, use, why);
    // The measurements whose byte is asked for, each from its two lists.
    int word = 0;
    for (int m = 0; m < 2; ++m) {
        if (!(bits & (0xFF << (8 * m))))
            continue;
        const int input = m_c.cbIngresso[m]->currentIndex();
        const int type = m_c.cbTipoMisura[m]->currentIndex();
        if (input < 0 || type < 0) {
            if (why)
                *why = QStringLiteral("measurement %1 has no input or measure type selected").arg(m + 1);
            return std::nullopt;
        }
        word |= measureByte(input, type) << (8 * m);
    }
    return word;
}

void FrmUlvane::setPauseSpeed(double speed) { m_pauseSpeed = speed > 0 ? speed : 1.0; }

void FrmUlvane::Pause(double nSecond)
{
    emit pauseStarted(nSecond);
    PageActions::Pause(nSecond / m_pauseSpeed);
}

void FrmUlvane::eepromPause(double seconds) { Pause(seconds); }

// ---------------------------------------------------------- settings file
//
// 13 lines: the counters of inputs 2 to 10 (TotIN(1)..TotIN(9)), the flag
// word, the baud/address word, the measure-type word (these three as signed
// 16-bit numbers) and the input filter.

namespace {

constexpr int kFileLines = 13;
constexpr int kFlagLine = 10, kCommLine = 11, kMeasureLine = 12, kFilterLine = 13;

} // namespace

int FrmUlvane::collectFileData(QString* why)
{
    const auto flags = settings()->wordFor(RegFlags, ValueUse::File, why);
    const auto comm = flags ? settings()->wordFor(RegBaudAddr, ValueUse::File, why) : std::nullopt;
    const auto filter = comm ? settings()->wordFor(RegFilter, ValueUse::File, why) : std::nullopt;
    const auto measure = filter ? wordFor(RegMeasureTypeEE, ValueUse::File, why) : std::nullopt;
    if (!measure)
        return -1;
    auto& fd = shared().FileData;
    for (int i = 1; i <= 9; ++i)
        fd[i] = m_c.TotIN[i]->text();
    fd[kFlagLine] = QString::number(static_cast<qint16>(*flags));
    fd[kCommLine] = QString::number(static_cast<qint16>(*comm));
    fd[kMeasureLine] = QString::number(static_cast<qint16>(*measure));
    fd[kFilterLine] = QString::number(*filter);
    return kFileLines;
}

int FrmUlvane::ReadAllDataFromForm() { return collectFileData(nullptr); }

QString FrmUlvane::fileRefusal() const
{
    const auto& fd = shared().FileData;
    auto line = [&](int n, const QString& why) { return fileValueProblem(n, fd[n], why); };
    // Counters: inputs 2 to 8 count to 65535, inputs 9 and 10 to 2^32 - 1.
    for (int n = 1; n <= 9; ++n) {
        const auto v = roundedNumber(fd[n]);
        const qint64 max = n >= 8 ? 4294967295LL : 65535;
        if (!v)
            return line(n, QStringLiteral("not a number"));
        if (!wholeNumber64(fd[n]))
            return line(n, QStringLiteral("not a whole number"));
        if (*v < 0 || *v > max)
            return line(n, QStringLiteral("a counter from 0 to %1 was expected").arg(max));
    }
    const struct {
        int line;
        int reg;
    } words[] = {{kFlagLine, RegFlags}, {kCommLine, RegBaudAddr}, {kMeasureLine, 0}, {kFilterLine, RegFilter}};
    for (const auto& w : words) {
        const auto v = roundedNumber(fd[w.line]);
        if (!v)
            return line(w.line, QStringLiteral("not a number"));
        if (!wholeNumber64(fd[w.line]))
            return line(w.line, QStringLiteral("not a whole number"));
        if (*v < -32768 || *v > 65535)
            return line(w.line, QStringLiteral("overflow, not a 16-bit number"));
        // Any measure-type word stands: the lists show no entry for a code
        // they lack, and the word goes back as the file gives it.
        const QString why = w.reg ? settings()->check(w.reg, *v) : QString();
        if (!why.isEmpty())
            return line(w.line, why);
    }
    return {};
}

QString FrmUlvane::checkFileData(int count) const
{
    (void)count; // the loader has read the 13 lines (and ignores any after them)
    return fileRefusal();
}

void FrmUlvane::SetupFormFromFile()
{
    // LoadData has checked every line (checkFileData) before this runs.
    const auto& fd = shared().FileData;
    for (int i = 1; i <= 9; ++i)
        m_c.TotIN[i]->setText(QString::number(*roundedNumber(fd[i])));
    settings()->show(RegFlags, static_cast<quint16>(*roundedNumber(fd[kFlagLine]) & 0xFFFF));
    settings()->show(RegBaudAddr, static_cast<quint16>(*roundedNumber(fd[kCommLine]) & 0xFFFF));
    SetMeasureTypeOnForm(static_cast<int>(*roundedNumber(fd[kMeasureLine])));
    settings()->show(RegFilter, static_cast<quint16>(*roundedNumber(fd[kFilterLine]) & 0xFFFF));
}

} // namespace kalvix
