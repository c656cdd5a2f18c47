#pragma once
// Settings declared once.
//
// A setting register (a "word") is declared with its register, its EEPROM
// copy, its place in the settings file and the fields it is made of; each
// field names its control and the bits of the word it holds:
//
//   flag        one bit, a check box
//   options     one bit, two option buttons (off, on)
//   value       a clickable label with its entry limits (a number in its bits)
//   codeList    a list whose entries carry codes (the baud list: kept by code
//               when it is rebuilt for another firmware)
//   parity      a parity code in two bits (0 none, 1 even, 2 odd): a check
//               box and its two options, usable only while it is ticked
//   text        a text box the user types a number into (a whole number, or
//               one with decimals: tenths of a volt typed as volts); checked
//               on Enter and on leaving the box, and read when Write EEPROM
//               or a settings file takes the word
//
// A field may belong to some firmware releases only, and the page's
// enabling may switch it only from a release on (FieldDecl::fromRelease);
// a word a smaller model lacks is declared unused (setWordUsed).
//
// From the declaration the binder makes the controls (name, caption,
// tooltip), shows a word on them, builds the word from them (Write EEPROM,
// settings file), checks a word from a settings file and wires the user's
// edits through the page's one edit policy (EditQueue::editBits). A page
// lays the controls out where it likes (control(name)); controls of other
// kinds stay in the page's code.
//
// A settings file holds what the page shows and the page opens every file
// it saves: a value outside its entry limits (a default, a module's odd
// word) is saved and loaded as it stands. Write EEPROM is the one gate to
// the module: it refuses such a value, with the value and the reason.

#include "valueparse.h"
#include "regresult.h"
#include "settingsfile.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QWidget;

namespace kalvix {

class EditQueue;

struct FieldDecl {
    enum class Kind {
        Flag,
        Options,
        Value,
        CodeList,
        Parity,
        Text
    };
    // What a user's change does while the page polls.
    enum class Edit {
        Live,   // read-modify-write of the working register at once
        Local,  // the control only: Write EEPROM sends it later
        Module, // as Live, and idle too: the page keeps the change and the
                // module's working register gets it (EditQueue::IdleEdit::Module)
    };

    Kind kind = Kind::Flag;
    QString name; // objectName (Options: the option that stands for 0; Parity: the box)
    QString caption;
    QString name2; // Options: the option that stands for 1; Parity: "Even"
    QString caption2;
    QString name3; // Parity: "Odd"
    QString caption3;
    QString tooltip;
    // What messages call the field ("safe time"); empty: the words of its
    // tooltip after the register ("40008 - Input Filter": "input filter").
    QString title;
    int shift = 0; // lowest bit of the field in its word
    int width = 1; // bits
    // Value: what may be entered and sent. Limits below 0 make the field a
    // signed (two's complement) number of its width: a scale of -5000 is
    // shown as -5000 and sent as the 16-bit pattern 60536.
    EntryLimits limits{0, 0};
    QList<QPair<int, QString>> items; // CodeList: code and text of each entry
    // CodeList: codes without an entry of their own that show the entry of
    // another code (a range code 3 shown as 2); the list then stands for
    // that code. A settings file may not hold them.
    QMap<int, int> shownAs;
    // CodeList: what a settings file is told of a code without an entry of
    // its own (%1 the code); empty: "<code> is not an entry of <name>".
    QString noEntryText;
    Edit edit = Edit::Local;
    int enabledByBit = -1; // the controls are enabled only while this bit of the word is set
    bool inverted = false; // Flag: a ticked box stands for a clear bit
    // Parity: what the codes without a parity show.
    enum class NoParity {
        KeepOption, // 0 clears the box and the options keep their choice; 3 changes nothing
        EvenOption, // 0 and 3 clear the box and choose "Even"
    };
    NoParity noParity = NoParity::KeepOption;
    // Text: the number typed counts units of its `decimals`-th decimal (1:
    // tenths, typed "2.5" and held as 25) and is shown with that many
    // decimals and the system's decimal sign. As a value's, `limits` bind
    // what Write EEPROM sends; a settings file takes any number its bits hold.
    int decimals = 0;
    // Text: the box's own message for a text that is no number (on Enter,
    // on leaving the box, and Write EEPROM's when the word declares none).
    QString notNumericText;
    // Text: why a number outside the limits, or with more decimals, is
    // refused; %1 the text as typed, blanks around it dropped. Empty: the
    // field's title, the text and its limits.
    QString outsideText;

    // Firmware releases. The field is the module's from `fromRelease` on and
    // below `untilRelease` (0: no bound). At any other release its bits are
    // none of the page's (not shown, not built) and its control is hidden,
    // unless another field of the same control is in use then (a list coded
    // another way from a release on: its entries follow the release).
    int fromRelease = 0;
    int untilRelease = 0;
    // The page's enabling (SettingsBinder::setEnabled) switches the field's
    // controls only from this release on; below it they stay usable.
    int switchedFromRelease = 0;
    // False: the enabling never switches them (usable while the page polls).
    bool switched = true;
    // Usable only from this release on: once the page knows an earlier one
    // (SettingsBinder::setRelease) the controls are off whatever the
    // enabling; the bits stay the page's (shown, built, saved).
    int usableFromRelease = 0;

