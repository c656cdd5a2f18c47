#include "meralt.h"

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
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kalvix {

using namespace meralt;

namespace meralt {

QList<WordDecl> settingWords()
{
    const auto module = FieldDecl::Edit::Module;
    auto flag = [module](Flag f, const char* name, const char* caption, const char* title) {
        const int bit = qCountTrailingZeroBits(quint16(f));
        return flagField(bit, QLatin1String(name), QLatin1String(caption), bitTip(RegFlags, bit, QLatin1String(title)),
                         module);
    };
    WordDecl flags{RegFlags,
                   RegFlagsEE,
                   0,
                   {flag(FlagDelay, "CheckDelay", "Delay 12ms", "Latency Time"),
                    flag(FlagParity, "checkParity", "Parity ON/OFF", "Parity ON/OFF"),
                    optionsField(4, QStringLiteral("OptionEven"), QStringLiteral("Even"), QStringLiteral("OptionOdd"),
                                 QStringLiteral("Odd"), bitTip(RegFlags, 4, QStringLiteral("Parity Type")), 3, module),
                    flag(FlagSqrt, "CheckSquareRoot", "Square Root Extr.", "Route Square Extraction"),
                    flag(FlagBurnOut, "CheckBurnOUt", "Positive Burn Out", "Positive Burn Out"),
                    flag(FlagAuto, "CheckAuto", "Auto", "PID Auto Mode"),
                    flag(FlagInverted, "CheckInv", "Inv.Action", "PID Inverted Action"),
                    flag(FlagReload, "CheckReload", "Reload Register", "Reload Register On Comm Timeout"),
                    flag(Flag4to20, "Check_4_20", "Output 4..20mA", "Output 4..20mA"),
                    flag(FlagFourWire, "Check_4_wires", "4 wire PT100", "4 Wire Reading PT100/NI100"),
                    flag(FlagResetOnTx, "CheckResetonTx", "Reset on Tx", "Reset Comm Timer on Rx/Tx")}};
    WordDecl comm{RegCommWord, RegCommWordEE, 0,
                  addressBaudFields(RegCommWord, QStringLiteral("labAddressPID"), QStringLiteral("comboBaudPID"), 3)};
    WordDecl safeTime{RegSafeTime,
                      RegSafeTimeEE,
                      0,
                      {valueField(0, 16, QStringLiteral("labSafetimePID"),
                                  wordTip(RegSafeTime, QStringLiteral("Safe TIme")), kMeraltSafeTimeLimits)}};
    return {flags, comm, safeTime};
}

int valueRegister(int index)
{
    if (index >= 0 && index <= 5)
        return RegScale0 + index;
    if (index >= 6 && index <= 9)
        return RegSetPoint + index - 6;
    switch (index) {
    case 10:
        return RegOutputMax;
    case 11:
        return RegOutputMin;
    case 12:
        return RegManualReset;
    case 13:
        return RegOutputInitEE;
    default:
        return 0;
    }
}

bool writtenWhilePolling(int index) { return index >= 6 && index <= 12; }

int imageRegister(int index)
{
    for (int k = 1; k <= kImageSize; ++k)
        if (imageValueIndex(k) == index)
            return RegImage + k - 1;
    return 0;
}

EntryLimits valueLimits(int index, int typePosition, EntryLimits applied)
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
    case 5:
        return {-1000, 1000}; // zero
    case 7:
    case 9:
        return {0, 9999}; // gain, derivative time
    case 8:
        return {0, 6000}; // integral time
    default:
        return {0, 10000}; // set-point, output limits, manual reset, output at power-up
    }
}

int imageValueIndex(int k)
{
    if (k >= 2 && k <= 7)
        return k - 2;
    if (k >= 11 && k <= 14)
        return k - 5;
    switch (k) {
    case 15:
        return 12;
    case 16:
        return 10;
    case 17:
        return 11;
    case 18:
        return 13;
    default:
        return -1;
    }
}

} // namespace meralt

