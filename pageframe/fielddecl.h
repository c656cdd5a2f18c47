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
// a word a smaller model lacks is declared unused
// (SettingsBinder::setWordUsed). The declarations are plain data: the
// record (settingrecord.h) and the binder (settingfields.h) work from them.

#include "valueparse.h"
#include "settingsfile.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace kalvix {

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
    // of its own and builds it, SettingRecord::ownValue). The record keeps
    // it as any word.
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

} // namespace kalvix
