// The declarations of fielddecl.h: the field builders and what a
// declaration says of itself (its bits, its file values, its EEPROM copies).
#include "fielddecl.h"

#include "baudcodes.h"

#include <algorithm>
#include <iterator>

namespace kalvix {

namespace {

// What every field declares: its kind, its control, its tooltip, its bits.
FieldDecl field(FieldDecl::Kind kind, const QString& name, const QString& tooltip, int shift, int width)
{
    // Everything not set here keeps its default from the struct, so each builder sets only what
    // differs. Fields from valueField and codeListField therefore stay Edit::Local unless the
    // caller changes the result.
    FieldDecl f;
    f.kind = kind;
    f.name = name;
    f.tooltip = tooltip;
    f.shift = shift;
    f.width = width;
    return f;
}

} // namespace

FieldDecl flagField(int bit, const QString& name, const QString& caption, const QString& tooltip, FieldDecl::Edit edit)
{
    FieldDecl f = field(FieldDecl::Kind::Flag, name, tooltip, bit, 1);
    f.caption = caption;
    f.edit = edit;
    return f;
}

FieldDecl optionsField(int bit, const QString& offName, const QString& offCaption, const QString& onName,
                       const QString& onCaption, const QString& tooltip, int enabledByBit, FieldDecl::Edit edit)
{
    // Starts as a flag because both buttons share one bit: the off button takes the flag's name
    // and caption, and the on button goes into the second pair. The kind must be overwritten
    // afterwards, or names() would leave out the second button.
    FieldDecl f = flagField(bit, offName, offCaption, tooltip, edit);
    f.kind = FieldDecl::Kind::Options;
    f.enabledByBit = enabledByBit;
    f.name2 = onName;
    f.caption2 = onCaption;
    return f;
}

FieldDecl valueField(int shift, int width, const QString& name, const QString& tooltip, EntryLimits limits)
{
    FieldDecl f = field(FieldDecl::Kind::Value, name, tooltip, shift, width);
    f.limits = limits;
    return f;
}

FieldDecl codeListField(int shift, int width, const QString& name, const QString& tooltip,
                        QList<QPair<int, QString>> items)
{
    FieldDecl f = field(FieldDecl::Kind::CodeList, name, tooltip, shift, width);
    f.items = std::move(items);
    return f;
}

FieldDecl baudListField(int shift, int width, const QString& name, const QString& tooltip)
{
    return codeListField(shift, width, name, tooltip, {});
}

FieldDecl parityField(int shift, const QString& boxName, const QString& evenName, const QString& oddName,
                      const QString& tooltip, FieldDecl::NoParity noParity)
{
    // The width is fixed at 2, so the mask also covers code 3, which noParity deals with.
    FieldDecl f = field(FieldDecl::Kind::Parity, boxName, tooltip, shift, 2);
    f.caption = QStringLiteral("Parity ON/OFF");
    f.name2 = evenName;
    f.caption2 = QStringLiteral("Even");
    f.name3 = oddName;
    f.caption3 = QStringLiteral("Odd");
    // With a title set, messages do not take their wording from the tooltip.
    f.title = QStringLiteral("parity");
    f.edit = FieldDecl::Edit::Local;
    f.noParity = noParity;
    return f;
}

FieldDecl textField(int shift, int width, const QString& name, const QString& tooltip, int decimals, EntryLimits limits,
                    const QString& notNumericText, const QString& outsideText)
{
    FieldDecl f = field(FieldDecl::Kind::Text, name, tooltip, shift, width);
    f.decimals = decimals;
    // A minimum below 0 also makes the field signed, which changes how valueIn reads its bits.
    f.limits = limits;
    f.notNumericText = notNumericText;
    f.outsideText = outsideText;
    f.edit = FieldDecl::Edit::Local;
    return f;
}

QStringList FieldDecl::names() const
{
    switch (kind) {
    case Kind::Options:
        return {name, name2};
    case Kind::Parity:
        return {name, name2, name3};
    default:
        return {name};
    }
}

// For a signed field the top bit of its width is the sign. With shift 4 and width 4, the word
// 0x00E0 gives 14; bit 3 of that is set, so the result is 14 - 16 = -2. Unsigned, it stays 14.
int FieldDecl::valueIn(quint16 word) const
{
    const int v = (word & mask()) >> shift;
    if (isSigned() && (v >> (width - 1)) & 1)
        return v - (1 << width);
    return v;
}

// Fields in bits 0-7 and 8-10 give 0x07FF; extraBits of 0xF800 would complete the word to 0xFFFF.
// An own word has no fields to add up, so it counts as whole.
quint16 WordDecl::definedBits() const
{
    quint16 bits = own ? quint16(0xFFFF) : extraBits;
    // Fields limited to certain firmware releases count too, since no release is considered here.
    for (const FieldDecl& f : fields)
        bits |= f.mask();
    return bits;
}

QString wordKey(int reg) { return QString::number(reg); }

// The title is inserted last, so a percent mark inside it is not taken for a placeholder.
QString wordTip(int reg, const QString& title) { return QStringLiteral("%1 - %2").arg(reg).arg(title); }

QString bitTip(int reg, int bit, const QString& title)
{
    return QStringLiteral("%1.%2 - %3").arg(reg).arg(bit).arg(title);
}

QString lowByteTip(int reg, const QString& title) { return QStringLiteral("%1(L) - %2").arg(reg).arg(title); }

QString highByteTip(int reg, const QString& title) { return QStringLiteral("%1(H) - %2").arg(reg).arg(title); }

// The address always fills bits 0-7 and the baud code starts at bit 8, so baudWidth can be 8 at
// most. The word 0x0205 holds address 5 and baud code 2.
QList<FieldDecl> addressBaudFields(int reg, const QString& addressName, const QString& baudName, int baudWidth)
{
    return {valueField(0, 8, addressName, lowByteTip(reg, QStringLiteral("Module Address")), kAddressLimits),
            baudListField(8, baudWidth, baudName, highByteTip(reg, QStringLiteral("Module Baud Rate")))};
}

QString registerTip(const QString& shape, std::initializer_list<int> regs)
{
    QString tip = shape;
    int n = int(regs.size());
    // From the highest number down, so "%1" never eats the start of "%10".
    for (auto it = std::rbegin(regs); it != std::rend(regs); ++it, --n)
        tip.replace(QLatin1Char('%') + QString::number(n), QString::number(*it));
    return tip;
}

// Positions count from 1 and may be declared in any order. Words at places 3 and then 1 give first
// {0, 0, c} and then {a, 0, c}. If two words claim one place, the later one wins.
QList<int> fileRegistersOf(const QList<WordDecl>& words)
{
    QList<int> regs;
    for (const WordDecl& w : words)
        if (w.filePosition > 0) {
            if (regs.size() < w.filePosition)
                regs.resize(w.filePosition, 0);
            regs[w.filePosition - 1] = w.reg;
        }
    return regs;
}

QList<FileValue> fileValuesOf(const QList<WordDecl>& words)
{
    QList<FileValue> values;
    for (int reg : fileRegistersOf(words)) {
        // A gap carries register 0, which matches nothing as long as no word is declared with
        // register 0.
        const auto w = std::find_if(words.cbegin(), words.cend(), [reg](const WordDecl& d) { return d.reg == reg; });
        // A place no word holds (a register the page does not show) is
        // written "0" and read as whatever it holds.
        if (w == words.cend()) {
            // The filler keeps the values after the gap at their own places in the file.
            values << filelist::zero();
            continue;
        }
        // A signed field that shares its word with others does not count: the number written then
        // stands for the whole word, not for that field.
        const bool oneSigned = w->fields.size() == 1 && w->fields.front().isSigned();
        values << (oneSigned ? filelist::signedWord(wordKey(w->reg)) : filelist::word(wordKey(w->reg)));
    }
    return values;
}

// Words without a file place are included, so the result lines up with `words` index by index.
// Without an explicit copy, 40009 gives 40073.
QList<int> eepromCopiesOf(const QList<WordDecl>& words)
{
    QList<int> copies;
    for (const WordDecl& w : words)
        copies << w.eeprom();
    return copies;
}

QString baudCodeRefusal(int code, int release, const QString& readAdvice)
{
    // Checked first, so the rate lookups below only get codes that have a rate.
    if (!isBaudCode(code))
        return QStringLiteral("%1 is not a baud rate code").arg(code);
    if (release > 0)
        return QStringLiteral("the module's firmware does not offer %1 baud").arg(baudRateOfCode(code));
    // Nothing was said about the module yet: the page offers the rates that
    // every firmware has until it has read the firmware.
    const QString lacks = QStringLiteral("the page's baud list lacks %1 baud until the page has read the module's "
                                         "firmware")
                              .arg(baudRateOfCode(code));
    return readAdvice.isEmpty() ? lacks : lacks + QStringLiteral(". ") + readAdvice;
}

} // namespace kalvix
