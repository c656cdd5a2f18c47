#include "frmbrisko.h"

#include "dlgsetnewvalue.h"
#include "leavecheck.h"
#include "processpages.h"
#include "settingfields.h"
#include "settingsgroup.h"
#include "settingsfile.h"
#include "state.h"
#include "ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace kalvix {

using namespace brisko;

namespace {

constexpr int kFileLines = 6;
constexpr EntryLimits kBriskoAddressLimits{1, 15}; // a 4-bit address field

QString el(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }

// The word a default box's text stands for: its nearest whole number as a
// 16-bit word (a negative one as its two's complement, as a settings file
// may write it); nothing for a text that is no number or no 16-bit word.
std::optional<quint16> defaultWord(const QString& text)
{
    const OutputText v = checkOutputText(text);
    if (!v.numeric || v.nearest < -32768 || v.nearest > 65535)
        return std::nullopt;
    return static_cast<quint16>(v.nearest & 0xFFFF);
}

FieldDecl titled(FieldDecl f, const char* title)
{
    f.title = QLatin1String(title);
    return f;
}

// The three setting words: their controls, limits and file lines. Every
// change stays on the page until Write EEPROM.
QList<WordDecl> settingWords()
{
    const auto local = FieldDecl::Edit::Local;
    // The tooltips name the EEPROM copies the page reads and writes.
    auto flag = [local](int bit, const char* name, const char* caption, const QString& tip) {
        return flagField(bit, QLatin1String(name), QLatin1String(caption), tip, local);
    };
    auto flagTip = [](const char* shape) { return registerTip(QLatin1String(shape), {RegFlagsEE}); };
    auto scale = [](int bit, int output, const char* zero, const char* four) {
        return codeListField(bit, 1, el("cbStartScale", output),
                             bitTip(RegFlagsEE, bit, QStringLiteral("OUTCH%1 start scale selector").arg(output + 1)),
                             {{0, QLatin1String(zero)}, {1, QLatin1String(four)}});
    };
    WordDecl flags{RegFlags,
                   RegFlagsEE,
                   1,
                   {flag(2, "CheckDelay12ms", "Answr Delay 12ms",
                         flagTip("%1.2  - Communication delay answer 12 ms minimum.    ")),
                    flag(3, "checkParity", "Parity ", flagTip("%1.3 -  Parity ")),
                    optionsField(4, QStringLiteral("OptionEven"), QStringLiteral("Even"), QStringLiteral("OptionOdd"),
                                 QStringLiteral("Odd"), bitTip(RegFlagsEE, 4, QStringLiteral("Parity type")), 3, local),
                    flag(6, "CheckResetTimer", "Reset on Write",
                         bitTip(RegFlagsEE, 6, QStringLiteral("Reset safe timer on write message."))),
                    flag(7, "CheckDefaultOutputs", "Set Default Outputs",
                         bitTip(RegFlagsEE, 7, QStringLiteral("Set default outputs on safe time elapsed."))),
                    scale(8, 0, "set start scale to 0mA (0V)", "set start scale to 4mA (1 or 2V)"),
                    scale(9, 1, "set start scale to 0mA", "set start scale to 4mA"),
                    scale(10, 2, "set start scale to 0mA", "set start scale to 4mA"),
                    codeListField(11, 1, el("cbFullScale", 0),
                                  bitTip(RegFlagsEE, 11, QStringLiteral("OUTCH1 full scale selector")),
                                  {{0, QStringLiteral("set full scale to 10mA (5V)")},
                                   {1, QStringLiteral("set full scale to 20mA (10V)")}})}};
    WordDecl comm{
        RegCommWord,
        RegCommWordEE,
        5,
        {titled(valueField(0, 4, QStringLiteral("labAddress"),
                           registerTip(QStringLiteral("ADDRESS - %1 "), {RegCommWordEE}), kBriskoAddressLimits),
                "module address"),
         titled(baudListField(8, 3, QStringLiteral("cbBaud"),
                              registerTip(QStringLiteral("%1- Baud rate "), {RegCommWordEE})),
                "baud rate")}};
    WordDecl safeTime{
        RegSafeTime,
        RegSafeTimeEE,
        6,
        {titled(valueField(0, 16, QStringLiteral("labTimeout"),
                           registerTip(QStringLiteral("Safe time - %1"), {RegSafeTimeEE}), kBriskoTimeoutLimits),
                "safe time")}};
    return {flags, comm, safeTime};
}

// The device read: the release, the status, the EEPROM copies of the flag
// word, safe time and baud/address word, the three defaults and, unless
// Start reads it, the three outputs; nothing is shown unless every one was
// read. It runs with the page's idle retries, inside Start as well
// (briskoRow), Start is off meanwhile, and another model (or none) is named
// in status field 2.
DeviceReadDecl briskoSettingsRead()
{
    QList<int> regs{RegRelease, RegStatus, RegFlagsEE, RegSafeTimeEE, RegCommWordEE};
    QList<int> outputs;
    for (int i = 0; i < kOutputs; ++i) {
        regs << RegDefault1EE + i;
        outputs << RegOutput1 + i;
    }
    DeviceReadDecl read = DeviceReadDecl::allOrNothing(regs + outputs);
    // Inside Start the outputs are left to the polling.
    read.atStart = [outputs](DeviceReadDecl& d) {
        for (int reg : outputs)
            d.registers.removeAll(reg);
    };
    read.startOff = true;
    read.notThisModule = QStringLiteral("This module is not a Brisko");
    return read;
}

} // namespace

