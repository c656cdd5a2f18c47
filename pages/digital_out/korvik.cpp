#include "korvik.h"

#include "digitaloutpages.h"
#include "lamp.h"
#include "settingsgroup.h"
#include "state.h"
#include "ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalvix {

using namespace korvik;

// ---------------------------------------------------------------------------
// BitButton

BitButton::BitButton(QWidget* parent) : QToolButton(parent)
{
    setIconSize(QSize(20, 20));
    setAutoRaise(false);
    setFocusPolicy(Qt::StrongFocus);
    setOn(false);
}

void BitButton::setOn(bool on)
{
    // The image list: picture 1 (off) and picture 2 (on), drawn once.
    static const QIcon pictures[2] = {QIcon(Lamp::picture(1, Lamp::Colour::Red, 20)),
                                      QIcon(Lamp::picture(2, Lamp::Colour::Red, 20))};
    m_on = on;
    setIcon(pictures[picture() - 1]);
}

// ---------------------------------------------------------------------------
// Load

Korvik::Korvik(QWidget* parent) : ModelPage(korvikRow(), parent)
{
    declareSettings(settingWords());
    // The device read: each register is shown only when it was read; the
    // others keep what the page showed.
    declareDeviceRead(DeviceReadDecl::eachShown({RegOutputs, RegSafeStates, RegSafeTime, RegFlags, RegBaudAddrEE}));
    buildPage();

    // The safe-state word's pictures follow the working copy wherever it is
    // shown from (display, device read, file, edit).
    settings()->onShown = [this](int reg, quint16 value) {
        if (reg == RegSafeStates)
            showSafeStates(value);
    };

    // Load: "9600" selected, both labels "1", the buttons off.
    selectBaudCode(settings()->control<QComboBox>(QStringLiteral("BaudDOUT")), 1);
    settings()->control<QLabel>(QStringLiteral("SafetimeDOUT"))->setText(QStringLiteral("1"));
    settings()->control<QLabel>(QStringLiteral("AddressDOUT"))->setText(QStringLiteral("1"));
    EnableOutputButtons(false);
}

void Korvik::buildPage()
{
    // A row of five bit buttons over their names: "Out-1", "Safe-1", ...
    auto bitGroup = [&](const char* title, const char* buttonName, int reg, const char* tip, const char* labelArray,
                        const char* labelText, auto& buttons, void (Korvik::*click)(int)) {
        auto* group = new QGroupBox(QString::fromLatin1(title));
        auto* g = new QGridLayout(group);
        for (int n = 0; n < kOutputs; ++n) {
            auto* b = new BitButton;
            named(b, QLatin1String(buttonName) + QString::number(n + 1),
                  bitTip(reg, n, QLatin1String(tip) + QString::number(n + 1)));
            connect(b, &QToolButton::clicked, this, [this, click, n] { (this->*click)(n); });
            buttons[static_cast<size_t>(n)] = b;
            auto* l = new QLabel(QLatin1String(labelText) + QString::number(n + 1));
            named(l, controlArrayName(QLatin1String(labelArray), n));
            l->setAlignment(Qt::AlignCenter);
            g->addWidget(b, 0, n, Qt::AlignCenter);
            g->addWidget(l, 1, n);
        }
        return group;
    };
    QGroupBox* outputs = bitGroup("Outputs Setting", "OutKorvik", RegOutputs, "Output ", "LabelOUT", "Out-", m_out,
                                  &Korvik::OutKorvik_Click);
    QGroupBox* safe = bitGroup("Safe State Settings", "SafeKorvik", RegSafeStates, "Safe State Output ", "LabelOUTsafe",
                               "Safe-", m_safe, &Korvik::SafeKorvik_Click);

    SettingsGroup group;
    auto c = [this](const char* name) { return settings()->control(QLatin1String(name)); };
    group.flagsBesideEntries(
        {c("CheckDOUT1"), c("CheckDOUT2"), c("CheckDOUT3"), c("CheckDOUT4"), c("CheckDOUT5")},
        {c("OptionDOUT1"), c("OptionDOUT2")},
        {{headingLabel(QStringLiteral("Safe time "), QStringLiteral("Label37")), c("SafetimeDOUT")},
         {headingLabel(QStringLiteral("Module Address"), QStringLiteral("Label36")), c("AddressDOUT")},
         {headingLabel(QStringLiteral("Module Baud Rate"), QStringLiteral("Label35")), c("BaudDOUT")}});

    auto* layout = new QVBoxLayout(content());
    layout->addWidget(outputs);
    layout->addWidget(safe);
    layout->addWidget(group.frame());
    layout->addStretch(1);
}

void Korvik::EnableOutputButtons(bool on)
{
    for (BitButton* b : m_out)
        b->setEnabled(on);
    for (BitButton* b : m_safe)
        b->setEnabled(on);
}

QCheckBox* Korvik::safeStateBox() const { return settings()->control<QCheckBox>(QStringLiteral("CheckDOUT1")); }

quint16 Korvik::safeStates() const { return settings()->shown(RegSafeStates); }

quint16 Korvik::flagWord() const { return settings()->shown(RegFlags); }

// ---------------------------------------------------------------------------
// Displays

