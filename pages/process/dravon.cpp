#include "dravon.h"

#include "armetor.h"
#include "filevalues.h"
#include "inputframes.h"
#include "lamp.h"
#include "processpages.h"
#include "settingfields.h"
#include "settingsgroup.h"
#include "state.h"
#include "ui.h"
#include "valueentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalvix {

using namespace dravon;

namespace dravon {

QList<WordDecl> settingWords()
{
    auto flag = [](Flag f, const char* name, const char* caption, const char* title) {
        const int bit = qCountTrailingZeroBits(quint16(f));
        return flagField(bit, QLatin1String(name), QLatin1String(caption), bitTip(RegFlags, bit, QLatin1String(title)));
    };
    WordDecl flags{RegFlags,
                   RegFlagsEE,
                   0,
                   {flag(FlagSqrt, "CheckDAQ1", "Square Root Extr.", "Route Square Extraction"),
                    flag(FlagBurnOut, "CheckDAQ2", "Positive Burn Out", "Positive Burn Out"),
                    flag(FlagFourWire, "CheckDAQ3", "4 wire PT100", "4 Wire Reading PT100/NI100"),
                    flag(FlagParity, "CheckDAQ4", "Parity ON/OFF", "Parity ON/OFF"),
                    optionsField(4, QStringLiteral("OptionDAQ1"), QStringLiteral("Even"), QStringLiteral("OptionDAQ2"),
                                 QStringLiteral("Odd"), bitTip(RegFlags, 4, QStringLiteral("Parity Type")), 3),
                    flag(FlagDelay, "CheckDAQ5", "Delay 12ms", "Latency Time")}};
    WordDecl comm{RegCommWord, RegCommWordEE, 0,
                  addressBaudFields(RegCommWord, QStringLiteral("AddressDAQ"), QStringLiteral("BaudDAQ"), 3)};
    return {flags, comm};
}

EntryLimits scaleLimits(int index, int typePosition, EntryLimits applied)
{
    switch (index) {
    case 0:
        return inputtypes::measureFullLimits(typePosition, applied);
    case 1:
        return inputtypes::measureStartLimits(typePosition, applied);
    case 2:
    case 3:
        return inputtypes::kUserScaleLimits;
    case 4:
        return {9000, 11000}; // span
    default:
        return {-1000, 1000}; // zero
    }
}

} // namespace dravon

namespace {

// The titles of the scale words (from RegScale0 on) and of the status
// bits (from bit 8 of RegStatus on).
const char* const kScaleTitles[kScales] = {
    "Measure Full Scale",        "Measure Init Scale", "User Definible Full Scale",
    "User Definible Init Scale", "Module SPAN",        "Module Zero"};
const char* const kStatusTitles[6] = {"Data Programming Error", "Input Overflow",           "Input Underflow",
                                      "Burn Out Error",         "EEPROM Programming Error", "A/D Converter Failed"};
constexpr int kFirstStatusBit = 8;
const char* const kValueNames[9] = {"input type and filter",
                                    "measure full scale",
                                    "measure start scale",
                                    "user full scale",
                                    "user start scale",
                                    "span",
                                    "zero",
                                    "flag word",
                                    "baud rate and address"};

} // namespace