namespace {

// The tooltips' titles: each tooltip names the value's register first.
const char* const kValueTitles[kValues] = {"Measure Full Scale",
                                           "Measure Init Scale",
                                           "User Definible Full Scale",
                                           "User Definible Init Scale",
                                           "Module SPAN",
                                           "Module Zero",
                                           "PID Setpoint",
                                           "PID Gain",
                                           "PID Integral Time",
                                           "PID Derivate Time",
                                           "PID Max Output Value",
                                           "PID Min Output Value",
                                           "PID Manual Reset",
                                           "PID Output Init Value"};
const char* const kValueNames[kValues] = {"measure full scale",
                                          "measure start scale",
                                          "user full scale",
                                          "user start scale",
                                          "span",
                                          "zero",
                                          "set-point",
                                          "gain",
                                          "integral time",
                                          "derivative time",
                                          "maximum output",
                                          "minimum output",
                                          "manual reset",
                                          "output at power-up"};
// Status bits 8..15.
constexpr int kFirstStatusBit = 8;
const char* const kStatusTitles[8] = {"Data Programming Error", "Input Overflow",           "Input Underflow",
                                      "Burn Out Error",         "EEPROM Programming Error", "A/D Converter Failed",
                                      "Output Overflow",        "Output Underflow"};

// A fixed caption.
QLabel* text(const char* t) { return new QLabel(QString::fromLatin1(t)); }

QString firmwareNoticeText()
{
    return QStringLiteral("FW Version = 1, ") + QStringLiteral("Delay 12ms and Parity checkboxes")
           + QStringLiteral("  are disabled");
}

} // namespace

Meralt::Meralt(QWidget* parent) : ModelPage(meraltRow(), parent)
{
    declareSettings(settingWords());
    // The device read: every read is tested; a failed one leaves its own controls.
    QList<int> read{RegTypeFilter};
    for (int reg = RegScale0; reg < RegScale0 + 6; ++reg)
        read << reg;
    read << RegSafeTime;
    for (int reg = RegSetPoint; reg <= RegOutputMin; ++reg)
        read << reg;
    declareDeviceRead(DeviceReadDecl::eachShown(read << RegOutputInitEE << RegCommWordEE << RegFlags));
    buildPage();

    // Load: meters at 0, filter 0, the mV row, "9600"; address and safe time
    // "1" until the module or the user says otherwise.
    for (ARMetor* m : m_barg)
        m->setPercent(0);
    inputtypes::selectFilter(m_types, 0);
    inputtypes::selectType(m_types, 0);
    selectBaudCode(settings()->control<QComboBox>(QStringLiteral("comboBaudPID")), 1);
    settings()->control<QLabel>(QStringLiteral("labSafetimePID"))->setText(QStringLiteral("1"));
    // The words stand for what their controls show from the start.
    settings()->onShown = [this](int reg, quint16 word) {
        if (reg == RegFlags)
            m_output->setEnabled(!(word & FlagAuto)); // no manual output in auto mode
    };
    settings()->show(RegCommWord, settings()->wordFor(RegCommWord, ValueUse::Write).value_or(0));
    settings()->show(RegFlags, 0);
    // While the page fills its controls itself, a user's flag change is
    // turned down: the module's word is being read.
    settings()->editFilter = [this](const EditedField&, quint16 bits) -> std::optional<quint16> {
        if (ReadingDevice())
            return std::nullopt;
        return bits;
    };

    // A choice of the user's (mouse or keyboard) applies the row, also when
    // it is the entry already selected; the pick is his from now on, with
    // the scales the type's row sets.
    connect(m_types.types, &QComboBox::activated, this, [this] {
        std::array<QString, 4> before;
        for (int i = 0; i < 4; ++i)
            before[static_cast<size_t>(i)] = value(i)->text();
        comboInputTypePID_Click();
        personEdited(RegImage, 0xFF00);
        for (int i = 0; i < 4; ++i)
            if (value(i)->text() != before[static_cast<size_t>(i)])
                personEdited(imageRegister(i));
    });
    connect(m_types.filters, &QComboBox::activated, this, [this] { personEdited(RegImage, 0x00FF); });
    // Stop on an idle page applies the firmware rules again.
    connect(stopButton(), &QPushButton::pressed, this, [this] { m_stopWasPolling = isPolling(); });
    connect(stopButton(), &QPushButton::clicked, this, [this] {
        if (!m_stopWasPolling && m_fwVersion != 0)
            CheckFWVersion(m_fwVersion);
        m_stopWasPolling = false;
    });
}

