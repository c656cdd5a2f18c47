#include "frmpresko.h"

#include "digitaloutpages.h"
#include "lamp.h"
#include "settingsgroup.h"
#include "state.h"
#include "ui.h"
#include "wordfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kalvix {

using namespace presko;

namespace {

const QColor kSet(255, 0, 0);   // a set bit, a ticked mask box
const QColor kClear(0, 255, 0); // a clear bit

void paintLamp(QWidget* w, bool set)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, set ? kSet : kClear);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QString element(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }

// A caption label of the page, named.
QLabel* caption(const QString& text, const QString& name, const QString& tip = QString())
{
    auto* l = new QLabel(text);
    named(l, name, tip);
    return l;
}

quint16 bufferWord(int reg)
{
    return static_cast<quint16>(bufferInt(shared().ReadBuffer[static_cast<size_t>(elementOf(reg))]) & 0xFFFF);
}

// The lamp rows in the order of the page's rows: their control arrays, the
// number rows over them, captions, registers and the shapes of their
// tooltips ("%1" the register; none for the opened mask).
struct RowInfo {
    const char* lamps;
    const char* numbers;
    const char* caption;
    int reg;
    const char* tooltip;
};
const RowInfo kRowInfo[6] = {
    {"shDamage", "labNum", "Diagnostic", RegDiagnostic, "%1.0-%1.9 - DIAGNOSTICS"},
    {"shDefault", "labNum2", "Default Outputs", RegDefault, "%1.0-%1.9 - DEFAULT OUTPUTS"},
    {"shOpen", "labNum3", "Opened Outputs", RegOpen, "%1.0-%1.9 - OPENED OUTPUTS"},
    {"shShorted", "labNum4", "Shorted Outputs", RegShorted, "%1.0-%1.9 - SHORTED OUTPUTS"},
    {"shHot", "labNum5", "Hot Outputs", RegHot, "%1.0-%1.9 - HOT OUTPUTS"},
    {"shOpenedMask", "labNum6", "Opened Mask", RegOpenedMask, ""},
};
constexpr int kDamageRow = 0, kDefaultRow = 1, kMaskRow = 5;

int rowOfRegister(int reg)
{
    for (int r = 0; r < 6; ++r)
        if (kRowInfo[r].reg == reg)
            return r;
    return -1;
}

// The status lamps' captions and what their tooltips call their bits
// (kStatusBits of the status word).
struct StatusInfo {
    const char* caption;
    const char* title;
};
const StatusInfo kStatusInfo[5] = {
    {"Short Circuit", "Short circuit on output"},         {"Open Output", "Open circuit on output"},
    {"Temp. over range", "Driver overtemperature "},      {"Module Error", "General error"},
    {"V. under threshold", "Output supply undervoltage"},
};

// Disables widgets for the length of an action and gives each back the
// state it had; widgets gone meanwhile are left alone.
class DisabledWhile {
public:
    explicit DisabledWhile(std::initializer_list<QWidget*> widgets)
    {
        for (QWidget* w : widgets)
            if (w) {
                m_widgets.append({QPointer<QWidget>(w), w->isEnabled()});
                w->setEnabled(false);
            }
    }
    ~DisabledWhile()
    {
        for (const auto& [w, was] : m_widgets)
            if (w)
                w->setEnabled(was);
    }
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QList<QPair<QPointer<QWidget>, bool>> m_widgets;
};

} // namespace

FrmPresko::FrmPresko(QWidget* parent) : ModelPage(preskoRow(), parent)
{
    declareSettings(settingWords());
    // The device read: the model check, then the outputs, communication
    // settings, voltage, lamp rows, status, safety time-out and system
    // settings; a failed read leaves its controls and is named with its
    // reason, and the next one follows. Start is off meanwhile; another
    // model (or none) is named in status field 2.
    DeviceReadDecl read = DeviceReadDecl::eachShown(deviceReadRegisters());
    read.startOff = true;
    read.notThisModule = QStringLiteral("This module is not a Presko");
    read.failedWithReason = true;
    declareDeviceRead(read);
    buildPage();
    writeEepromButton()->setText(QStringLiteral("&Write"));
    // Load: the seven rates with 9600 selected, the first LED mode, the
    // parity box usable; the module's settings come with the first device
    // read.
    auto* baud = settings()->control<QComboBox>(QStringLiteral("cbBaudDOUT"));
    fillBaudList(baud, true);
    selectBaudCode(baud, 1);
    m_flagsRead = false;
}