Dravon::Dravon(QWidget* parent) : ModelPage(dravonRow(), parent)
{
    declareSettings(settingWords());
    QList<int> deviceRead{RegTypeFilter};
    for (int k = 0; k < kScales; ++k)
        deviceRead << RegScale0 + k;
    deviceRead << RegFlags << RegUserInput << RegMeasured << RegStatus << RegCommWordEE;
    declareDeviceRead(DeviceReadDecl::allOrNothing(deviceRead));
    buildPage();

    // Load: filter 0 and the mV row; then the page's own mV limits, scales
    // and units; "9600"; the parity options off until the flag word says.
    SharedState& s = shared();
    inputtypes::selectFilter(m_types, 0);
    inputtypes::selectType(m_types, 0);
    s.InputMinDAQ = 50;
    s.InputMaxDAQ = 10000;
    if (s.ClickOnInputDAQ) {
        m_value[0]->setText(QStringLiteral("10000"));
        m_value[1]->setText(QStringLiteral("0"));
    }
    for (QLabel* u : m_types.units)
        u->setText(QStringLiteral("mV"));
    selectBaudCode(settings()->control<QComboBox>(QStringLiteral("BaudDAQ")), 1);
    // The words stand for what their controls show from the start: an edit
    // of one field shows the others from them.
    settings()->show(RegCommWord, settings()->wordFor(RegCommWord, ValueUse::Write).value_or(0));
    settings()->show(RegFlags, 0);
    settings()->control(QStringLiteral("OptionDAQ1"))->setEnabled(false);
    settings()->control(QStringLiteral("OptionDAQ2"))->setEnabled(false);
    // An idle edit of a box or a parity option changes the working flag
    // word; while the page polls the edit goes to the module, whose word the
    // next block brings.
    settings()->onEdited = [this](const EditedField& field, quint16 bits, bool applied) {
        if (!applied || isPolling() || field.reg != RegFlags)
            return;
        m_workingFlags = static_cast<quint16>((m_workingFlags & ~field.mask()) | (bits & field.mask()));
    };

    // A choice of the user's (mouse or keyboard) applies the row, also when
    // it is the entry already selected; the pick is his from now on, with
    // the scales the type's row sets.
    connect(m_types.types, &QComboBox::activated, this, [this] {
        std::array<QString, kScales> before;
        for (int k = 0; k < kScales; ++k)
            before[static_cast<size_t>(k)] = m_value[static_cast<size_t>(k)]->text();
        InputTypeDAQ_Click();
        personEdited(RegTypeFilterEE, 0xFF00);
        for (int k = 0; k < kScales; ++k)
            if (m_value[static_cast<size_t>(k)]->text() != before[static_cast<size_t>(k)])
                personEdited(RegTypeFilterEE + 1 + k);
    });
    connect(m_types.filters, &QComboBox::activated, this, [this] { personEdited(RegTypeFilterEE, 0x00FF); });
    // Stop, also on an idle page, makes the delay and parity boxes usable.
    connect(stopButton(), &QPushButton::clicked, this, [this] {
        settings()->control(QStringLiteral("CheckDAQ4"))->setEnabled(true);
        settings()->control(QStringLiteral("CheckDAQ5"))->setEnabled(true);
    });
}

// ---------------------------------------------------------------------------
// Controls

void Dravon::buildPage()
{
    auto c = [this](const char* name) { return settings()->control(QLatin1String(name)); };
    auto text = [](const char* t) { return new QLabel(QString::fromLatin1(t)); };

    for (int i = 0; i < kScales; ++i) {
        ClickableLabel* l = inputframes::valueLabel(controlArrayName(QStringLiteral("ValueDAQ"), i),
                                                    wordTip(RegScale0 + i, QLatin1String(kScaleTitles[i])));
        connect(l, &ClickableLabel::clicked, this, [this, i] { ValueDAQ_Click(i); });
        m_value[static_cast<size_t>(i)] = l;
    }
    SharedState& s = shared();
    inputframes::createControls(m_types, {"InputTypeDAQ", "InputFilterDAQ", "UnitaMisuraDAQ"}, RegTypeFilter,
                                {m_value[0], m_value[1], m_value[2], m_value[3]}, &s.InputMinDAQ, &s.InputMaxDAQ,
                                &s.ClickOnInputDAQ);

    m_inputTech = new QLabel(QStringLiteral("00000"));
    named(m_inputTech, QStringLiteral("InputTechDAQ"),
          wordTip(RegUserInput, QStringLiteral("User Defined Input Value")));
    m_inputScaled = new QLabel(QStringLiteral("00000"));
    named(m_inputScaled, QStringLiteral("InputScaledDAQ"),
          wordTip(RegMeasured, QStringLiteral("Measured Input Value")));
    m_barg1 = new ARMetor;
    named(m_barg1, QStringLiteral("BargDAQ1"));
    m_barg2 = new ARMetor;
    named(m_barg2, QStringLiteral("BargDAQ2"));
    m_barg1->setPercent(0);
    m_barg2->setPercent(0);
    for (int k = 0; k < 6; ++k) {
        auto* lamp = new LabelLamp;
        named(lamp, controlArrayName(QStringLiteral("StatusDAQ"), k),
              bitTip(RegStatus, kFirstStatusBit + k, QLatin1String(kStatusTitles[k])));
        lamp->setMinimumSize(24, 16);
        m_status[static_cast<size_t>(k)] = lamp;
    }
    // "User Settings": user scales, user input, meter.
    QGroupBox* user = inputframes::userSettingsFrame(m_types, QStringLiteral("User Output"), m_inputTech, m_barg1);

    auto* output = new QGroupBox(QStringLiteral("Output (0..10000)"));
    auto* og = new QVBoxLayout(output);
    og->addWidget(m_inputScaled);
    og->addWidget(m_barg2);

    QGroupBox* input = inputframes::inputSettingsFrame(m_types, inputframes::ListRows::BelowScales);

    SettingsGroup comm;
    comm.entriesBeside(0, 0, {{text("Module Baud Rate"), c("BaudDAQ")}, {text("Module Address"), c("AddressDAQ")}});
    comm.column(2, 0, {c("CheckDAQ1"), c("CheckDAQ2"), c("CheckDAQ3")});
    comm.column(2, 1, {c("CheckDAQ5"), c("CheckDAQ4")});
    comm.row(4, 1, {c("OptionDAQ1"), c("OptionDAQ2")}, false);

    QGroupBox* calibration = inputframes::calibrationFrame(m_value[4], m_value[5]);

    auto* status = new QHBoxLayout;
    status->addWidget(text("Status Flags"));
    for (LabelLamp* l : m_status)
        status->addWidget(l);
    status->addStretch(1);

    auto* grid = new QGridLayout;
    grid->addWidget(input, 0, 0);
    grid->addWidget(user, 0, 1);
    grid->addWidget(comm.frame(), 1, 0);
    grid->addWidget(output, 1, 1);
    grid->addWidget(calibration, 2, 0);
    auto* layout = new QVBoxLayout(content());
    layout->addLayout(grid);
    layout->addLayout(status);
    layout->addStretch(1);
}