// ---------------------------------------------------------------------------
// Controls

void Meralt::buildPage()
{
    makeControls();
    QGroupBox* input = inputframes::inputSettingsFrame(m_types, inputframes::ListRows::AboveScales);
    QGroupBox* user = inputframes::userSettingsFrame(m_types, QStringLiteral("User Reading"), m_inputTech, m_barg[0]);
    QGroupBox* calibration = inputframes::calibrationFrame(value(4), value(5));
    QGroupBox* reading = buildReading();
    QGroupBox* pid = buildPidSettings();
    QGroupBox* comm = buildCommSettings();

    auto* grid = new QGridLayout;
    grid->addWidget(input, 0, 0);
    grid->addWidget(user, 0, 1);
    grid->addWidget(calibration, 0, 2);
    grid->addWidget(reading, 1, 0);
    grid->addWidget(pid, 1, 1, 1, 2);
    grid->addWidget(comm, 2, 0, 1, 2);
    auto* layout = new QVBoxLayout(content());
    layout->addLayout(grid);
    layout->addStretch(1);
}

// The value labels, the input lists, the output, the two inputs, the
// meters and the status lamps, which the frames below place.
void Meralt::makeControls()
{
    // The value labels take entries on a click: they show the hand.
    auto valueLabel = [](const QString& name, const QString& tip) {
        ClickableLabel* l = inputframes::valueLabel(name, tip);
        l->setCursor(Qt::PointingHandCursor);
        return l;
    };

    for (int i = 0; i < kValues; ++i) {
        ClickableLabel* l = valueLabel(controlArrayName(QStringLiteral("ValuePID"), i),
                                       wordTip(valueRegister(i), QLatin1String(kValueTitles[i])));
        connect(l, &ClickableLabel::clicked, this, [this, i] { ValuePID_Click(i); });
        m_value[static_cast<size_t>(i)] = l;
    }
    SharedState& s = shared();
    inputframes::createControls(m_types, {"comboInputTypePID", "comboInputFilterPID", "UnitaMisuraPID"}, RegTypeFilter,
                                {value(0), value(1), value(2), value(3)}, &s.InputMinPID, &s.InputMaxPID,
                                &s.ClickOnInputPID);

    m_output = valueLabel(QStringLiteral("OutputPID"), wordTip(RegOutput, QStringLiteral("PID Output")));
    connect(m_output, &ClickableLabel::clicked, this, [this] { OutputPID_Click(); });
    m_inputTech = new QLabel(QStringLiteral("00000"));
    named(m_inputTech, QStringLiteral("InputTechPID"),
          wordTip(RegUserInput, QStringLiteral("User Defined Input Value")));
    m_inputScaled = new QLabel(QStringLiteral("00000"));
    named(m_inputScaled, QStringLiteral("InputScaledPID"),
          wordTip(RegMeasured, QStringLiteral("Measured Input Value")));
    for (int i = 0; i < 3; ++i) {
        auto* m = new ARMetor;
        named(m, QStringLiteral("BargPID%1").arg(i + 1));
        m_barg[static_cast<size_t>(i)] = m;
    }
    for (int k = 0; k < 8; ++k) {
        auto* lamp = new LabelLamp;
        named(lamp, controlArrayName(QStringLiteral("StatusPID"), k),
              bitTip(RegStatus, kFirstStatusBit + k, QLatin1String(kStatusTitles[k])));
        lamp->setMinimumSize(24, 16);
        m_status[static_cast<size_t>(k)] = lamp;
    }
}