// ---------------------------------------------------------------------------
// Controls

void FrmPresko::buildPage()
{
    QGroupBox* outputs = buildOutputs();
    QGroupBox* lamps = buildLampRows();
    QGroupBox* status = buildStatus();
    QGroupBox* maskFrame = buildMask();
    QGroupBox* power = buildPower();
    QGroupBox* settingsFrame = buildSettings();

    auto* side = new QVBoxLayout;
    side->addWidget(status);
    side->addWidget(power);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(outputs);
    left->addWidget(lamps);
    top->addLayout(left, 1);
    top->addLayout(side);

    auto* layout = new QVBoxLayout(content());
    layout->addLayout(top);
    layout->addWidget(maskFrame);
    layout->addWidget(settingsFrame);
    layout->addStretch(1);
}

// "Outputs": the ten output buttons with their captions.
QGroupBox* FrmPresko::buildOutputs()
{
    m_outputsFrame = new QGroupBox(QStringLiteral("Outputs"));
    m_outputsFrame->setObjectName(QStringLiteral("Frame27"));
    auto* og = new QGridLayout(m_outputsFrame);
    // This module's own outputs, though the buttons' names say Korvik.
    for (int k = 0; k < kOutputs; ++k) {
        auto* b = new QPushButton;
        named(b, element("buttOUTKorvik", k),
              k ? bitTip(RegOutputs, k, QStringLiteral("Output %1").arg(k + 1)) : QString());
        b->setAutoDefault(false);
        b->setIconSize(QSize(16, 16));
        connect(b, &QPushButton::clicked, this, [this, k] { buttOUTKorvik_Click(k); });
        m_out[k] = b;
        og->addWidget(caption(QStringLiteral("Out-%1").arg(k + 1), element("LabelOUT", k)), 0, k, Qt::AlignHCenter);
        og->addWidget(b, 1, k, Qt::AlignHCenter);
    }
    showOutputs(0);
    return m_outputsFrame;
}

// The six lamp rows, each under its row of output numbers.
QGroupBox* FrmPresko::buildLampRows()
{
    m_lampsFrame = new QGroupBox;
    m_lampsFrame->setObjectName(QStringLiteral("FrameLamps"));
    auto* lg = new QGridLayout(m_lampsFrame);
    lg->setHorizontalSpacing(0);
    for (int r = 0; r < 6; ++r) {
        const RowInfo& info = kRowInfo[r];
        QLabel* rowCaption = caption(QLatin1String(info.caption), element("LabelOUT", kOutputs + r),
                                     registerTip(QLatin1String(info.tooltip), {info.reg}));
        rowCaption->setContentsMargins(0, 0, 8, 0); // the lamps stand close together, not against the caption
        lg->addWidget(rowCaption, 2 * r + 1, 0);
        const bool clickable = r == kDamageRow || r == kDefaultRow || r == kMaskRow;
        for (int k = 0; k < kOutputs; ++k) {
            auto* number = caption(QString::number(k + 1), element(info.numbers, k));
            number->setAlignment(Qt::AlignCenter);
            lg->addWidget(number, 2 * r, k + 1);
            QLabel* lamp = clickable ? new ClickableLabel : new QLabel;
            named(lamp, element(info.lamps, k));
            lamp->setFixedSize(24, 16);
            lamp->setFrameShape(QFrame::Box);
            paintLamp(lamp, false);
            lg->addWidget(lamp, 2 * r + 1, k + 1);
            m_rows[r][k] = lamp;
            if (!clickable)
                continue;
            const LampRow row = r == kDamageRow    ? LampRow::Diagnostic
                                : r == kDefaultRow ? LampRow::Default
                                                   : LampRow::OpenedMask;
            connect(static_cast<ClickableLabel*>(lamp), &ClickableLabel::clicked, this,
                    [this, row, k] { lampClick(row, k); });
        }
    }
    lg->setColumnStretch(kOutputs + 1, 1);
    return m_lampsFrame;
}