FrmBrisko::FrmBrisko(QWidget* parent) : ModelPage(briskoRow(), parent)
{
    declareSettings(settingWords());
    declareDeviceRead(briskoSettingsRead());
    buildPage();

    // The parity type follows the parity box, and stays off while the
    // settings are.
    settings()->onShown = [this](int reg, quint16) {
        if (reg == RegFlags)
            syncOptions();
    };

    // Load: seven rates with 9600 selected, entry 0 on the scale lists, the
    // safe time as designed ("0", which Write EEPROM refuses until the
    // module's value or the user's is there).
    fillBaudList(settings()->control<QComboBox>(QStringLiteral("cbBaud")), true);
    settings()->show(RegCommWord, 0x0101); // 9600 baud, address 1
    settings()->show(RegSafeTime, 0);
    syncOptions();
}

// ---------------------------------------------------------------------------
// Controls

void FrmBrisko::buildPage()
{
    if (resetButton())
        resetButton()->setToolTip(QStringLiteral("Module Reset"));
    if (writeEepromButton()) {
        writeEepromButton()->setText(QStringLiteral("&Write to EEPROM"));
        writeEepromButton()->setToolTip(QStringLiteral("Write settings to eeprom"));
    }
    SettingsBinder& s = *settings();
    auto caption = [](const char* text) { return new QLabel(QLatin1String(text)); };

    // One frame per output: live value, default, start scale (and full scale).
    auto* outputs = new QHBoxLayout;
    const char* const titles[] = {"Output 1", "Output 2", "Outputl 3"};
    for (int i = 0; i < 3; ++i) {
        m_frame[i] = new QGroupBox(QLatin1String(titles[i]));
        m_frame[i]->setObjectName(el("Frame42", i));
        auto* g = new QGridLayout(m_frame[i]);

        m_txtValRam[i] = new QLineEdit(QStringLiteral("0"));
        m_txtValRam[i]->setObjectName(el("txtValRam", i));
        m_txtValRam[i]->setReadOnly(true);
        m_txtValRam[i]->setAlignment(Qt::AlignRight);
        m_txtValRam[i]->setCursor(Qt::PointingHandCursor);
        m_txtValRam[i]->setStyleSheet(QStringLiteral("background-color: black; color: red; font-weight: bold;"));
        m_txtValRam[i]->installEventFilter(this);

        m_txtVal[i] = new QLineEdit(QStringLiteral("0"));
        m_txtVal[i]->setObjectName(el("txtVal", i));
        m_txtVal[i]->setToolTip(QStringLiteral("%1 - OUTCH%2 default value").arg(RegDefault1EE + i).arg(i + 1));
        m_txtVal[i]->setAlignment(Qt::AlignRight);
        m_txtVal[i]->installEventFilter(this);
        checkOnLeave(m_txtVal[i], [this, i] { txtVal_Check(i); });
        // The person's typing: the default goes from the box from now on.
        connect(m_txtVal[i], &QLineEdit::textEdited, this, [this, i] { personEdited(RegDefault1EE + i); });

        g->addWidget(caption("Output"), 0, 0);
        g->addWidget(m_txtValRam[i], 0, 1);
        g->addWidget(caption("Default"), 1, 0);
        g->addWidget(m_txtVal[i], 1, 1);
        g->addWidget(caption("Start Scale"), 2, 0);
        g->addWidget(s.control(el("cbStartScale", i)), 2, 1);
        if (i == 0) {
            g->addWidget(caption("Full Scale"), 3, 0);
            g->addWidget(s.control(el("cbFullScale", 0)), 3, 1);
        }
        g->setRowStretch(4, 1);
        outputs->addWidget(m_frame[i]);
    }

    // "Settings": flags, parity, errors, baud rate, address and safe time.
    SettingsGroup group(QStringLiteral("FrameSettings"));
    group.column(0, 0, {s.control(QStringLiteral("CheckDelay12ms")), s.control(QStringLiteral("checkParity"))});
    group.row(1, 1, {s.control(QStringLiteral("OptionEven")), s.control(QStringLiteral("OptionOdd"))}, false);
    group.column(2, 0,
                 {s.control(QStringLiteral("CheckResetTimer")), s.control(QStringLiteral("CheckDefaultOutputs"))});
    const char* const errors[] = {"Data Prog. Error", "EEPROM Prog. Error"};
    for (int k = 0; k < 2; ++k) {
        m_checkError[k] = new QCheckBox(QLatin1String(errors[k]));
        m_checkError[k]->setObjectName(el("CheckError", k));
        m_checkError[k]->setChecked(true);
        m_checkError[k]->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_checkError[k]->setFocusPolicy(Qt::NoFocus);
        m_checkError[k]->setStyleSheet(QStringLiteral("color: red;"));
        m_checkError[k]->setVisible(false);
        group.grid()->addWidget(m_checkError[k], 2 + k, 1);
    }
    group.entriesBeside(0, 2,
                        {{caption("Module Baud Rate"), s.control(QStringLiteral("cbBaud"))},
                         {caption("Module Address"), s.control(QStringLiteral("labAddress"))},
                         {caption("Safe time"), s.control(QStringLiteral("labTimeout"))}});

    auto* layout = new QVBoxLayout(content());
    layout->addLayout(outputs);
    layout->addWidget(group.frame());
    layout->addStretch(1);
}