// "Reading (0..10000)": the measured input, its meter and the status lamps.
QGroupBox* Meralt::buildReading()
{
    auto* reading = new QGroupBox(QStringLiteral("Reading (0..10000)"));
    auto* rg = new QVBoxLayout(reading);
    rg->addWidget(m_inputScaled);
    rg->addWidget(m_barg[1]);
    auto* lamps = new QHBoxLayout;
    lamps->addWidget(text("Status Flags"));
    for (LabelLamp* l : m_status)
        lamps->addWidget(l);
    lamps->addStretch(1);
    rg->addLayout(lamps);
    return reading;
}

// "PID Settings".
QGroupBox* Meralt::buildPidSettings()
{
    auto c = [this](const char* name) { return settings()->control(QLatin1String(name)); };
    auto* pid = new QGroupBox(QStringLiteral("PID Settings"));
    auto* pg = new QGridLayout(pid);
    const struct {
        const char* caption;
        int index;
    } pidRows[] = {{"Setpoint", 6},   {"Gain", 7},        {"Int. Time", 8},   {"Der. Time", 9},
                   {"Man Reset", 12}, {"Output Max", 10}, {"Output Min", 11}, {"Output Init", 13}};
    int row = 0;
    for (const auto& r : pidRows) {
        pg->addWidget(text(r.caption), row % 4, (row / 4) * 2);
        pg->addWidget(value(r.index), row % 4, (row / 4) * 2 + 1);
        ++row;
    }
    pg->addWidget(text("PID Output"), 4, 0);
    pg->addWidget(m_output, 4, 1);
    pg->addWidget(m_barg[2], 4, 2, 1, 2);
    pg->addWidget(c("CheckAuto"), 5, 0);
    pg->addWidget(c("CheckInv"), 5, 1);
    return pid;
}

// The module's settings: baud rate, address, safe time, parity and the flag boxes.
QGroupBox* Meralt::buildCommSettings()
{
    auto c = [this](const char* name) { return settings()->control(QLatin1String(name)); };
    SettingsGroup comm;
    comm.entriesBeside(0, 0,
                       {{text("Module Baud Rate"), c("comboBaudPID")},
                        {text("Module Address"), c("labAddressPID")},
                        {text("Safe time"), c("labSafetimePID")}});
    comm.column(3, 0, {c("checkParity")});
    comm.row(3, 1, {c("OptionEven"), c("OptionOdd")}, false);
    comm.pairs(4, {c("CheckDelay"), c("CheckSquareRoot"), c("CheckBurnOUt"), c("Check_4_wires"), c("Check_4_20"),
                   c("CheckReload"), c("CheckResetonTx")});
    return comm.frame();
}

void Meralt::enableLaterControls(bool on)
{
    settings()->control(QStringLiteral("CheckDelay"))->setEnabled(on);
    settings()->control(QStringLiteral("checkParity"))->setEnabled(on);
    if (!on) {
        settings()->control(QStringLiteral("OptionEven"))->setEnabled(false);
        settings()->control(QStringLiteral("OptionOdd"))->setEnabled(false);
    }
}

void Meralt::firmwareNotice() { setStatusText(1, firmwareNoticeText()); }

// ---------------------------------------------------------------------------
// Input-type table

void Meralt::comboInputTypePID_Click() { inputtypes::applyRow(m_types); }

EntryLimits Meralt::appliedLimits() const
{
    const SharedState& s = shared();
    return {bufferInt(s.InputMinPID), bufferInt(s.InputMaxPID)};
}

// ---------------------------------------------------------------------------
// Entries

