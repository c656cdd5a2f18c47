#include "hobrel.h"

#include "baudcodes.h"
#include "settingsgroup.h"
#include "state.h"
#include "temperaturepages.h"
#include "ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvix {

using namespace hobrel;

namespace {

QString element(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }

// The baud code of the rate the PC-setup page has chosen; -1 when there is none.
int pcSetupBaudCode()
{
    const QString rate = shared().CommSettings.section(QLatin1Char(','), 0, 0).trimmed();
    bool ok = false;
    const int baud = rate.toInt(&ok);
    return ok ? baudCodeOfRate(baud) : -1;
}

ThermocoupleNames hobrelNames()
{
    // The CAL buttons' tooltips, blanks as they are.
    return {QStringLiteral("cbInputTypeHobrel"),
            QStringLiteral("cbFilterHobrel"),
            {QStringLiteral("Open Calibration  window"), QStringLiteral("Open Calibration window"),
             QStringLiteral("Open  Calibration window"), QStringLiteral("Open Calibration  window")},
            kSevenRatesFromRelease};
}

} // namespace

Hobrel::Hobrel(QWidget* parent) : ThermocouplePage(hobrelRow(), hobrelNames(), settingWords(), parent)
{
    buildPage();

    // Load: first type and filter, address 1, the PC-setup rate when the
    // list offers it (else 9600), parity off.
    const int pcCode = pcSetupBaudCode();
    selectBaudCode(baudList(), baudList()->findData(pcCode) >= 0 ? pcCode : 1);
    settings()->show(RegFlags, 0);
}

QComboBox* Hobrel::baudList() const { return settings()->control<QComboBox>(QStringLiteral("cbBaudHobrel")); }

// ---------------------------------------------------------------------------
// Controls

void Hobrel::buildPage()
{
    auto c = [this](const QString& name) { return settings()->control(name); };
    SettingsGroup group(QStringLiteral("Frame41"));
    group.flagsBesideEntries(
        {c(element("CheckHobrel", 0)), c(element("CheckHobrel", 1)), c(element("CheckHobrel", 2))},
        {c(QStringLiteral("OptionEven")), c(QStringLiteral("OptionOdd"))},
        {{headingLabel(QStringLiteral("Module Address"), QStringLiteral("Label14")),
          c(QStringLiteral("labAddressHobrel"))},
         {headingLabel(QStringLiteral("Module Baud Rate"), QStringLiteral("Label15")), baudList()}});

    auto* layout = new QVBoxLayout(content());
    layout->addWidget(inputsWidget());
    layout->addWidget(group.frame());
    layout->addStretch(1);
}

void Hobrel::EnableControls(bool on)
{
    for (int i = 0; i < kInputs; ++i) {
        settings()->control(element("cbInputTypeHobrel", i))->setEnabled(on);
        settings()->control(element("cbFilterHobrel", i))->setEnabled(on);
    }
    for (int k = 0; k < 3; ++k)
        settings()->control(element("CheckHobrel", k))->setEnabled(on);
    for (QPushButton* b : calButtons())
        b->setEnabled(on);
    // The parity type is usable only while parity is on.
    const bool parityOn = settings()->control<QCheckBox>(element("CheckHobrel", 2))->isChecked();
    for (const char* name : {"OptionEven", "OptionOdd"})
        settings()->control(QLatin1String(name))->setEnabled(on && parityOn);
    baudList()->setEnabled(on);
    settings()->control(QStringLiteral("labAddressHobrel"))->setEnabled(on);
    for (QPushButton* b : {writeEepromButton(), resetButton()})
        if (b)
            b->setEnabled(on);
}

// ---------------------------------------------------------------------------
// Displays

void Hobrel::showStartBlock(int index)
{
    (void)index;
    ManageHobrel();
}

void Hobrel::ManageHobrel()
{
    // A block read that failed leaves the buffer as another page may have
    // left it: the page keeps what it showed.
    if (lastBlockOk()) {
        // Shown, never handled: nothing goes to the module from here.
        // 40002 itself is not shown: the page shows the EEPROM copy's.
        for (int e = 2; e <= 10; ++e)
            settings()->show(registerOfElement(e), readBufferWord(e));
    }
    // Address and baud rate follow from their EEPROM copy (the row's read
    // after the block).
}

// ---------------------------------------------------------------------------
// Firmware

bool Hobrel::pageVersionCheck(int release)
{
    // Start has just read 40001 on the open port: its release serves the
    // check. Whatever it finds, Start goes on.
    if (!actions().firmwareChecked()) {
        settings()->setFirmwareRelease(release);
        fillBaudList(baudList(), release >= kSevenRatesFromRelease);
        actions().setFirmwareChecked(true);
    }
    return true;
}

void Hobrel::CheckFWVersion(int release) { fillBaudList(baudList(), release >= kSevenRatesFromRelease); }

void Hobrel::onModuleRelease(int release)
{
    settings()->setFirmwareRelease(release);
    fillBaudList(baudList(), release >= kSevenRatesFromRelease);
}

// ---------------------------------------------------------------------------
// Device read after a scan

void Hobrel::ReadInputType()
{
    // The four input types, then ReadFlagsDirect's reads: the flag word,
    // the baud/address word's EEPROM copy, the types again and the filters.
    QList<int> registers;
    for (int ch = 0; ch < kInputs; ++ch)
        registers << RegType1 + ch;
    registers << RegFlags << RegBaudAddrEE;
    for (int r = RegType1; r < RegFilter1 + kInputs; ++r)
        registers << r;
    runDeviceRead(inputsRead(registers));
}

// ---------------------------------------------------------------------------
// Settings file

void Hobrel::SetupFormFromFile()
{
    // The shared loader has checked every value against the page's lists
    // and limits before placing them. Unlike a device read, a file leaves
    // the parity options usable or not as they were.
    QList<QPair<QWidget*, bool>> options;
    for (const char* name : {"OptionEven", "OptionOdd"})
        if (QWidget* w = settings()->control(QString::fromLatin1(name)))
            options << qMakePair(w, w->isEnabled());
    for (int e = 1; e <= 10; ++e)
        settings()->show(registerOfElement(e), readBufferWord(e));
    for (const auto& [w, enabled] : options)
        w->setEnabled(enabled);
}

} // namespace kalvix