// "Status": the five status lamps.
QGroupBox* FrmPresko::buildStatus()
{
    auto* status = new QGroupBox(QStringLiteral("Status"));
    status->setObjectName(QStringLiteral("FrameStatus"));
    auto* sg = new QGridLayout(status);
    for (int i = 0; i < 5; ++i) {
        auto* lamp = new QLabel;
        named(lamp, element("shStatus", i));
        lamp->setFixedSize(16, 16);
        lamp->setFrameShape(QFrame::Box);
        paintLamp(lamp, false);
        m_status[i] = lamp;
        sg->addWidget(lamp, i, 0);
        sg->addWidget(caption(QLatin1String(kStatusInfo[i].caption), element("LabelOUT", kOutputs + 6 + i),
                              bitTip(RegStatus, kStatusBits[i], QLatin1String(kStatusInfo[i].title))),
                      i, 1);
    }
    return status;
}

// "Diagnostics Mask": ten boxes that only change their colour.
QGroupBox* FrmPresko::buildMask()
{
    auto* maskFrame = new QGroupBox(QStringLiteral("Diagnostics Mask"));
    maskFrame->setObjectName(QStringLiteral("FrameMask"));
    auto* mg = new QGridLayout(maskFrame);
    for (int k = 0; k < kOutputs; ++k) {
        auto* box = new QCheckBox(QStringLiteral("Out%1").arg(k + 1));
        named(box, element("checkMask", k), QStringLiteral("Press button to enable diagnostic"));
        paintLamp(box, false);
        connect(box, &QCheckBox::toggled, box, [box](bool on) { paintLamp(box, on); });
        m_mask[k] = box;
        mg->addWidget(box, k / 5, k % 5);
    }
    return maskFrame;
}

// "Output power [V]".
QGroupBox* FrmPresko::buildPower()
{
    auto* power = new QGroupBox(QStringLiteral("Output power [V]"));
    power->setObjectName(QStringLiteral("Frame2"));
    m_voltage = new QLineEdit;
    named(m_voltage, QStringLiteral("txtVoltage"), registerTip(QStringLiteral("register %1"), {RegVoltage}));
    m_voltage->setReadOnly(true);
    m_voltage->setMaximumWidth(80);
    (new QVBoxLayout(power))->addWidget(m_voltage);
    return power;
}

// Settings.
QGroupBox* FrmPresko::buildSettings()
{
    SettingsGroup group(QStringLiteral("FrameSettings"));
    QGridLayout* g = group.grid();
    auto c = [this](const char* name) { return settings()->control(QLatin1String(name)); };
    for (const char* box : {"txtValTreshold", "txtDelay"})
        c(box)->setMaximumWidth(80);

    group.row(0, 0, {c("checkParity"), c("OptionEven"), c("OptionOdd")}, true, 2);
    group.entriesBeside(1, 0,
                        {{caption(QStringLiteral("Module Address"), QStringLiteral("Label36")), c("labAddressDOUT")},
                         {caption(QStringLiteral("Module Baud Rate"), QStringLiteral("Label35")), c("cbBaudDOUT")},
                         {caption(QStringLiteral("Safe time"), QStringLiteral("Label37")), c("labSafetimeDOUT")}});
    g->addWidget(c("CheckResetTimeout"), 0, 2, 1, 2);
    g->addWidget(c("CheckFailLed"), 1, 2, 1, 2);
    g->addWidget(caption(QStringLiteral("Led activation mode"), QStringLiteral("Label1")), 2, 2);
    g->addWidget(c("ComboFailLed"), 2, 3);
    g->addWidget(caption(QStringLiteral("Output thr. (V)"), QStringLiteral("Label2")), 3, 2);
    g->addWidget(c("txtValTreshold"), 3, 3);
    g->addWidget(caption(QStringLiteral("S.C. Delay "), QStringLiteral("Label3")), 4, 2);
    g->addWidget(c("txtDelay"), 4, 3);
    g->setColumnStretch(4, 1);
    return group.frame();
}