    quint16 mask() const { return static_cast<quint16>(((1u << width) - 1u) << shift); }
    bool isSigned() const { return (kind == Kind::Value || kind == Kind::Text) && limits.min < 0; }
    // The number this field holds in `word`.
    int valueIn(quint16 word) const;
    bool inUseAt(int release) const { return release >= fromRelease && (untilRelease == 0 || release < untilRelease); }
    // Its control names: one, two options, or a parity box and its options.
    QStringList names() const;
};

// A field the user changed, as its page knows it: by its word and bits.
struct EditedField {
    int reg = 0; // the word's register
    const FieldDecl* decl = nullptr;
    quint16 mask() const { return decl->mask(); }
    // The field holding `mask` of word `r`.
    bool is(int r, quint16 m) const { return reg == r && decl->mask() == m; }
};

// --- declaring fields ---
FieldDecl flagField(int bit, const QString& name, const QString& caption, const QString& tooltip,
                    FieldDecl::Edit edit = FieldDecl::Edit::Live);
// Two option buttons; enabledByBit >= 0: usable only while that bit is set
// (the parity type under the parity flag).
FieldDecl optionsField(int bit, const QString& offName, const QString& offCaption, const QString& onName,
                       const QString& onCaption, const QString& tooltip, int enabledByBit = -1,
                       FieldDecl::Edit edit = FieldDecl::Edit::Live);
FieldDecl valueField(int shift, int width, const QString& name, const QString& tooltip, EntryLimits limits);
FieldDecl codeListField(int shift, int width, const QString& name, const QString& tooltip,
                        QList<QPair<int, QString>> items);
// A baud list in bits shift..shift+width-1; its entries are the page's
// (fillBaudList, baudlist.h), five or seven rates by firmware.
FieldDecl baudListField(int shift, int width, const QString& name, const QString& tooltip);
// The module address in the low byte of `reg` (1 to 255) and the baud list
// in the `baudWidth` bits above it, with their tooltips "40010(L) - Module
// Address" and "40010(H) - Module Baud Rate".
QList<FieldDecl> addressBaudFields(int reg, const QString& addressName, const QString& baudName, int baudWidth);
// A parity code in bits shift..shift+1: the box "Parity ON/OFF" and the
// options "Even" and "Odd", each with `tooltip`; changed on the page only
// (Write EEPROM sends it).
FieldDecl parityField(int shift, const QString& boxName, const QString& evenName, const QString& oddName,
                      const QString& tooltip, FieldDecl::NoParity noParity);

// A text box for a number in bits shift..shift+width-1 (see FieldDecl's
// decimals, limits, notNumericText and outsideText). The page's value is
// the box's text: typing sends nothing, Write EEPROM and a settings file
// read it.
FieldDecl textField(int shift, int width, const QString& name, const QString& tooltip, int decimals, EntryLimits limits,
                    const QString& notNumericText, const QString& outsideText);

struct WordDecl {
    int reg = 0;          // working register, 40009
    int eepromReg = 0;    // its EEPROM copy (0: reg + 64)
    int filePosition = 0; // value number in the settings file (0: not in the file)
    QList<FieldDecl> fields;
    // Bits of the word that no control shows (a flag without a box, the
    // high byte of a whole word): kept as the module or a settings file gave
    // them, sent back by Write EEPROM as last read or loaded, and saved with
    // the rest of the word. A word whose fields and extra bits cover all 16
    // bits is saved and loaded whole.
    quint16 extraBits = 0;
    // A word with text boxes: Write EEPROM's refusal, as it stands, while
    // one of them holds no number ("... fields are not numeric !"); empty:
    // that box's own message, as any other refusal.
    QString notNumericText{};
    // A value of the page's own (no fields: the page shows it on controls
    // of its own and builds it, SettingsBinder::ownValue). The binder keeps
    // its record as of any word.
    bool own = false;

