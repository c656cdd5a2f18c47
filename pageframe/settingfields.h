#pragma once
// The controls of the declared settings (fielddecl.h) and the record behind
// them (settingrecord.h).
//
// From the declaration the binder makes the controls (name, caption,
// tooltip), shows a word on them, builds the word from them (Write EEPROM,
// settings file: the record's one rule, SettingRecord::wordFor), checks a
// word from a settings file and wires the user's edits through the page's
// one edit policy (EditQueue::editBits). A page lays the controls out where
// it likes (control(name)); controls of other kinds stay in the page's code.
//
// A settings file holds what the page shows and the page opens every file
// it saves: a value outside its entry limits (a default, a module's odd
// word) is saved and loaded as it stands. Write EEPROM is the one gate to
// the module: it refuses such a value, with the value and the reason.

#include "fielddecl.h"
#include "settingrecord.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QWidget;

namespace kalvix {

class EditQueue;

// A field the user changed, as its page knows it: by its word and bits.
struct EditedField {
    int reg = 0; // the word's register
    const FieldDecl* decl = nullptr;
    quint16 mask() const { return decl->mask(); }
    // The field holding `mask` of word `r`.
    bool is(int r, quint16 m) const { return reg == r && decl->mask() == m; }
};

// Where a code a list shows came from: the module (its read or polling) or
// a settings file (its load).
enum class CodeFrom {
    Module,
    SettingsFile
};
// A list showing `code` as the module or a file gave it: its entry (by item
// data), or, for a code it does not offer, showCodeWithoutEntry.
void showListCode(QComboBox* list, int code, CodeFrom from);
// A code the list does not offer: no entry, and a tooltip that names it and
// where it came from ("code 5 (module), ...", "code 0 (settings file), ...").
void showCodeWithoutEntry(QComboBox* list, int code, CodeFrom from);
// An entry stands for the list's code again: its own tooltip back.
void restoreListTip(QComboBox* list);

// The binder: the controls of a page's declared words, and the record
// (SettingRecord) of what the module, a settings file and the person gave
// them. What Write EEPROM sends and a settings file holds is the record's
// wordFor().
class SettingsBinder : public QObject, public SettingRecord {
    Q_OBJECT
public:
    // The binder sends the user's live edits through `edits` while `polls`
    // says the page polls its module; `owner` (the page) owns it.
    SettingsBinder(QObject* owner, EditQueue& edits, std::function<bool()> polls, QList<WordDecl> words);

    // The control a field declared (nullptr for an unknown name).
    QWidget* control(const QString& name) const;
    template <class T>
    T* control(const QString& name) const
    {
        return qobject_cast<T*>(control(name));
    }

    const QList<WordDecl>& words() const { return m_words; }
    const WordDecl* word(int reg) const override;
    // The declaration whose EEPROM copy is `reg`.
    const WordDecl* wordOfCopy(int reg) const;

    // Shows a word on its controls (a device read's, a settings file's);
    // nothing is sent. Every bit of the word replaces the one before, the
    // extra bits among them.
    void show(int reg, quint16 value);
    // Shows only the fields wholly within `bits` (a display that leaves a
    // field as it is); the word is not counted as shown from the module,
    // and the fields outside `bits` keep their word and their record.
    void showBits(int reg, quint16 value, quint16 bits);
    // Why a settings file's `value` (as the file writes it, -32768..65535)
    // cannot stand in this word: not a 16-bit word, bits the word does not
    // have, a code its list does not hold. Empty when it can. The message
    // names the value as given ("-1", not "65535"). A word the module lacks
    // takes any 16-bit word (a file of a larger model; it is not shown).
    QString check(int reg, qint64 value) const;
    bool holdsNumbers(int reg) const override;