void Meralt::ValuePID_Click(int index)
{
    if (index < 0 || index >= kValues)
        return;
    const bool live = writtenWhilePolling(index) && isPolling();
    if (live && isActing())
        return; // another request of the page waits for the module
    ClickableLabel* label = value(index);
    const QString before = label->text();
    const EntryLimits l = valueLimits(index, m_types.types->currentIndex(), appliedLimits());
    if (!EnterValue(label, l))
        return;
    writeEntered(label, writtenWhilePolling(index) ? valueRegister(index) : 0, before, l,
                 QLatin1String(kValueNames[index]));
    if (label->text() != before)
        personEdited(imageRegister(index));
}

void Meralt::OutputPID_Click()
{
    if (isPolling() && isActing())
        return;
    const QString before = m_output->text();
    if (!EnterValue(m_output, kOutputLimits))
        return;
    writeEntered(m_output, RegOutput, before, kOutputLimits, QStringLiteral("PID output"));
}

void Meralt::writeEntered(QLabel* label, int reg, const QString& before, EntryLimits limits, const QString& what)
{
    // The registers hold whole numbers: anything else is not taken.
    const auto n = wholeNumber(label->text());
    if (!n || *n < limits.min || *n > limits.max) {
        setStatusText(1, QStringLiteral("Not changed: ") + outsideLimits(what, label->text(), limits));
        label->setText(before);
        return;
    }
    label->setText(QString::number(*n));
    if (reg == 0 || !isPolling())
        return; // idle: the caption only, Write EEPROM sends it
    QPointer<QLabel> guard(label);
    // A write the module did not take ("unable to write" is in status field
    // 1) leaves the caption as it was.
    edits().writeWord(reg, static_cast<quint16>(*n), [guard, before](const RegResult& r) {
        if (!r.ok() && guard)
            guard->setText(before);
    });
}

// ---------------------------------------------------------------------------
// Displays

void Meralt::showTypeFilter(quint16 word)
{
    showOwnValue(RegImage, word);
    inputtypes::showWord(m_types, word, loadingSettingsFile() ? CodeFrom::SettingsFile : CodeFrom::Module);
}

void Meralt::showValue(int index, quint16 word)
{
    value(index)->setText(QString::number(static_cast<qint16>(word)));
    showOwnValue(imageRegister(index), word);
}

void Meralt::showFlagsFromModule(quint16 word)
{
    // The displays leave "Delay 12ms" as it is.
    settings()->showBits(RegFlags, word, static_cast<quint16>(~FlagDelay));
}

void Meralt::showStatus(quint16 status)
{
    for (int k = 0; k < 8; ++k)
        m_status[static_cast<size_t>(k)]->setOn(status & (1u << (8 + k)));
}

void Meralt::showMeters(int measured, int output)
{
    const int p = inputtypes::meterPercent(measured);
    m_barg[0]->setPercent(p);
    m_barg[1]->setPercent(p);
    m_barg[2]->setPercent(inputtypes::meterPercent(output));
}

bool Meralt::afterBlockRead(bool ok)
{
    m_lastBlockOk = ok;
    return ok;
}

void Meralt::showStartBlock(int index)
{
    // A block read that failed leaves the buffer as another page may have
    // left it: the page keeps what it showed.
    if (!m_lastBlockOk)
        return;
    if (index == 0)
        ManagePID1();
    else
        ManagePID2();
}

void Meralt::ManagePID1()
{
    // ReadBuffer(k) holds 40001 + k.
    showTypeFilter(readBufferWord(1));
    for (int k = 0; k < 6; ++k)
        showValue(k, readBufferWord(2 + k));
    settings()->show(RegSafeTime, readBufferWord(9));
    // Start's display shows the whole flag word, "Delay 12ms" too: Start is
    // then a read of every setting Write EEPROM sends, the only one for a
    // module the scan cannot find. The polling's displays leave it.
    settings()->show(RegFlags, readBufferWord(10));
    // The type, filter and scales are the module's (their EEPROM copies).
    noteModuleShown(pagerows::range(RegImage, RegImage + 6));

    // Address and baud rate as the module will take them at its next reset:
    // read at every display of this block while polling, with a failure
    // text of its own, so not the row's one read after a Start block
    // (PageRow::copyReadAfterBlock).
    if (!isPolling())
        return;
    actions().readBetweenBlocks(RegCommWordEE, [this](const RegResult& r) {
        if (r.ok()) {
            settings()->show(RegCommWord, r.value);
            noteModuleShown({RegCommWordEE});
        } else if (isPolling())
            setStatusText(
                1,
                QStringLiteral("Communication failed reading %1: address and baud rate not shown").arg(RegCommWordEE));
    });
}