void FrmBrisko::syncOptions()
{
    const bool on = m_controlsOn && settings()->control<QCheckBox>(QStringLiteral("checkParity"))->isChecked();
    settings()->control(QStringLiteral("OptionEven"))->setEnabled(on);
    settings()->control(QStringLiteral("OptionOdd"))->setEnabled(on);
}

void FrmBrisko::EnableControls(bool on)
{
    m_controlsOn = on;
    for (const char* name : {"CheckDefaultOutputs", "CheckDelay12ms", "checkParity", "CheckResetTimer", "cbBaud",
                             "labAddress", "labTimeout"})
        settings()->control(QLatin1String(name))->setEnabled(on);
    settings()->control(el("cbFullScale", 0))->setEnabled(on);
    for (int i = 0; i < 3; ++i) {
        settings()->control(el("cbStartScale", i))->setEnabled(on);
        m_txtVal[i]->setEnabled(on);
    }
    if (resetButton())
        resetButton()->setEnabled(on);
    if (writeEepromButton())
        writeEepromButton()->setEnabled(on);
    // The parity type only with parity on; never while the settings are off
    // (the display would otherwise offer it while polling).
    syncOptions();
}

bool FrmBrisko::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 3; ++i) {
        if (watched == m_txtValRam[i]) {
            // A click on the live box: pressed and released over it.
            if (event->type() == QEvent::MouseButtonPress
                && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                m_pressed[i] = true;
            } else if (event->type() == QEvent::MouseButtonRelease
                       && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_pressed[i]) {
                m_pressed[i] = false;
                if (m_txtValRam[i]->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                    txtValRam_Click(i);
                    return true;
                }
            }
        } else if (watched == m_txtVal[i]) {
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    txtVal_Check(i);
                    return true;
                }
            }
        }
    }
    return ModelPage::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Display

void FrmBrisko::ReadFlagsAndSetForm(int word) { settings()->show(RegFlags, static_cast<quint16>(word & 0xFFFF)); }

int FrmBrisko::ReadFlagsFromForm()
{
    return settings()->wordFor(RegFlags, ValueUse::Write).value_or(settings()->shown(RegFlags));
}

void FrmBrisko::ManageContinueBrisko()
{
    const auto& b = shared().ReadBuffer;
    ReadFlagsAndSetForm(bufferInt(b[1]));
    for (int i = 0; i < 3; ++i)
        m_txtValRam[i]->setText(QString::number(bufferInt(b[2 + i]) & 0xFFFF));
}

void FrmBrisko::showCommWord(int word)
{
    // The label shows the address as `word And 15` (0 too); a code the
    // list lacks leaves it without an entry. Both go back as they stand.
    settings()->show(RegCommWord, static_cast<quint16>(word & 0x070F));
}

// ---------------------------------------------------------------------------
// Reading the module