    // Where the words shown now come from (a list names it with a code it
    // lacks); unset: the module.
    std::function<CodeFrom()> shownFrom;
    // The page's own reaction to a word being shown (extra labels, enable
    // rules): called after show() and after a live edit.
    std::function<void(int reg, quint16 value)> onShown;
    // The framework's account of where the words come from (settingssource.h):
    // told of every word shown through show() (`answer` false; the page's
    // display of a module's block says whether it was the module's) and of
    // the module's answer to a live edit (`answer` true). A word the binder
    // shows again itself (an edit turned down or not taken) is not told.
    std::function<void(int reg, bool answer)> shownFromModule;
    // A page that decides a field's new bits itself (not from its control):
    // the bits the user's change stands for, or nothing to turn it down.
    std::function<std::optional<quint16>(const EditedField& field, quint16 bits)> editFilter;
    // After a user's change was applied (to the page, or to the module while
    // polling: `applied` false when the module kept its word).
    std::function<void(const EditedField& field, quint16 bits, bool applied)> onEdited;
    // Of these flag boxes at least one stays ticked: the user's unticking of
    // the last one (mouse or keyboard) is turned back. Goes before an
    // editFilter the page already set.
    void keepOneTicked(const QStringList& boxes);

    // --- firmware, used words and enabling ---
    // The module's firmware release (0 until the page learns it): which
    // fields are in use, their controls shown or hidden; a list coded
    // another way from now on is filled with that coding's entries, none
    // selected until a word is shown.
    void setRelease(int release);
    int release() const override { return m_release; }
    // The firmware release the page learned from its module and set its
    // lists up for (setRelease, or a page's own firmware check); 0 while it
    // has read none. A file's baud code a list lacks is refused by it.
    void setFirmwareRelease(int release) { m_firmwareRelease = release; }
    // How the page reads its module (settingsReadAdvice): told with a code
    // its list lacks before the page has read the firmware.
    std::function<QString()> readAdvice;
    // A word the module lacks (a channel a smaller model has not): its
    // controls are off whatever the enabling; Write EEPROM leaves it out.
    void setWordUsed(int reg, bool used);
    bool wordUsed(int reg) const override { return !m_unused.contains(reg); }
    // The page's settings controls on or off (EnableControls): every field
    // the enabling switches at this release (the others stay usable), a
    // parity box's options only while it is ticked; a field the release is
    // too old for stays off.
    void setEnabled(bool on);
    // A list's declared entries again (a page whose list showed other texts
    // until the module was read), the selection kept.
    void refill(const QString& name);

private:
    void makeControl(const FieldDecl& f);
    // One builder a field kind: the field's controls, named, in the control
    // map and wired to the user's edits.
    void makeFlag(const FieldDecl& f);
    void makeOptions(const FieldDecl& f);
    void makeParity(const FieldDecl& f);
    void makeValue(const FieldDecl& f);
    void makeCodeList(const FieldDecl& f);
    void makeText(const FieldDecl& f);
    // A field's control named, with its tooltip, in the control map.
    void addControl(QWidget* control, const QString& name, const QString& tooltip);
    // The user has set the field's control: its bits, when it holds a
    // valid value, go to the page or the module.
    void commitField(const WordDecl& w, const FieldDecl& f);
    // The field of a control in use at the current release, and its word.
    std::pair<const WordDecl*, const FieldDecl*> fieldInUse(const QString& name) const;
    void userChanged(const WordDecl& w, const FieldDecl& f, quint16 bits);
    // Shows a word on the fields in use (but `except`, the one the user has
    // just set).
    void showWord(int reg, quint16 value, const FieldDecl* except);
    void showField(const FieldDecl& f, quint16 value);
    void syncParity(const FieldDecl& f);
    void applyEnabled();
    void fillList(const FieldDecl& f, bool keep);
    std::optional<quint16> fieldBits(const FieldDecl& f, ValueUse use, QString* why) const override;
    QString checkField(const FieldDecl& f, qint64 asWritten) const;

    EditQueue& m_edits;
    std::function<bool()> m_polls;
    QList<WordDecl> m_words;
    QMap<QString, QWidget*> m_controls;
    int m_release = 0;
    bool m_releaseKnown = false; // setRelease was called
    int m_firmwareRelease = 0;
    bool m_on = true;                           // the last setEnabled
    QSet<int> m_unused;                         // words the module lacks
    QMap<QString, const FieldDecl*> m_filledBy; // whose entries a release-bound list holds
};

} // namespace kalvix