void Meralt::ManagePID2()
{
    // ReadBuffer(k) holds 40010 + k.
    for (int k = 0; k < 4; ++k)
        showValue(6 + k, readBufferWord(2 + k));
    showValue(12, readBufferWord(6));
    showValue(10, readBufferWord(7));
    showValue(11, readBufferWord(8));
    m_output->setText(QString::number(readBufferSigned(9)));
    m_inputTech->setText(QString::number(readBufferSigned(10)));
    m_inputScaled->setText(QString::number(readBufferSigned(11)));
    // The set points, manual reset and output limits are the module's.
    noteModuleShown(pagerows::range(RegImage + 10, RegImage + 16));

    if (!isPolling())
        return;
    actions().readBetweenBlocks(RegOutputInitEE, [this](const RegResult& r) {
        if (r.ok()) {
            showValue(13, r.value);
            noteModuleShown({RegOutputInitEE});
        } else if (isPolling())
            setStatusText(
                1,
                QStringLiteral("Communication failed reading %1: output at power-up not shown").arg(RegOutputInitEE));
    });
}

void Meralt::ManageContinuePID()
{
    // Until a block read succeeds the buffer is not this page's.
    if (!m_lastBlockOk)
        return;
    showFlagsFromModule(readBufferWord(1));
    m_inputTech->setText(QString::number(readBufferSigned(10)));
    m_inputScaled->setText(QString::number(readBufferSigned(11)));
    m_output->setText(QString::number(readBufferSigned(9)));
    showMeters(readBufferSigned(11), readBufferSigned(9));
    showStatus(readBufferWord(12));
}

// ---------------------------------------------------------------------------
// Firmware and Stop

void Meralt::CheckFWVersion(int release)
{
    m_fwVersion = release;
    enableLaterControls(release >= kSettingsFromRelease);
    // The rebuilt list keeps the selected rate by code.
    fillBaudList(settings()->control<QComboBox>(QStringLiteral("comboBaudPID")), release >= kSevenRatesFromRelease);
    if (release < kSettingsFromRelease)
        firmwareNotice();
}

void Meralt::onStopped()
{
    if (m_fwVersion >= kSettingsFromRelease) {
        settings()->control(QStringLiteral("CheckDelay"))->setEnabled(true);
        auto* parity = settings()->control<QCheckBox>(QStringLiteral("checkParity"));
        parity->setEnabled(true);
        settings()->control(QStringLiteral("OptionEven"))->setEnabled(parity->isChecked());
        settings()->control(QStringLiteral("OptionOdd"))->setEnabled(parity->isChecked());
    } else {
        enableLaterControls(false);
        firmwareNotice();
    }
    if (m_fwVersion != 0)
        CheckFWVersion(m_fwVersion);
}

// ---------------------------------------------------------------------------
// Device read

void Meralt::showDeviceRead(const DeviceReadResult& read)
{
    const QMap<int, quint16> got = read.words();
    std::array<QString, 4> scales;
    for (int i = 0; i < 4; ++i)
        scales[static_cast<size_t>(i)] = value(i)->text();
    if (got.contains(RegTypeFilter))
        showTypeFilter(got[RegTypeFilter]);
    for (int i = 0; i < kValues; ++i) {
        const int reg = valueRegister(i);
        if (got.contains(reg))
            showValue(i, got[reg]);
        else if (i < 4)
            value(i)->setText(scales[static_cast<size_t>(i)]); // not the type's defaults
    }
    if (got.contains(RegSafeTime))
        settings()->show(RegSafeTime, got[RegSafeTime]);
    if (got.contains(RegCommWordEE))
        settings()->show(RegCommWord, got[RegCommWordEE]);
    if (got.contains(RegFlags))
        settings()->show(RegFlags, got[RegFlags]);
}