bool FrmBrisko::readStartSettings() { return settingsRead(ReadMoment::Start).ok(); }

void FrmBrisko::showDeviceRead(const DeviceReadResult& read)
{
    // Every register was read (the read is all or nothing).
    const QMap<int, quint16> v = read.words();
    if (firmwareLabel())
        firmwareLabel()->setText(QStringLiteral("FW vers. : ") + QString::number(v.value(RegRelease)));
    const int status = v.value(RegStatus);
    m_checkError[0]->setVisible(status & 0x08);
    m_checkError[1]->setVisible(status & 0x04);
    ReadFlagsAndSetForm(v.value(RegFlagsEE));
    settings()->show(RegSafeTime, v.value(RegSafeTimeEE));
    showCommWord(v.value(RegCommWordEE));
    for (int i = 0; i < 3; ++i) {
        m_txtVal[i]->setText(QString::number(v.value(RegDefault1EE + i)));
        showOwnValue(RegDefault1EE + i, v.value(RegDefault1EE + i));
    }
    for (int i = 0; i < 3; ++i)
        if (v.contains(RegOutput1 + i))
            m_txtValRam[i]->setText(QString::number(v.value(RegOutput1 + i)));
}

void FrmBrisko::ReadOutputValues()
{
    if (shared().StartComm)
        return;
    // One run: the outputs are shown only when every reply was its own.
    const QList<RegRead> reads = link().readRun({RegOutput1, RegOutput1 + 1, RegOutput1 + 2});
    for (int i = 0; i < int(reads.size()); ++i) {
        const RegResult& r = reads[i].result;
        if (!r.ok())
            return; // this box and the following keep their texts
        m_txtValRam[i]->setText(QString::number(r.value));
    }
}

// ---------------------------------------------------------------------------
// Outputs

std::optional<OutputText> FrmBrisko::CheckOutputValue(const QString& text)
{
    const OutputText v = checkOutputText(text);
    if (!v.numeric) {
        msgBox(QStringLiteral("Value is not numeric !"), MsgIcon::Exclamation);
        return std::nullopt;
    }
    if (v.limited)
        QApplication::beep();
    return v;
}

void FrmBrisko::txtValRam_Click(int index)
{
    // The line belongs to whoever communicates now.
    if (!isPolling() && shared().StartComm)
        return;
    if (isActing() && !isPolling())
        return;
    QPointer<FrmBrisko> self(this);
    shared().SetNewValueText.clear();
    const QPoint at = m_frame[index]->mapToGlobal(QPoint(0, 0)) + QPoint(9800 / 15, 3000 / 15);
    const QString text =
        DlgSetNewValue::ask(this, QStringLiteral("Set new value of output ") + QString::number(index), at);
    if (!self || text.isEmpty())
        return;
    const std::optional<OutputText> v = CheckOutputValue(text);
    if (!v)
        return;
    actions().runAction([&] { WriteOutputValue(index, v->whole); });
}

void FrmBrisko::WriteOutputValue(int index, int value)
{
    // Idle, nothing goes to a module of another model (or none); what the
    // module took is read back before the port closes.
    edits().writeWord(RegOutput1 + index, static_cast<quint16>(value), {}, EditQueue::IdleEdit::Module,
                      [this] { ReadOutputValues(); });
}

void FrmBrisko::txtVal_Check(int index)
{
    if (m_checking)
        return;
    // A box the person has not typed in shows the value the module or a
    // settings file gave, as it stands (20000 too): Save writes it and Write
    // EEPROM sends it as shown, so passing through the box changes nothing.
    if (!editedByPerson(RegDefault1EE + index))
        return;
    const QScopedValueRollback checking(m_checking, true);
    QLineEdit* box = m_txtVal[index];
    const OutputText v = checkOutputText(box->text());
    if (!v.numeric) {
        box->setText(QStringLiteral("0"));
        msgBox(QStringLiteral("Value is not numeric !"), MsgIcon::Exclamation);
        return;
    }
    if (v.limited)
        QApplication::beep();
    box->setText(v.text);
}

// ---------------------------------------------------------------------------
// Write EEPROM