void Korvik::showOutputs(quint16 outputs)
{
    for (int n = 0; n < kOutputs; ++n)
        m_out[static_cast<size_t>(n)]->setOn(outputs & outputMask(n));
}

void Korvik::showSafeStates(quint16 safeStates)
{
    for (int n = 0; n < kOutputs; ++n)
        m_safe[static_cast<size_t>(n)]->setOn(safeStates & outputMask(n));
}

void Korvik::ManageContinueDOUT()
{
    // Outputs as the last block read left them; safe states and flags from
    // the working copies, which follow the module after every good read.
    showOutputs(readBufferWord(ElemOutputs));
    settings()->show(RegSafeStates, safeStates());
    settings()->show(RegFlags, flagWord());
}

void Korvik::displayTick() { ManageContinueDOUT(); }

bool Korvik::afterBlockRead(bool ok)
{
    m_lastBlockOk = ok;
    if (ok) {
        settings()->show(RegSafeStates, readBufferWord(ElemSafeStates));
        settings()->show(RegFlags, readBufferWord(ElemFlags));
    }
    return ok;
}

void Korvik::applyReleaseRules(int release)
{
    (void)release;
    // Start has passed the model check and is about to read the first block.
    m_lastBlockOk = false;
}

void Korvik::ManageDOUT()
{
    // A first block read that failed leaves the buffer as another page may
    // have left it: the page keeps what it showed.
    if (m_lastBlockOk) {
        showOutputs(readBufferWord(ElemOutputs));
        settings()->show(RegSafeStates, readBufferWord(ElemSafeStates));
        settings()->show(RegSafeTime, readBufferWord(ElemSafeTime));
        settings()->show(RegFlags, readBufferWord(ElemFlags));
    }
    // Address and baud rate follow from their EEPROM copy (the row's read
    // after the block).
}

void Korvik::showStartBlock(int index)
{
    (void)index;
    ManageDOUT();
}

void Korvik::SetupFormFromFile()
{
    // The loader checked the four values and put them into elements 2..5;
    // the outputs (element 1) are off. Each word replaces the page's whole.
    showOutputs(readBufferWord(ElemOutputs));
    settings()->show(RegSafeStates, readBufferWord(ElemSafeStates));
    settings()->show(RegSafeTime, readBufferWord(ElemSafeTime));
    settings()->show(RegFlags, readBufferWord(ElemFlags));
    settings()->show(RegBaudAddr, readBufferWord(ElemBaudAddr));
}

void Korvik::onStarted() { EnableOutputButtons(true); }

void Korvik::onStopped() { EnableOutputButtons(false); }

// ---------------------------------------------------------------------------
// Page interface

void Korvik::CheckFWVersion(int release)
{
    const bool newer = release > kOldFirmwareRelease;
    auto* baud = settings()->control<QComboBox>(QStringLiteral("BaudDOUT"));
    const int code = baud->currentIndex() >= 0 ? baud->currentData().toInt() : -1;
    fillBaudList(baud, newer);
    // A rate the new list does not offer is not replaced by another: the
    // list is left without a selection, and Write EEPROM asks for one.
    if (code < 0 || baud->findData(code) < 0)
        baud->setCurrentIndex(-1);
    settings()->setRelease(release); // the controls of later releases
    if (!newer)
        setStatusText(1, kOldFirmwareNotice);
}

void Korvik::showDeviceWord(int reg, quint16 word)
{
    if (reg == RegOutputs)
        showOutputs(word);
    else
        ModelPage::showDeviceWord(reg, word); // the declared settings
}

// ---------------------------------------------------------------------------
// Outputs and safe states

void Korvik::OutKorvik_Click(int n)
{
    // Outputs are switched on the module only; the decision follows the
    // module's word as read, not the picture.
    if (!isPolling())
        return;
    edits().editWord(
        RegOutputs, [n](quint16 w) { return toggled(w, n); },
        [this](const RegResult& r) {
            if (!r.ok())
                return;
            shared().ReadBuffer[ElemOutputs] = static_cast<int>(r.value);
            showOutputs(r.value);
        });
}

void Korvik::SafeKorvik_Click(int n)
{
    auto follow = [this](quint16 safe) {
        settings()->show(RegSafeStates, safe);
        safeStateBox()->setChecked(anySafeState(safe)); // no edit of its own
        WriteSafeStateFlag();
    };
    if (!isPolling()) {
        follow(toggled(safeStates(), n));
        return;
    }
    // The flag follows only a safe-state word the module took.
    edits().editWord(
        RegSafeStates, [n](quint16 w) { return toggled(w, n); },
        [follow](const RegResult& r) {
            if (r.ok())
                follow(r.value);
        });
}

void Korvik::WriteSafeStateFlag()
{
    const quint16 bit = safeStateBox()->isChecked() ? quint16(FlagSafeState) : quint16(0);
    if (!isPolling()) {
        settings()->show(RegFlags, static_cast<quint16>((flagWord() & ~FlagSafeState) | bit));
        return;
    }
    QPointer<SettingsBinder> binder(settings());
    edits().editBits(RegFlags, FlagSafeState, bit, [binder](const RegResult& r) {
        if (binder)
            binder->show(RegFlags, r.ok() ? r.value : binder->shown(RegFlags));
    });
}

} // namespace kalvix