// ---------------------------------------------------------------------------
// The 18 values of Write EEPROM and the settings file

int Meralt::ReadFlags() const
{
    return static_cast<qint16>(settings()->wordFor(RegFlags, ValueUse::Write).value_or(settings()->shown(RegFlags)));
}

std::optional<int> Meralt::ownValue(int sentReg, quint16 bits, ValueUse use, QString* why)
{
    const int k = sentReg - RegImage + 1;
    if (k == 1)
        return inputtypes::selectedBits(m_types, bits, why);
    const int index = k >= 1 && k <= kImageSize ? imageValueIndex(k) : -1;
    if (index < 0)
        return ModelPage::ownValue(sentReg, bits, use, why);
    const QLabel* label = value(index);
    const EntryLimits l = valueLimits(index, m_types.types->currentIndex(), appliedLimits());
    return labelNumber(QLatin1String(kValueNames[index]), label->text(), l, kSignedWordLimits, use, why);
}

void Meralt::onEepromWritten()
{
    // Whatever the module sent meanwhile is not a reply to the polling.
    link().clearCommPort();
}

int Meralt::collectFileData(QString* why)
{
    std::array<QString, kImageSize + 1> texts;
    for (int k = 1; k <= kImageSize; ++k) {
        QString reason;
        const auto v = wordFor(RegImage + k - 1, ValueUse::File, &reason);
        if (!v) {
            if (why)
                *why = QStringLiteral("value %1 is not valid: ").arg(k) + reason;
            return -1;
        }
        // The flag word is written with bit 15 as the sign, the captions'
        // values signed as they show them.
        const bool isSigned = k == 10 || imageValueIndex(k) >= 0;
        texts[static_cast<size_t>(k)] = QString::number(isSigned ? static_cast<qint16>(*v) : int(*v));
    }
    auto& fd = shared().FileData;
    for (int k = 1; k <= kImageSize; ++k)
        fd[static_cast<size_t>(k)] = texts[static_cast<size_t>(k)];
    return kImageSize;
}

int Meralt::ReadFlagsFromForm() { return collectFileData(nullptr); }

QString Meralt::checkFileData(int count) const
{
    QString problem;
    const auto file = filevalues::read(shared().FileData, count, &problem);
    if (!file)
        return problem;
    // The captions are shown as they stand; Write EEPROM checks them against
    // the input type's limits.
    if (const QString why = settings()->check(RegCommWord, file->values[8]); !why.isEmpty())
        return file->problem(8, why);
    if (const QString why = settings()->check(RegSafeTime, file->values[9]); !why.isEmpty())
        return file->problem(9, why);
    if (const QString why = settings()->check(RegFlags, file->values[10]); !why.isEmpty())
        return file->problem(10, why);
    return {};
}

void Meralt::SetupFormFromFile()
{
    // LoadData has checked every value (checkFileData) before this runs.
    const auto& fd = shared().FileData;
    auto number = [&](int n) { return *settingsWord(fd[static_cast<size_t>(n)]); };
    // The captions as a device read shows them (signed).
    m_readingDevice = true;
    showTypeFilter(number(1));
    for (int k = 2; k <= 7; ++k)
        showValue(imageValueIndex(k), static_cast<quint16>(number(k)));
    settings()->show(RegSafeTime, number(9));
    settings()->show(RegFlags, number(10));
    settings()->show(RegCommWord, number(8));
    for (int k = 11; k <= kImageSize; ++k)
        showValue(imageValueIndex(k), static_cast<quint16>(number(k)));
    m_readingDevice = false;
}

} // namespace kalvix
