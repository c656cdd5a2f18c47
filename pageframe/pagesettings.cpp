// The page's settings as the framework keeps them: its declared words and
// its own values, one record of what the module or a settings file gave and
// what the person changed (settingrecord.h has the rule), the account of
// where each register Write EEPROM sends came from (settingssource.h), and
// what Write EEPROM sends.
#include "modelpage.h"

#include "settingfields.h"

#include <QPointer>

#include <algorithm>

namespace kalvix {

namespace {

QString regText(int reg) { return QString::number(reg); }

} // namespace

// ---------------------------------------------------------------------------
// Where the registers Write EEPROM sends came from

bool ModelPage::brings(int readReg, int sentReg) const
{
    // A register Write EEPROM sends is brought by a read of itself or, for
    // an EEPROM copy, of the setting it copies (declared, or 64 below it).
    if (readReg == sentReg)
        return true;
    if (!m_row.eepromCopies)
        return false;
    const WordDecl* copied = m_settings ? m_settings->wordOfCopy(sentReg) : nullptr;
    return readReg == (copied ? copied->reg : sentReg - 64);
}

int ModelPage::sentRegisterOf(int wordReg) const
{
    const WordDecl* w = m_settings ? m_settings->word(wordReg) : nullptr;
    return w ? w->eeprom() : wordReg;
}

void ModelPage::showModuleWords(const std::function<void()>& show)
{
    QPointer<ModelPage> self(this);
    m_shownFromModule.emplace();
    show(); // it may wait for the module (a read after the block)
    if (!self)
        return;
    const QSet<int> shown = *m_shownFromModule;
    m_shownFromModule.reset();
    QSet<int> sent;
    const QList<int> regs = eepromRegisters();
    for (int reg : shown)
        if (regs.contains(reg))
            sent.insert(reg);
    m_source.noteGiven(sent);
}

void ModelPage::settingsLoadedFromFile()
{
    QSet<int> held = m_shownFromFile.value_or(QSet<int>());
    m_shownFromFile.reset();
    for (int reg : eepromRegisters()) {
        const WordDecl* w = m_settings ? m_settings->wordOfCopy(reg) : nullptr;
        if (!w || w->own)
            held.insert(reg); // the page's own values: its file holds them
    }
    m_source.noteFile(held);
}

void ModelPage::noteModuleShown(const QList<int>& sentRegs)
{
    if (m_shownFromModule) {
        for (int reg : sentRegs)
            m_shownFromModule->insert(reg);
        return;
    }
    m_source.noteGiven(QSet<int>(sentRegs.begin(), sentRegs.end()));
}

// ---------------------------------------------------------------------------
// The record and what Write EEPROM sends

SettingsBinder* ModelPage::declareSettings(QList<WordDecl> words)
{
    // The registers Write EEPROM sends that no declared word stands for are
    // the page's own values: recorded as words of their own.
    for (int sent : std::as_const(m_row.eepromRegisters)) {
        const int reg = m_row.eepromCopies ? sent - 64 : sent;
        const bool declared = std::any_of(words.cbegin(), words.cend(),
                                          [&](const WordDecl& w) { return w.eeprom() == sent || w.reg == reg; });
        if (!declared) {
            WordDecl own{reg, sent, 0, {}};
            own.own = true;
            words << own;
        }
    }
    m_settings = new SettingsBinder(
        this, *m_edits, [this] { return isPolling(); }, std::move(words));
    m_settings->readAdvice = [this] { return settingsReadAdvice(m_row); };
    m_settings->shownFrom = [this] { return loadingSettingsFile() ? CodeFrom::SettingsFile : CodeFrom::Module; };
    m_values.setSettings(m_settings);
    m_settings->recorded = [this](int reg) {
        return m_source.state(sentRegisterOf(reg)) == SettingsSource::State::Given;
    };
    m_settings->ownValue = [this](int reg, quint16 bits, ValueUse use, QString* why) {
        return ownValue(sentRegisterOf(reg), bits, use, why);
    };
    m_settings->shownFromModule = [this](int reg, bool answer) {
        const int sent = sentRegisterOf(reg);
        if (answer)
            m_source.noteGiven({sent}); // the module's word after a live edit
        else if (m_shownFromModule)
            m_shownFromModule->insert(sent);
        if (!answer && m_shownFromFile)
            m_shownFromFile->insert(sent);
    };
    return m_settings;
}

std::optional<int> ModelPage::ownValue(int sentReg, quint16 bits, ValueUse use, QString* why)
{
    (void)sentReg;
    (void)bits;
    (void)use;
    if (why)
        *why = QStringLiteral("no value");
    return std::nullopt;
}

void ModelPage::showOwnValue(int sentReg, quint16 word)
{
    if (const WordDecl* w = m_settings ? m_settings->wordOfCopy(sentReg) : nullptr)
        m_settings->show(w->reg, word);
}

void ModelPage::personEdited(int sentReg, quint16 bits)
{
    if (const WordDecl* w = m_settings ? m_settings->wordOfCopy(sentReg) : nullptr)
        m_settings->personChanged(w->reg, bits);
}

bool ModelPage::editedByPerson(int sentReg) const
{
    const WordDecl* w = m_settings ? m_settings->wordOfCopy(sentReg) : nullptr;
    return w && m_settings->personBits(w->reg) != 0;
}

std::optional<quint16> ModelPage::wordFor(int sentReg, ValueUse use, QString* why) const
{
    const WordDecl* w = m_settings ? m_settings->wordOfCopy(sentReg) : nullptr;
    if (!w) {
        if (why)
            *why = QStringLiteral("no value");
        return std::nullopt;
    }
    return m_settings->wordFor(w->reg, use, why);
}

std::optional<int> ModelPage::eepromWord(int reg, QString* why)
{
    // One rule for declared words and the page's own values alike.
    const std::optional<quint16> v = wordFor(reg, ValueUse::Write, why);
    if (!v)
        return std::nullopt;
    return *v;
}

QList<int> ModelPage::eepromRegisters() const
{
    QList<int> regs;
    for (int reg : m_row.eepromRegisters) {
        const WordDecl* w = m_settings ? m_settings->wordOfCopy(reg) : nullptr;
        if (!w || m_settings->wordUsed(w->reg))
            regs << reg;
    }
    return regs;
}

QString ModelPage::eepromRefusalText(int reg, const QString& why) const
{
    // A word whose text boxes hold no number is refused in its own words.
    if (const WordDecl* w = m_settings ? m_settings->wordOfCopy(reg) : nullptr;
        w && !w->notNumericText.isEmpty() && !m_settings->holdsNumbers(w->reg))
        return why;
    const QString shape = m_row.eepromRefusedText.isEmpty()
                              ? QStringLiteral("EEProm not updated! The value for %1 is not valid: %2")
                              : m_row.eepromRefusedText;
    return shape.arg(regText(reg), why);
}

} // namespace kalvix