void Dravon::enableLaterControls(bool on)
{
    for (const char* name : {"CheckDAQ5", "CheckDAQ4", "OptionDAQ1", "OptionDAQ2"})
        settings()->control(QLatin1String(name))->setEnabled(on);
}

// ---------------------------------------------------------------------------
// Input-type table

void Dravon::InputTypeDAQ_Change() { inputtypes::applyRow(m_types); }

void Dravon::InputTypeDAQ_Click()
{
    shared().ClickOnInputDAQ = true;
    InputTypeDAQ_Change();
}

EntryLimits Dravon::appliedLimits() const
{
    const SharedState& s = shared();
    return {bufferInt(s.InputMinDAQ), bufferInt(s.InputMaxDAQ)};
}

// ---------------------------------------------------------------------------
// Entries

void Dravon::ValueDAQ_Click(int index)
{
    const EntryLimits l = scaleLimits(index, m_types.types->currentIndex(), appliedLimits());
    if (EnterValue(m_value[static_cast<size_t>(index)], l))
        personEdited(RegTypeFilterEE + 1 + index);
}

// ---------------------------------------------------------------------------
// Displays

void Dravon::showStatus(quint16 status)
{
    for (int k = 0; k < 6; ++k)
        m_status[static_cast<size_t>(k)]->setOn(status & (1u << (8 + k)));
}

void Dravon::showInputs(int userInput, int measured)
{
    m_inputTech->setText(QString::number(userInput));
    m_inputScaled->setText(QString::number(measured));
}

void Dravon::showFlagsFromModule(quint16 word)
{
    // The displays leave "Delay 12ms" as it is: it keeps its bit of the
    // working word.
    settings()->showBits(RegFlags, word, static_cast<quint16>(~FlagDelay));
}

void Dravon::showTypeFilter(quint16 word)
{
    showOwnValue(RegTypeFilterEE, word);
    inputtypes::showWord(m_types, word, loadingSettingsFile() ? CodeFrom::SettingsFile : CodeFrom::Module);
}

void Dravon::showScale(int k, quint16 word)
{
    m_value[static_cast<size_t>(k)]->setText(QString::number(static_cast<qint16>(word)));
    showOwnValue(RegTypeFilterEE + 1 + k, word);
}

bool Dravon::afterBlockRead(bool ok)
{
    m_lastBlockOk = ok;
    return ok;
}

void Dravon::showStartBlock(int index)
{
    (void)index;
    // A first block read that failed leaves the buffer as another page may
    // have left it: the page keeps what it showed.
    if (m_lastBlockOk)
        ManageDAQ();
}

void Dravon::ManageDAQ()
{
    showTypeFilter(readBufferWord(1));
    for (int k = 0; k < kScales; ++k)
        showScale(k, readBufferWord(2 + k));
    // The type, filter and scales are the module's (their EEPROM copies).
    QList<int> shownCopies;
    for (int k = 0; k <= kScales; ++k)
        shownCopies << RegTypeFilterEE + k;
    noteModuleShown(shownCopies);
    m_workingFlags = readBufferWord(9);
    // Start's display shows the whole flag word, "Delay 12ms" too: Start is
    // then a read of every setting Write EEPROM sends, the only one for a
    // module the scan cannot find. The polling's displays leave it.
    settings()->show(RegFlags, readBufferWord(9));
    showInputs(readBufferSigned(10), readBufferSigned(11));
    showStatus(readBufferWord(12));
    // Address and baud rate follow from their EEPROM copy (the row's read
    // after the block).
}

void Dravon::ManageContinueDAQ()
{
    // Until a block read succeeds the buffer is not this page's.
    if (!m_lastBlockOk)
        return;
    const int measured = readBufferSigned(11);
    showInputs(readBufferSigned(10), measured);
    const double p = measured * 100.0 / 10000.0;
    if (p != m_barg2->percent()) {
        const int percent = inputtypes::meterPercent(measured);
        m_barg1->setPercent(percent);
        m_barg2->setPercent(percent);
    }
    showStatus(readBufferWord(12));
    m_workingFlags = readBufferWord(9);
    showFlagsFromModule(readBufferWord(9));
}

