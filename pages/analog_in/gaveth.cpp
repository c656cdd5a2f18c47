/*
 * Adds the flag word and the module's address and baud rate to the shared input frames. The rate
 * may take two steps: showDeviceWord() passes word 40066 to showBaudAddress(), which remembers a
 * code the list lacks, and CheckFWVersion() later refills the list and tries to select it. An edit
 * of the rate, a loaded file or a completed check drops the remembered code. names() and
 * settingWords() are evaluated before the base constructor runs, so they use nothing of the page.
 */
#include "gaveth.h"

#include "analoginpages.h"
#include "settingfields.h"
#include "settingsgroup.h"
#include "state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kalvix {

using namespace analog;

namespace gaveth {

AnalogNames names()
{
    AnalogNames n(QStringLiteral("Gaveth"));
    for (int i = 0; i < kInputs; ++i) {
        const int k = i + 1;
        n.tips.filter << QStringLiteral("%1 - Input Filter %2").arg(RegFilter1 + i).arg(k);
        n.tips.start << QStringLiteral("%1 - Init Scale input %2").arg(RegStartScale1 + i).arg(k);
        n.tips.full << wordTip(RegFullScale1 + i, QStringLiteral("Full Scale input %1").arg(k));
        n.scaledTips << wordTip(RegScaled1 + i, QStringLiteral("Input %1 value scaled 0.10000").arg(k));
        n.rawTips << wordTip(RegRaw1 + i, QStringLiteral("Input %1 value").arg(k));
        n.rawTitles << QStringLiteral("Raw Input");
    }
    return n;
}

QList<WordDecl> settingWords()
{
    // Bits 1..3 belong to boxes 0..2, so a box's index is its bit less one; the option pair below
    // takes bit 4 for the parity type.
    auto box = [](int bit, int index, const char* caption, const char* title) {
        return flagField(bit, controlArrayName(QStringLiteral("CheckGaveth"), index), QLatin1String(caption),
                         bitTip(RegFlags, bit, QLatin1String(title)));
    };
    WordDecl baudAddress{
        RegBaudAddr, RegBaudAddrEE, kBaudAddrFilePlace,
        addressBaudFields(RegBaudAddr, QStringLiteral("AddressGaveth"), QStringLiteral("BaudGaveth"), 3)};
    WordDecl flags{
        RegFlags,
        0,
        kFlagsFilePlace,
        {box(1, 0, "Speed Up Acquisition", "Speed Up Acquisition"), box(2, 1, "Delay 12ms", "Latency Time"),
         box(3, 2, "Parity ON/OFF", "Parity ON/OFF"),
         optionsField(4, QStringLiteral("OptionGaveth1"), QStringLiteral("Even"), QStringLiteral("OptionGaveth2"),
                      QStringLiteral("Odd"), bitTip(RegFlags, 4, QStringLiteral("Parity Type")), 3)}};
    // Baud/address must stay first in this list: gavethRow() moves the first EEPROM register to
    // the end so that it comes last.
    const AnalogNames n = names();
    return QList<WordDecl>{baudAddress, flags} + inputWords(n.filterArray, n.scaleArray, n.tips);
}

} // namespace gaveth

Gaveth::Gaveth(QWidget* parent) : AnalogInPage(gavethRow(), gaveth::names(), gaveth::settingWords(), parent)
{
    // The device read goes on with address and baud rate from 40066.
    declareDeviceRead(DeviceReadDecl::allOrNothing(inputSettingsRegisters() << RegBaudAddrEE));
    buildSettings();
    // A rate the user chose replaces one the device read could not show.
    settings()->onEdited = [this](const EditedField& field, quint16, bool) {
        // An edit of another register, or of a field that is no code list, keeps the remembered
        // code.
        if (field.reg == RegBaudAddr && field.decl->kind == FieldDecl::Kind::CodeList)
            m_unshownBaudCode.reset();
    };
}

void Gaveth::buildSettings()
{
    auto c = [this](const QString& name) { return settings()->control(name); };
    auto box = [&](int i) { return c(controlArrayName(QStringLiteral("CheckGaveth"), i)); };
    SettingsGroup group(QStringLiteral("FrameGavethSettings"), QString());
    group.flagsBesideEntries({box(0), box(1), box(2)},
                             {c(QStringLiteral("OptionGaveth1")), c(QStringLiteral("OptionGaveth2"))},
                             {{headingLabel(QStringLiteral("Module Address"), QStringLiteral("Label11")),
                               c(QStringLiteral("AddressGaveth"))},
                              {headingLabel(QStringLiteral("Module Baud Rate"), QStringLiteral("Label12")),
                               c(QStringLiteral("BaudGaveth"))}});
    // Parity off at load: the parity type is not usable.
    c(QStringLiteral("OptionGaveth1"))->setEnabled(false);
    c(QStringLiteral("OptionGaveth2"))->setEnabled(false);

    auto* layout = new QVBoxLayout(content());
    layout->addWidget(inputsWidget());
    layout->addWidget(group.frame());
    layout->addStretch(1);
}

QComboBox* Gaveth::baudList() const { return settings()->control<QComboBox>(QStringLiteral("BaudGaveth")); }

void Gaveth::showBaudAddress(int word)
{
    // Address and baud rate are always those of the EEPROM copy 40066.
    showWord(RegBaudAddr, word);
    // Bits 8..10 hold the code: word 0x0605 gives 6. The test below must follow showWord(), as it
    // compares the code with the entry now selected.
    const int code = (word >> 8) & 7;
    if (baudList()->currentData().toInt() != code && baudList()->findData(code) < 0)
        m_unshownBaudCode = code; // CheckFWVersion may offer it
    else
        m_unshownBaudCode.reset();
}

void Gaveth::showDeviceWord(int reg, quint16 word)
{
    // The EEPROM copy goes to the controls declared for 40002.
    if (reg == RegBaudAddrEE)
        showBaudAddress(word);
    else
        AnalogInPage::showDeviceWord(reg, word); // the declared settings
}

void Gaveth::CheckFWVersion(int release)
{
    QComboBox* list = baudList();
    // The list is filled first, since the remembered code may have an entry only in the new one.
    fillBaudList(list, release >= gaveth::kSevenRatesFromRelease);
    if (m_unshownBaudCode)
        selectBaudCode(list, *m_unshownBaudCode); // no entry with it: the selection stays
    // Dropped even if no entry matched, so a later check cannot replace a rate chosen since.
    m_unshownBaudCode.reset();
    actions().setFirmwareChecked(true);
}

void Gaveth::SetupFormFromFile()
{
    // The settings file's lines were checked before this runs: line 1
    // baud/address, 2 flags, 3..6 filters, 7..10 full scales, 11..14 start scales.
    const auto& fd = shared().FileData;
    auto line = [&](int n) { return bufferInt(fd[static_cast<size_t>(n)]); };
    for (int i = 0; i < kInputs; ++i) {
        showWord(RegFilter1 + i, line(3 + i));
        showWord(RegFullScale1 + i, line(7 + i));
        showWord(RegStartScale1 + i, line(11 + i));
    }
    showWord(RegFlags, line(2));
    showWord(RegBaudAddr, line(1));
    // The file now sets the rate, so a code left from an earlier device read must not be selected
    // by the next CheckFWVersion().
    m_unshownBaudCode.reset();
}

} // namespace kalvix