    int eeprom() const { return eepromReg ? eepromReg : reg + 64; }
    quint16 definedBits() const;
};

// The text the settings file and the page's values use for a word: "40009".
QString wordKey(int reg);
// A control's tooltip from the register it shows and its title: the whole
// word "40004 - Safe Time", one bit "40005.7 - Safe state Off/On", the low
// or high byte "40006(L) - Module Address".
QString wordTip(int reg, const QString& title);
QString bitTip(int reg, int bit, const QString& title);
QString lowByteTip(int reg, const QString& title);
QString highByteTip(int reg, const QString& title);
// A tooltip of its own shape that names registers: "%1", "%2", ... in
// `shape` become the registers in `regs`, in order, and nothing else of the
// text changes ("%1.2  - Communication delay answer", "%1-%2 : Counter").
QString registerTip(const QString& shape, std::initializer_list<int> regs);
// The settings-file values of the words that have a file place, in file
// order (each a Word value keyed by its register: the page checks and
// builds it from the declaration). A word that is one signed number is
// written as that number; a place before the last that no word holds is "0".
QList<FileValue> fileValuesOf(const QList<WordDecl>& words);
// The registers of the words with a file place, by place (value 1 first);
// 0 for a place no word holds.
QList<int> fileRegistersOf(const QList<WordDecl>& words);
// The EEPROM copies of the words, in declaration order.
QList<int> eepromCopiesOf(const QList<WordDecl>& words);

// Why a baud list cannot take this code: "7 is not a baud rate code"; at a
// firmware release the page has learned (release above 0), "the module's
// firmware does not offer 2400 baud"; before the page has read its module's
// firmware, that its list lacks the rate until then, and `readAdvice`, how
// the page reads it. Used when the list lacks the code.
QString baudCodeRefusal(int code, int release, const QString& readAdvice);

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

class SettingsBinder : public QObject {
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
    const WordDecl* word(int reg) const;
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
    // The word a settings file holds: what the controls show, a value
    // outside its entry limits included; nothing (with the reason) only when
    // a label holds no whole number its bits can hold, a list has no
    // selection or a text box a number its field cannot take. While a text
    // box of the word holds no number at all (empty before anything was
    // shown), its fields keep the word last shown. A word the module lacks
    // (setWordUsed) is 0.
    std::optional<quint16> fileWord(int reg, QString* why = nullptr) const;
    // The word Write EEPROM sends: as fileWord(), and every value within its
    // entry limits; nothing (with the value and the reason) otherwise.
    std::optional<quint16> build(int reg, QString* why = nullptr) const;
    // build() or fileWord(), as `use` says: the one rule of what a page
    // sends and saves (settingrecord.cpp).
    //
    // The record holds, word by word, the word last shown (as the module or
    // a settings file gave it) and the bits the person changed since. What
    // the person changed is recorded, not inferred from the controls: a
    // field (or a page's own value, personChanged) is his only once he
    // changed it, until a word is shown on it again. Every other bit of a
    // word that was shown stands as it was shown, whatever its control can
    // show (a list code without an entry): a settings file saves it as it
    // stands, and Write EEPROM sends it as it stands when the word is
    // recorded (the module or a settings file gave it; else the page's
    // defaults, held to their entry limits). The person's bits are built
    // from their controls, for Write within their entry limits. Bits of a
    // declared word that no field or extraBits holds are built as 0.
    std::optional<quint16> wordFor(ValueUse use, int reg, QString* why = nullptr) const;
    // The person changed `bits` of word `reg` on the page's own controls (a
    // page's own value): built from them from now on.
    void personChanged(int reg, quint16 bits);
    // The bits of word `reg` the person changed since it was last shown.
    quint16 personBits(int reg) const { return m_personBits.value(reg); }
    // A page's own value built from its controls: at least `bits` of word
    // `reg`, for Write within its entry limits; nothing with the reason when
    // the controls hold no such value.
    std::function<std::optional<int>(int reg, quint16 bits, ValueUse use, QString* why)> ownValue;
    // Why a settings file's `value` (as the file writes it, -32768..65535)
    // cannot stand in this word: not a 16-bit word, bits the word does not
    // have, a code its list does not hold. Empty when it can. The message
    // names the value as given ("-1", not "65535"). A word the module lacks
    // takes any 16-bit word (a file of a larger model; it is not shown).
    QString check(int reg, qint64 value) const;
    // Whether every text box of the word holds a number (a word without
    // one: true).
    bool holdsNumbers(int reg) const;
    // The last word shown or written (what a refused edit goes back to).
    quint16 shown(int reg) const { return m_shown.value(reg); }
    // The word the controls stand for now; the last word shown when a
    // control holds no valid value.
    quint16 current(int reg) const;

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
    // Whether word `reg` stands as the module or a settings file gave it
    // (the framework's account, settingssource.h): its fields the person
    // left go to Write EEPROM as they were shown.
    std::function<bool(int reg)> recorded;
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
    int release() const { return m_release; }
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
    bool wordUsed(int reg) const { return !m_unused.contains(reg); }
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
    // The word from the controls and the record; `textsAsShown`: text
    // fields keep the bits last shown.
    std::optional<quint16> compose(ValueUse use, int reg, QString* why, bool textsAsShown) const;
    std::optional<quint16> fieldBits(const FieldDecl& f, ValueUse use, QString* why) const;
    QString checkField(const FieldDecl& f, qint64 asWritten) const;

    EditQueue& m_edits;
    std::function<bool()> m_polls;
    QList<WordDecl> m_words;
    QMap<QString, QWidget*> m_controls;
    QMap<int, quint16> m_shown;
    QSet<int> m_shownOnce;           // words shown at least once (show())
    QMap<int, quint16> m_personBits; // the fields the person changed since the word was last shown
    int m_release = 0;
    bool m_releaseKnown = false; // setRelease was called
    int m_firmwareRelease = 0;
    bool m_on = true;                           // the last setEnabled
    QSet<int> m_unused;                         // words the module lacks
    QMap<QString, const FieldDecl*> m_filledBy; // whose entries a release-bound list holds
};

} // namespace kalvix