std::optional<int> FrmBrisko::defaultValue(int index, ValueUse use, QString* why) const
{
    // A settings file holds the box's text as it stands, when it is a number
    // of a 16-bit word (File Open takes it back).
    const QString text = m_txtVal[index]->text();
    const OutputText v = checkOutputText(text);
    const std::optional<quint16> word = defaultWord(text);
    if (use == ValueUse::File && v.numeric && !word) {
        if (why)
            *why =
                QStringLiteral("the default value of output %1 \"%2\" is not a 16-bit word").arg(index + 1).arg(text);
        return std::nullopt;
    }
    if (!word || (v.limited && use == ValueUse::Write)) {
        if (why)
            *why = QStringLiteral("the default value of output %1 \"%2\" is not a number from %3 to %4")
                       .arg(index + 1)
                       .arg(text)
                       .arg(kOutputMin)
                       .arg(kOutputMax);
        return std::nullopt;
    }
    return use == ValueUse::Write ? v.whole : int(*word);
}

std::optional<int> FrmBrisko::ownValue(int sentReg, quint16 bits, ValueUse use, QString* why)
{
    if (sentReg >= RegDefault1EE && sentReg < RegDefault1EE + kOutputs)
        return defaultValue(sentReg - RegDefault1EE, use, why);
    return ModelPage::ownValue(sentReg, bits, use, why);
}

// ---------------------------------------------------------------------------
// Settings file
//
// Six lines: the flag word (40068 layout), the defaults of outputs 1 to 3 as
// their boxes hold them (a comma as decimal sign included), the baud/address
// word and the safe time.

int FrmBrisko::collectFileData(QString* why)
{
    const auto flags = settings()->wordFor(RegFlags, ValueUse::File, why);
    if (!flags)
        return -1;
    for (int i = 0; i < 3; ++i)
        if (!defaultValue(i, ValueUse::File, why))
            return -1;
    const auto comm = settings()->wordFor(RegCommWord, ValueUse::File, why);
    const auto safeTime = comm ? settings()->wordFor(RegSafeTime, ValueUse::File, why) : std::nullopt;
    if (!safeTime)
        return -1;
    auto& fd = shared().FileData;
    fd[1] = QString::number(*flags);
    for (int i = 0; i < 3; ++i)
        fd[2 + i] = m_txtVal[i]->text().trimmed();
    fd[5] = QString::number(*comm);
    fd[6] = QString::number(*safeTime);
    return kFileLines;
}

int FrmBrisko::ReadAllDataFromForm()
{
    const int n = collectFileData(nullptr);
    return n < 0 ? 0 : n;
}

QString FrmBrisko::checkFileData(int count) const
{
    (void)count; // the loader has read the six lines (and ignores any after them)
    const auto& fd = shared().FileData;
    auto line = [&](int n, const QString& why) { return fileValueProblem(n, fd[n], why); };
    const struct {
        int line;
        int reg;
    } words[] = {{1, RegFlags}, {5, RegCommWord}, {6, RegSafeTime}};
    for (const auto& w : words) {
        const auto v = wholeNumber64(fd[w.line]);
        if (!v)
            return line(w.line, QStringLiteral("not a whole number"));
        // An address of another module's byte-wide field is named as such.
        if (w.reg == RegCommWord && *v >= -32768 && *v <= 65535 && (*v & 0xF0))
            return line(w.line,
                        QStringLiteral("the module address %1 does not fit the four-bit address field (%2 to %3)")
                            .arg(*v & 0xFF)
                            .arg(kBriskoAddressLimits.min)
                            .arg(kBriskoAddressLimits.max));
        // An address 0 is taken as every page takes a value outside its
        // entry limits: the label shows it (showCommWord), Save writes it.
        const QString why = settings()->check(w.reg, *v);
        if (!why.isEmpty())
            return line(w.line, why);
    }
    // The defaults as the boxes showed them, each a 16-bit word; Write
    // EEPROM takes 0 to 10000.
    for (int n = 2; n <= 4; ++n) {
        if (!checkOutputText(fd[n]).numeric)
            return line(n, QStringLiteral("not a number"));
        if (!defaultWord(fd[n]))
            return line(n, QStringLiteral("%1 is not a 16-bit word").arg(fd[n].trimmed()));
    }
    return {};
}

void FrmBrisko::SetupFormFromFile()
{
    // LoadData has checked every line (checkFileData) before this runs.
    const auto& fd = shared().FileData;
    ReadFlagsAndSetForm(*settingsWord(fd[1]));
    for (int i = 0; i < 3; ++i) {
        // The record holds the word the box shows: Write EEPROM sends it
        // as it stands until the person types in the box.
        m_txtVal[i]->setText(fd[2 + i]);
        showOwnValue(RegDefault1EE + i, defaultWord(fd[2 + i]).value_or(0));
    }
    settings()->show(RegSafeTime, *settingsWord(fd[6]));
    showCommWord(*settingsWord(fd[5]));
}

} // namespace kalvix
