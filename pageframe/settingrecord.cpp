// The record of a page's settings words and the one rule of what goes back.
//
// For each word (a declared setting, or a value of the page's own) the
// binder records the word last shown, as the module or a settings file gave
// it, and the bits the person changed since. Write EEPROM and a settings
// file take a word by one rule (compose):
//   - the person's bits are built from their controls (for Write within
//     their entry limits);
//   - every other bit stands as the word was shown: in a file once it was
//     shown, for Write once the module or a file gave it (the framework's
//     account, settingssource.h); a word never given is built whole, within
//     the entry limits, so a page's defaults never reach a module unchecked;
//   - bits of a declared word that neither a field nor its extraBits hold
//     are built as 0 (README, "What Write EEPROM sends").
#include "settingfields.h"

namespace kalvix {

void SettingsBinder::show(int reg, quint16 value)
{
    // A word shown replaces the person's changes of it.
    m_personBits.remove(reg);
    m_shownOnce.insert(reg);
    showWord(reg, value, nullptr);
    if (shownFromModule && word(reg))
        shownFromModule(reg, false);
}

void SettingsBinder::showBits(int reg, quint16 value, quint16 bits)
{
    const WordDecl* w = word(reg);
    if (!w)
        return;
    const quint16 now = static_cast<quint16>((m_shown.value(reg) & ~bits) | (value & bits));
    for (const FieldDecl& f : w->fields)
        if (f.inUseAt(m_release) && (f.mask() & bits) == f.mask()) {
            showField(f, now);
            m_personBits[reg] &= static_cast<quint16>(~f.mask());
        }
    m_shown[reg] = now & w->definedBits();
    if (onShown)
        onShown(reg, m_shown[reg]);
}

void SettingsBinder::personChanged(int reg, quint16 bits)
{
    if (word(reg))
        m_personBits[reg] |= bits;
}

std::optional<quint16> SettingsBinder::fileWord(int reg, QString* why) const
{
    if (!wordUsed(reg))
        return quint16(0);
    // Text boxes without a number (empty before anything was shown): the
    // word they last showed; Write EEPROM refuses them.
    return compose(ValueUse::File, reg, why, !holdsNumbers(reg));
}

std::optional<quint16> SettingsBinder::build(int reg, QString* why) const { return wordFor(ValueUse::Write, reg, why); }

std::optional<quint16> SettingsBinder::wordFor(ValueUse use, int reg, QString* why) const
{
    return compose(use, reg, why, false);
}

std::optional<quint16> SettingsBinder::compose(ValueUse use, int reg, QString* why, bool textsAsShown) const
{
    const WordDecl* w = word(reg);
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::optional<quint16>();
    };
    if (!w)
        return fail(QStringLiteral("no setting register ") + wordKey(reg));
    // A text box without a number refuses the word before any field's limits.
    if (!textsAsShown && !w->notNumericText.isEmpty() && !holdsNumbers(reg))
        return fail(w->notNumericText);
    const quint16 shownWord = m_shown.value(reg);
    // What the person left stands as shown: in a file once the word was
    // shown, for Write once it is the module's or a file's.
    const bool asShown = m_shownOnce.contains(reg) && (use == ValueUse::File || (recorded && recorded(reg)));
    const quint16 person = m_personBits.value(reg);
    if (w->own) {
        const quint16 built = asShown ? person : quint16(0xFFFF);
        const quint16 kept = shownWord & ~built;
        if (!built)
            return kept;
        if (!ownValue)
            return fail(QStringLiteral("no value"));
        const std::optional<int> v = ownValue(reg, built, use, why);
        if (!v)
            return std::nullopt;
        return static_cast<quint16>(kept | (static_cast<quint16>(*v) & built));
    }
    // Bits no control shows keep what was last shown.
    quint16 value = shownWord & w->extraBits;
    for (const FieldDecl& f : w->fields) {
        if (!f.inUseAt(m_release))
            continue; // another release's: its bits are none of the page's
        std::optional<quint16> bits;
        if ((asShown && !(person & f.mask())) || (textsAsShown && f.kind == FieldDecl::Kind::Text))
            bits = static_cast<quint16>(shownWord & f.mask());
        // A file holds the code a list stands for, never one it only shows
        // as another (it could not be loaded); Write EEPROM sends it as given.
        if (bits && use == ValueUse::File && f.kind == FieldDecl::Kind::CodeList
            && f.shownAs.contains(f.valueIn(*bits)))
            bits =
                static_cast<quint16>((static_cast<unsigned>(f.shownAs.value(f.valueIn(*bits))) << f.shift) & f.mask());
        if (!bits)
            bits = fieldBits(f, use, why);
        if (!bits)
            return std::nullopt;
        value = static_cast<quint16>((value & ~f.mask()) | *bits);
    }
    return value;
}

quint16 SettingsBinder::current(int reg) const
{
    const auto v = build(reg);
    return v ? *v : m_shown.value(reg);
}

} // namespace kalvix