// ---------------------------------------------------------------------------
// Firmware

void Dravon::applyReleaseRules(int release) { enableLaterControls(release >= kSettingsFromRelease); }

void Dravon::CheckFWVersion(int release)
{
    enableLaterControls(release >= kSettingsFromRelease);
    // The rebuilt list keeps the selected rate by code; a rate the device
    // read found that only the new list holds is selected now.
    auto* baud = settings()->control<QComboBox>(QStringLiteral("BaudDAQ"));
    fillBaudList(baud, release >= kSevenRatesFromRelease);
    if (m_readBaudCode)
        selectBaudCode(baud, *m_readBaudCode);
    m_readBaudCode.reset();
    actions().setFirmwareChecked(true);
}

// ---------------------------------------------------------------------------
// Device read

void Dravon::showDeviceRead(const DeviceReadResult& read)
{
    const QMap<int, quint16> words = read.words();
    auto v = [&](int reg) { return static_cast<qint16>(words.value(reg)); };
    showTypeFilter(words.value(RegTypeFilter));
    for (int k = 0; k < kScales; ++k)
        showScale(k, words.value(RegScale0 + k));
    settings()->show(RegFlags, words.value(RegFlags));
    m_workingFlags = words.value(RegFlags);
    showInputs(v(RegUserInput), v(RegMeasured));
    showStatus(words.value(RegStatus));
    const quint16 comm = words.value(RegCommWordEE);
    settings()->show(RegCommWord, comm);
    m_readBaudCode = (comm >> 8) & 7;
}

// ---------------------------------------------------------------------------
// Values for Write EEPROM and the settings file

int Dravon::ReadEPRFLGFromForm() const
{
    return settings()->wordFor(RegFlags, ValueUse::Write).value_or(settings()->shown(RegFlags));
}

std::optional<int> Dravon::ownValue(int sentReg, quint16 bits, ValueUse use, QString* why)
{
    const int k = sentReg - RegTypeFilterEE;
    if (k == 0)
        return inputtypes::selectedBits(m_types, bits, why);
    if (k < 1 || k > kScales)
        return ModelPage::ownValue(sentReg, bits, use, why);
    const QLabel* label = m_value[static_cast<size_t>(k - 1)];
    const EntryLimits l = scaleLimits(k - 1, m_types.types->currentIndex(), appliedLimits());
    return labelNumber(QLatin1String(kValueNames[k]), label->text(), l, kSignedWordLimits, use, why);
}

// ---------------------------------------------------------------------------
// Settings file: nine values in Write EEPROM order (the 40002 word, the six
// scales, the working flag word, the baud/address word).

int Dravon::collectFileData(QString* why)
{
    auto& fd = shared().FileData;
    for (int k = 0; k < 9; ++k) {
        QString reason;
        // The file's flag word is the working word, signed as the polled
        // block holds it; the scales signed; the other words as they stand.
        std::optional<int> v;
        if (k == 7)
            v = static_cast<qint16>(m_workingFlags);
        else if (const auto w = wordFor(row().eepromRegisters[k], ValueUse::File, &reason))
            v = k >= 1 && k <= kScales ? static_cast<qint16>(*w) : int(*w);
        if (!v) {
            if (why)
                *why = QStringLiteral("the value for %1 is not valid: ").arg(row().eepromRegisters[k]) + reason;
            return -1;
        }
        fd[static_cast<size_t>(k + 1)] = QString::number(*v);
    }
    return 9;
}

QString Dravon::checkFileData(int count) const
{
    QString problem;
    const auto file = filevalues::read(shared().FileData, count, &problem);
    if (!file)
        return problem;
    // The scales are shown as they stand; Write EEPROM checks them against
    // the input type's limits. The flag word is the working word: any 16-bit
    // word, the bits no box shows among them.
    if (const QString why = settings()->check(RegCommWord, file->values[9]); !why.isEmpty())
        return file->problem(9, why);
    return {};
}

void Dravon::SetupFormFromFile()
{
    // LoadData has checked every value (checkFileData) before this runs.
    const auto& fd = shared().FileData;
    auto value = [&](int n) { return *settingsWord(fd[static_cast<size_t>(n)]); };
    showTypeFilter(static_cast<quint16>(value(1)));
    // The scales as a device read shows them: signed.
    for (int k = 0; k < kScales; ++k)
        showScale(k, static_cast<quint16>(value(k + 2)));
    settings()->show(RegFlags, value(8));
    m_workingFlags = value(8);
    settings()->show(RegCommWord, value(9));
}

} // namespace kalvix
