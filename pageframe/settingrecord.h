#pragma once
// The record of a page's settings words and the one rule of what goes back
// to the module and into a settings file.
//
// For each word (a declared setting, or a value of the page's own) the
// record holds the word last shown, as the module or a settings file gave
// it, and the bits the person changed since. What the person changed is
// recorded, not inferred from the controls: a field (or a page's own value,
// personChanged) is his only once he changed it, until the word is shown
// whole again. Write EEPROM and a settings file take a word by one rule
// (wordFor):
//   - the person's bits are built from their controls (for Write within
//     their entry limits);
//   - every other bit stands as the word was shown, whatever its control
//     can show (a list code without an entry): in a file once it was shown,
//     for Write once the module or a file gave it (the framework's account,
//     settingssource.h); a word never given is built whole, within the
//     entry limits, so a page's defaults never reach a module unchecked;
//   - bits of a declared word that neither a field nor its extraBits hold
//     are built as 0 (README, "What Write EEPROM sends").
//
// The record knows the words by their declarations (fielddecl.h) and reads
// their controls through the binder that shows them (SettingsBinder,
// settingfields.h), which keeps it up to date.

#include "fielddecl.h"
#include "valueparse.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace kalvix {

class SettingRecord {
public:
    virtual ~SettingRecord() = default;

    // The word `use` takes of word `reg` by the one rule. ValueUse::Write:
    // what Write EEPROM sends, every value the person changed within its
    // entry limits. ValueUse::File: what a settings file holds, what the
    // controls show, a value outside its entry limits included; while a
    // text box of the word holds no number at all (empty before anything
    // was shown) its fields keep the word last shown, and a word the module
    // lacks (wordUsed) is 0. Nothing, with the value and the reason, when a
    // control holds no value `use` can take: a label without a whole number
    // its bits can hold, a list without a selection, a text box without a
    // number its field can take.
    std::optional<quint16> wordFor(int reg, ValueUse use, QString* why = nullptr) const;
    // The last word shown or written (what a refused edit goes back to).
    quint16 shown(int reg) const { return m_shown.value(reg); }
    // The bits of word `reg` the person changed since it was last shown
    // whole.
    quint16 personBits(int reg) const { return m_personBits.value(reg); }
    // The person changed `bits` of word `reg` (on a declared control, or on
    // the page's own controls for a page's own value): built from the
    // controls from now on.
    void personChanged(int reg, quint16 bits);

    // Whether word `reg` stands as the module or a settings file gave it
    // (the framework's account, settingssource.h): its fields the person
    // left go to Write EEPROM as they were shown.
    std::function<bool(int reg)> recorded;
    // A page's own value built from its controls: at least `bits` of word
    // `reg`, for Write within its entry limits; nothing with the reason when
    // the controls hold no such value.
    std::function<std::optional<int>(int reg, quint16 bits, ValueUse use, QString* why)> ownValue;

    // --- what the record reads of the words (SettingsBinder) ---
    // The declaration of word `reg` (nullptr for none).
    virtual const WordDecl* word(int reg) const = 0;
    // Whether the module has word `reg` (a smaller model lacks some).
    virtual bool wordUsed(int reg) const = 0;
    // The firmware release whose fields are in use.
    virtual int release() const = 0;
    // Whether every text box of the word holds a number (a word without
    // one: true).
    virtual bool holdsNumbers(int reg) const = 0;

protected:
    // The bits of field `f` as its control holds them, for Write within its
    // entry limits; nothing, with the reason, when it holds no such value.
    virtual std::optional<quint16> fieldBits(const FieldDecl& f, ValueUse use, QString* why) const = 0;

    // Word `reg` was shown whole (a device read's, a settings file's, the
    // page's own): the person's changes of it are gone.
    void shownWhole(int reg);
    // The page shows `word` on word `reg` (shown whole, a display of part of
    // it, an edit): which bits are the person's stays as it is.
    void setShown(int reg, quint16 word) { m_shown[reg] = word; }
    // `bits` of word `reg` are no longer the person's (shown again as they
    // came, or his change was not taken).
    void personLeft(int reg, quint16 bits);

private:
    QMap<int, quint16> m_shown;
    QSet<int> m_shownWhole;          // words shown whole at least once
    QMap<int, quint16> m_personBits; // the bits the person changed since the word was last shown whole
};

} // namespace kalvix