void FrmPresko::EnableControls(bool on)
{
    // The declared settings (the parity options only while the box is
    // ticked, the threshold and delay boxes among them), Write and the mask
    // boxes.
    settings()->setEnabled(on);
    writeEepromButton()->setEnabled(on);
    for (QCheckBox* box : m_mask)
        box->setEnabled(on);
}

// ---------------------------------------------------------------------------
// Displays

void FrmPresko::showOutputs(quint16 word)
{
    for (int k = 0; k < kOutputs; ++k) {
        const int picture = bitOn(word, k) ? 2 : 1;
        m_out[k]->setIcon(QIcon(Lamp::picture(picture, Lamp::Colour::Red)));
        m_out[k]->setProperty("picture", picture);
    }
}

void FrmPresko::showStatus(quint16 word)
{
    for (int i = 0; i < 5; ++i)
        paintLamp(m_status[i], bitOn(word, kStatusBits[i]));
}

void FrmPresko::ShowLampRow(const QString& reg, int value)
{
    bool ok = false;
    const int row = rowOfRegister(reg.toInt(&ok));
    if (!ok || row < 0)
        return;
    for (int k = 0; k < kOutputs; ++k)
        paintLamp(m_rows[row][k], bitOn(static_cast<quint16>(value), k));
}

void FrmPresko::ManageDOUT()
{
    showOutputs(bufferWord(RegOutputs));
    for (int reg = RegDiagnostic; reg <= RegHot; ++reg)
        ShowLampRow(QString::number(reg), bufferWord(reg));
    m_voltage->setText(voltageText(bufferWord(RegVoltage)));
    showStatus(bufferWord(RegStatus));
}

void FrmPresko::showDeviceWord(int reg, quint16 word)
{
    switch (reg) {
    case RegOutputs:
        showOutputs(word);
        break;
    case RegVoltage:
        m_voltage->setText(voltageText(word));
        break;
    case RegStatus:
        showStatus(word);
        break;
    default:
        if (settings()->word(reg))
            ModelPage::showDeviceWord(reg, word); // the declared settings
        else
            ShowLampRow(QString::number(reg), word);
        break;
    }
}

int FrmPresko::comConf2Low() const { return settings()->shown(RegComConf2) & 0x000F; }

// ---------------------------------------------------------------------------
// Page interface

void FrmPresko::CheckFWVersion(int release)
{
    (void)release; // the Presko module keeps its release in 40023
    const RegResult r = link().readInStep(RegRelease);
    if (r.ok()) {
        firmwareLabel()->setText(QStringLiteral("Firmware rel: ") + QString::number(r.value));
        return;
    }
    // On a closed port (the scan's hand-over, an activation) nothing was
    // read, and no read failed.
    if (r.status != RegOutcome::PageGone && r.status != RegOutcome::NotOpen)
        setStatusText(1, ModuleLink::readFailedText({RegRelease}, r));
}

void FrmPresko::showDeviceRead(const DeviceReadResult& read)
{
    m_flagsRead = true; // the module answered as a Presko
    ModelPage::showDeviceRead(read);
}

bool FrmPresko::readStartSettings()
{
    // The module's settings are read once after the page was loaded or
    // deactivated, and again while a read of them failed (the refusal of
    // Write EEPROM names Start); the framework opens the port again for the
    // polling.
    if (!m_flagsRead || !settingsKnown())
        settingsRead(ReadMoment::Start);
    return true;
}

void FrmPresko::onDeactivated() { m_flagsRead = false; }

// ---------------------------------------------------------------------------
// Outputs and lamps

