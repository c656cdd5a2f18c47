// The record of a page's settings words and the one rule of what goes back
// (settingrecord.h).
#include "settingrecord.h"

namespace kalvix {

void SettingRecord::shownWhole(int reg)
{
    m_personBits.remove(reg);
    m_shownWhole.insert(reg);
}

void SettingRecord::personChanged(int reg, quint16 bits)
{
    if (word(reg))
        m_personBits[reg] |= bits;
}

void SettingRecord::personLeft(int reg, quint16 bits) { m_personBits[reg] &= static_cast<quint16>(~bits); }

std::optional<quint16> SettingRecord::wordFor(int reg, ValueUse use, QString* why) const
{
    if (use == ValueUse::File && !wordUsed(reg))
        return quint16(0);
    // Text boxes without a number (empty before anything was shown): in a
    // file the word they last showed; Write EEPROM refuses them.
    const bool textsAsShown = use == ValueUse::File && !holdsNumbers(reg);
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
    const quint16 shownWord = shown(reg);
    // What the person left stands as shown: in a file once the word was
    // shown, for Write once it is the module's or a file's.
    const bool asShown = m_shownWhole.contains(reg) && (use == ValueUse::File || (recorded && recorded(reg)));
    const quint16 person = personBits(reg);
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
        if (!f.inUseAt(release()))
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

} // namespace kalvix