bool FrmPresko::runIdleClick(const std::function<void()>& click)
{
    if (actions().runAction(click))
        return true;
    QApplication::beep();
    setStatusText(1, QStringLiteral("Wait: the page is still talking to the module"));
    return false;
}

void FrmPresko::buttOUTKorvik_Click(int k)
{
    QPointer<QPushButton> button(m_out[k]);
    const auto toggle = [k](quint16 w) { return toggleOutput(w, k); };
    if (isPolling()) {
        // The framework's live edit: the polling paused, a fresh read, the
        // write only after a good one, the polling resumed; a second click
        // meanwhile waits its turn.
        button->setEnabled(false);
        edits().editWord(RegOutputs, toggle, [button](const RegResult&) {
            if (button)
                button->setEnabled(true);
        });
        return;
    }
    // Idle: the port opened for the read-modify-write and closed again, no
    // model check before it; then the page shows what the module now holds.
    runIdleClick([&] {
        const DisabledWhile busy({m_outputsFrame, m_lampsFrame, writeEepromButton()});
        edits().editWord(
            RegOutputs, toggle,
            [this](const RegResult& r) {
                if (r.status == RegOutcome::NotOpen)
                    msgBox(QStringLiteral("Output not switched: ") + r.reason, MsgIcon::Critical);
                else if (r.status != RegOutcome::LineBusy)
                    ReadEEPromFlags();
            },
            EditQueue::IdleEdit::ModuleUnchecked);
    });
}

void FrmPresko::lampClick(LampRow row, int k)
{
    if (isPolling()) {
        QApplication::beep(); // these bits change only while the page does not poll
        return;
    }
    int reg = RegDiagnostic;
    std::function<quint16(quint16)> rule = [k](quint16 w) { return clearDiagnostic(w, k); };
    if (row == LampRow::Default) {
        reg = RegDefault;
        rule = [k](quint16 w) { return toggleDefault(w, k); };
    } else if (row == LampRow::OpenedMask) {
        reg = RegOpenedMask;
        rule = [k](quint16 w) { return toggleOpenedMask(w, k); };
    }
    // A word with bit 15 set goes back to the module as it came.
    const auto read = std::make_shared<quint16>(0);
    auto change = [read, rule](quint16 w) {
        *read = w;
        return lampWordTaken(w) ? rule(w) : w;
    };
    QLabel* lamp = m_rows[row == LampRow::Diagnostic ? kDamageRow
                          : row == LampRow::Default  ? kDefaultRow
                                                     : kMaskRow][k];
    auto done = [this, row, k, read, lamp](const RegResult& r) {
        if (r.status == RegOutcome::NotOpen) {
            msgBox(QStringLiteral("Nothing changed: ") + r.reason, MsgIcon::Critical);
            return;
        }
        if (!r.ok())
            return; // the edit has said what failed (the notice would hide it)
        // Only the clicked lamp, and only when its bit changed.
        if (r.value != *read)
            paintLamp(lamp, bitOn(r.value, k));
        if (row == LampRow::Diagnostic)
            setStatusText(1, QStringLiteral("Diagnostic Led can only be set to 0"));
    };
    runIdleClick([&] {
        const DisabledWhile busy({m_outputsFrame, m_lampsFrame, writeEepromButton()});
        edits().editWord(reg, change, done, EditQueue::IdleEdit::ModuleUnchecked);
    });
}

// ---------------------------------------------------------------------------
// Settings file: the declared COM_CONF2, COM_CONF1, safety time-out, SYS_CONF
// and SYS_CONF2 in their places

int FrmPresko::collectFileData(QString* why) { return collectWordFile(*settings(), why); }

int FrmPresko::ReadAllDataFromForm() { return qMax(collectFileData(nullptr), 0); }

QString FrmPresko::checkFileData(int count) const
{
    (void)count; // the loader has read the five values (and ignores any after them)
    return checkWordFile(*settings());
}

// LoadData has checked every value (checkFileData) before this runs.
void FrmPresko::SetupFormFromFile() { showWordFile(*settings()); }

} // namespace kalvix
