/*
 * Keeps a page's controls and its 16-bit register words in step. The constructor makes the
 * controls from the declared fields; show() and showBits() spread a word over them, and
 * fieldBits() turns a control back into bits. A user's edit ends in userChanged(), which asks the
 * edit filter and then either queues the change for the module or keeps it on the page. Fields of
 * different releases can share one control, so the handlers capture a name and look up the field
 * in use when the event comes.
 */
#include "settingfields.h"

#include "baudcodes.h"
#include "baudlist.h"
#include "editqueue.h"
#include "lamp.h"
#include "leavecheck.h"
#include "regresult.h"
#include "ui.h"
#include "valueentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace kalvix {

namespace {

// What a message calls a field: its title, else its tooltip's words after
// the register ("40008 - Input Filter": "input filter"), else its control's
// name.
QString fieldTitle(const FieldDecl& f)
{
    if (!f.title.isEmpty())
        return f.title;
    // Section 1 onwards is all that follows the first separator; a tooltip without " - " gives an
    // empty text and the control's name is used.
    const QString t = f.tooltip.section(QStringLiteral(" - "), 1).trimmed().toLower();
    return t.isEmpty() ? f.name : t;
}

// Every number a field's bits can hold.
EntryLimits bitRange(const FieldDecl& f)
{
    // A signed field of width 8 holds -128 to 127, an unsigned one 0 to 255. The shift is done in
    // int, so a width of 16 gives 65535 without overflow.
    return f.isSigned() ? EntryLimits{-(1 << (f.width - 1)), (1 << (f.width - 1)) - 1}
                        : EntryLimits{0, (1 << f.width) - 1};
}

// Why a text box's number cannot stand in its field, held to `l`.
QString textOutside(const FieldDecl& f, const QString& text, EntryLimits l)
{
    if (!f.outsideText.isEmpty())
        return f.outsideText.arg(text.trimmed());
    return QStringLiteral("the %1 \"%2\" is not a number from %3 to %4")
        .arg(fieldTitle(f), text.trimmed(), unitsText(l.min, f.decimals), unitsText(l.max, f.decimals));
}

// The tooltip a list was given, kept while it names a code it lacks.
const char* const kDeclaredTip = "kalvixDeclaredTip";

} // namespace

void restoreListTip(QComboBox* list)
{
    // The property exists only while a note about a missing code is on show. Setting it to an
    // invalid QVariant removes it, so a second call changes nothing.
    const QVariant tip = list->property(kDeclaredTip);
    if (tip.isValid()) {
        list->setToolTip(tip.toString());
        list->setProperty(kDeclaredTip, QVariant());
    }
}

void showListCode(QComboBox* list, int code, CodeFrom from)
{
    // findData() gives -1 for a code without an entry, and setCurrentIndex(-1) then clears the
    // selection, so no entry stands for a code it does not mean.
    const int at = list->findData(code);
    list->setCurrentIndex(at);
    if (at >= 0)
        restoreListTip(list);
    else
        showCodeWithoutEntry(list, code, from);
}

void showCodeWithoutEntry(QComboBox* list, int code, CodeFrom from)
{
    list->setCurrentIndex(-1);
    // Saved only the first time: with a second missing code the tooltip already contains the note,
    // and saving it again would pile note upon note.
    if (!list->property(kDeclaredTip).isValid())
        list->setProperty(kDeclaredTip, list->toolTip());
    const QString declared = list->property(kDeclaredTip).toString();
    const QString note =
        QStringLiteral("code %1 (%2), not an entry of this list: kept as it stands until "
                       "another entry is chosen")
            .arg(code)
            .arg(from == CodeFrom::SettingsFile ? QStringLiteral("settings file") : QStringLiteral("module"));
    list->setToolTip(declared.isEmpty() ? note : declared + QLatin1Char('\n') + note);
}

// ---------------------------------------------------------------------------

SettingsBinder::SettingsBinder(QObject* owner, EditQueue& edits, std::function<bool()> polls, QList<WordDecl> words)
    : QObject(owner), m_edits(edits), m_polls(std::move(polls)), m_words(std::move(words))
{
    // The lookups hand out pointers into m_words, and queued edits hold them until their answer
    // comes, so the list must stay unchanged once the controls are made.
    for (const WordDecl& w : std::as_const(m_words))
        for (const FieldDecl& f : w.fields)
            makeControl(f);
}

// Null for a name that no field declares.
QWidget* SettingsBinder::control(const QString& name) const { return m_controls.value(name); }

const WordDecl* SettingsBinder::word(int reg) const
{
    for (const WordDecl& w : m_words)
        if (w.reg == reg)
            return &w;
    return nullptr;
}

const WordDecl* SettingsBinder::wordOfCopy(int reg) const
{
    // Searches by the register of the word's EEPROM copy, where word() searches by the word's own
    // register.
    for (const WordDecl& w : m_words)
        if (w.eeprom() == reg)
            return &w;
    return nullptr;
}

std::pair<const WordDecl*, const FieldDecl*> SettingsBinder::fieldInUse(const QString& name) const
{
    // Several fields may carry the same name for different releases; the first declared one in use
    // at m_release is taken. Both pointers are null together, so callers need to test only the
    // field.
    for (const WordDecl& w : m_words)
        for (const FieldDecl& f : w.fields)
            if (f.inUseAt(m_release) && f.names().contains(name))
                return {&w, &f};
    return {nullptr, nullptr};
}

void SettingsBinder::makeControl(const FieldDecl& f)
{
    // The first declaration of a name makes the control and gives it its caption, tooltip and
    // starting value; later ones only reuse it.
    if (m_controls.contains(f.name))
        return; // the same control coded another way at other releases
    switch (f.kind) {
    case FieldDecl::Kind::Flag:
        makeFlag(f);
        break;
    case FieldDecl::Kind::Options:
        makeOptions(f);
        break;
    case FieldDecl::Kind::Parity:
        makeParity(f);
        break;
    case FieldDecl::Kind::Value:
        makeValue(f);
        break;
    case FieldDecl::Kind::CodeList:
        makeCodeList(f);
        break;
    case FieldDecl::Kind::Text:
        makeText(f);
        break;
    }
    // A field of later releases stays hidden until the page's module has one.
    if ((f.fromRelease || f.untilRelease) && !f.inUseAt(m_release))
        for (const QString& n : f.names())
            m_controls.value(n)->setVisible(false);
}

void SettingsBinder::addControl(QWidget* control, const QString& name, const QString& tooltip)
{
    // The object name is also the key by which the settings files find the control. The control
    // has no parent here and gets one when it is placed in a layout.
    control->setObjectName(name);
    control->setToolTip(tooltip);
    m_controls.insert(name, control);
}

// Reads the field back from its controls and passes it on as an edit. If no valid value can be
// read, the bits are only marked as changed by the person: no filter is asked, nothing is queued
// and onEdited is not called.
void SettingsBinder::commitField(const WordDecl& w, const FieldDecl& f)
{
    // A valid value goes through the page's edit filter, which may turn it
    // down; one the control cannot stand for is his all the same.
    if (const auto bits = fieldBits(f, ValueUse::Write, nullptr))
        userChanged(w, f, *bits);
    else
        personChanged(w.reg, f.mask());
}

void SettingsBinder::makeFlag(const FieldDecl& f)
{
    auto* box = new QCheckBox(f.caption);
    addControl(box, f.name, f.tooltip);
    box->setChecked(f.inverted); // stands for a clear bit
    // clicked: the user's committed toggle (mouse or keyboard), never the
    // program's setChecked.
    connect(box, &QCheckBox::clicked, this, [this, key = f.name](bool on) {
        const auto [word, field] = fieldInUse(key);
        // A tick sets the bit unless the field is inverted. For an inverted flag, ticking gives
        // true != true, which is false, and so 0.
        if (field)
            userChanged(*word, *field, on != field->inverted ? field->mask() : 0);
    });
}

void SettingsBinder::makeOptions(const FieldDecl& f)
{
    auto* off = new QRadioButton(f.caption);
    auto* on = new QRadioButton(f.caption2);
    addControl(off, f.name, f.tooltip);
    addControl(on, f.name2, f.tooltip);
    // Stands for a clear bit, the state before any word is shown.
    off->setChecked(true);
    // A radio button also reports clicked when it is already selected, so userChanged() can be
    // given bits that change nothing.
    for (QRadioButton* option : {off, on})
        connect(option, &QRadioButton::clicked, this, [this, key = f.name, option, on] {
            const auto [word, field] = fieldInUse(key);
            if (field)
                userChanged(*word, *field, option == on ? field->mask() : 0);
        });
}

void SettingsBinder::makeParity(const FieldDecl& f)
{
    auto* box = new QCheckBox(f.caption);
    auto* even = new QRadioButton(f.caption2);
    auto* odd = new QRadioButton(f.caption3);
    addControl(box, f.name, f.tooltip);
    addControl(even, f.name2, f.tooltip);
    addControl(odd, f.name3, f.tooltip);
    // One option has to be chosen from the start, so that ticking the box at once means a definite
    // parity, here code 1.
    even->setChecked(true);
    // The three buttons share one handler because they form one code, which commitField() reads
    // from all of them together.
    auto changed = [this, key = f.name] {
        const auto [word, field] = fieldInUse(key);
        if (!field)
            return;
        syncParity(*field);
        commitField(*word, *field);
    };
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(box), static_cast<QAbstractButton*>(even), static_cast<QAbstractButton*>(odd)})
        connect(b, &QAbstractButton::clicked, this, changed);
    // The box starts unticked, so both options start disabled.
    syncParity(f);
}

void SettingsBinder::makeValue(const FieldDecl& f)
{
    // The starting number is 0, or the lower limit where that is above 0: limits from -10 start at
    // 0, limits from 5 at 5.
    auto* label = new ClickableLabel(QString::number(std::max(f.limits.min, 0)));
    addControl(label, f.name, f.tooltip);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(50);
    label->setCursor(Qt::PointingHandCursor);
    connect(label, &ClickableLabel::clicked, this, [this, key = f.name, label] {
        const auto [word, field] = fieldInUse(key);
        // The limits come from the field in use at the time of the click. commitField() reads the
        // number back from the label's text.
        if (field && EnterValue(label, field->limits))
            commitField(*word, *field);
    });
}

void SettingsBinder::makeCodeList(const FieldDecl& f)
{
    auto* list = new QComboBox;
    addControl(list, f.name, f.tooltip);
    // An empty item list marks a field whose entries come from fillBaudList(); refill() leaves
    // such a list alone and checkField() words its refusal through baudCodeRefusal().
    if (f.items.isEmpty()) {
        fillBaudList(list, false);
    } else {
        // Filling without keeping leaves nothing selected, hence the explicit choice of the first
        // entry.
        fillList(f, false);
        list->setCurrentIndex(0);
    }
    // activated: a choice of the user's, never the program's selection.
    connect(list, &QComboBox::activated, this, [this, key = f.name, list] {
        // Once an entry is chosen, the note about a kept code no longer holds and must go,
        // whatever becomes of the edit.
        restoreListTip(list);
        const auto [word, field] = fieldInUse(key);
        if (field)
            commitField(*word, *field);
    });
}

void SettingsBinder::makeText(const FieldDecl& f)
{
    auto* box = new QLineEdit;
    addControl(box, f.name, f.tooltip);
    // Enter and leaving the box: a text that is no number gets the box's
    // message and stays; a number takes the system's decimal sign.
    auto check = [box, notNumeric = f.notNumericText] {
        if (!isNumberText(box->text())) {
            msgBox(notNumeric, MsgIcon::Exclamation);
            return;
        }
        // setText() moves the cursor and clears the undo history, so it is called only where the
        // text really differs.
        const QString shown = withSystemDecimalSign(box->text());
        if (shown != box->text())
            box->setText(shown);
    };
    checkOnLeave(box, check);
    connect(box, &QLineEdit::returnPressed, this, check);
    // textEdited: the person's typing, never the program's setText.
    connect(box, &QLineEdit::textEdited, this, [this, key = f.name] {
        // Typing only marks the bits as the person's. A half-typed text need not be a number yet,
        // so it is neither filtered nor queued here; fieldBits() judges it when the value is
        // wanted.
        if (const auto [word, field] = fieldInUse(key); field)
            personChanged(word->reg, field->mask());
    });
}

void SettingsBinder::fillList(const FieldDecl& f, bool keep)
{
    auto* list = control<QComboBox>(f.name);
    if (!list)
        return;
    // Has to be read before clear(), which removes the entry together with its data.
    const QVariant code = list->currentData();
    const QSignalBlocker quiet(list);
    list->clear();
    for (const auto& [c, text] : f.items)
        list->addItem(text, c);
    // If the kept code is not among the new entries, findData() gives -1 and the list is left
    // without a selection.
    list->setCurrentIndex(keep ? list->findData(code) : -1);
}

void SettingsBinder::refill(const QString& name)
{
    if (const auto [w, f] = fieldInUse(name); f && f->kind == FieldDecl::Kind::CodeList && !f->items.isEmpty())
        fillList(*f, true);
}

void SettingsBinder::syncParity(const FieldDecl& f)
{
    // The options are usable only while the box is ticked (and usable).
    const auto* box = control<QCheckBox>(f.name);
    const bool on = box && box->isChecked() && box->isEnabled();
    for (const QString& n : {f.name2, f.name3})
        if (QWidget* option = control(n))
            option->setEnabled(on);
}

void SettingsBinder::showField(const FieldDecl& f, quint16 value)
{
    const int v = f.valueIn(value);
    switch (f.kind) {
    case FieldDecl::Kind::Flag:
        if (auto* b = control<QCheckBox>(f.name)) {
            const QSignalBlocker quiet(b);
            // The reverse of the click handler: a set bit shows as a tick, or as no tick where the
            // flag is inverted.
            b->setChecked((v != 0) != f.inverted);
        }
        break;
    case FieldDecl::Kind::Parity: {
        auto* box = control<QCheckBox>(f.name);
        auto* even = control<QRadioButton>(f.name2);
        auto* odd = control<QRadioButton>(f.name3);
        if (!box || !even || !odd)
            break;
        // Codes 0 and 3 both stand for no parity, but only 3 can leave the controls wholly
        // untouched, by KeepOption.
        const bool none = v == 0 || v == 3;
        if (v == 3 && f.noParity == FieldDecl::NoParity::KeepOption)
            break; // no parity code: the controls stay as they are
        const QSignalBlocker quiet(box);
        box->setChecked(!none);
        // Code 2 selects odd and 1 even. For 0 or 3 even is selected only where the field asks for
        // it; otherwise the option chosen before stays, ready for the box to be ticked again.
        if (v == 2)
            odd->setChecked(true);
        else if (v == 1 || f.noParity == FieldDecl::NoParity::EvenOption)
            even->setChecked(true);
        syncParity(f);
        break;
    }
    case FieldDecl::Kind::Options: {
        auto* off = control<QRadioButton>(f.name);
        auto* on = control<QRadioButton>(f.name2);
        if (!off || !on)
            break;
        (v ? on : off)->setChecked(true);
        // The enabling bit belongs to the same word but lies outside this field's value, so
        // showField() must be given the whole word. With enabledByBit 3 the options are usable
        // when value & 8 is not zero.
        if (f.enabledByBit >= 0) {
            const bool usable = value & (1u << f.enabledByBit);
            off->setEnabled(usable);
            on->setEnabled(usable);
        }
        break;
    }
    case FieldDecl::Kind::Value:
        if (auto* l = control<QLabel>(f.name))
            l->setText(QString::number(v));
        break;
    case FieldDecl::Kind::CodeList:
        if (auto* c = control<QComboBox>(f.name)) {
            const QSignalBlocker quiet(c);
            // shownAs lets one code appear as another's entry; a code without a mapping stands for
            // itself. Without a shownFrom callback the note names the module as the source.
            showListCode(c, f.shownAs.value(v, v), shownFrom ? shownFrom() : CodeFrom::Module);
        }
        break;
    case FieldDecl::Kind::Text:
        if (auto* e = control<QLineEdit>(f.name))
            e->setText(unitsText(v, f.decimals));
        break;
    }
}

void SettingsBinder::showWord(int reg, quint16 value, const FieldDecl* except)
{
    const WordDecl* w = word(reg);
    if (!w)
        return;
    // `except` is the field whose control already shows the wanted value; it is left alone while
    // the rest of the word is redrawn.
    for (const FieldDecl& f : w->fields)
        if (&f != except && f.inUseAt(m_release))
            showField(f, value);
    // Bits that no field defines are dropped, so the remembered word holds declared bits only. It
    // is stored before onShown runs, so the callback finds the new value.
    setShown(reg, static_cast<quint16>(value & w->definedBits()));
    if (onShown)
        onShown(reg, shown(reg));
}

void SettingsBinder::show(int reg, quint16 value)
{
    // A word shown replaces the person's changes of it.
    shownWhole(reg);
    showWord(reg, value, nullptr);
    // showWord() ignores an undeclared register, so it must not be reported either. False tells
    // the callback that this is not the answer to an edit.
    if (shownFromModule && word(reg))
        shownFromModule(reg, false);
}

void SettingsBinder::showBits(int reg, quint16 value, quint16 bits)
{
    const WordDecl* w = word(reg);
    if (!w)
        return;
    // Takes the chosen bits from `value` and the others from the word last shown: shown 0x0012,
    // value 0x0301 and bits 0x0300 give 0x0312.
    const quint16 now = static_cast<quint16>((shown(reg) & ~bits) | (value & bits));
    // A field is redrawn, and its mark as the person's change removed, only when its whole mask
    // lies within `bits`; part of a field is no value to show.
    for (const FieldDecl& f : w->fields)
        if (f.inUseAt(m_release) && (f.mask() & bits) == f.mask()) {
            showField(f, now);
            personLeft(reg, f.mask());
        }
    setShown(reg, static_cast<quint16>(now & w->definedBits()));
    if (onShown)
        onShown(reg, shown(reg));
}

bool SettingsBinder::holdsNumbers(int reg) const
{
    const WordDecl* w = word(reg);
    // An undeclared register has no text box that could hold a wrong text.
    if (!w)
        return true;
    for (const FieldDecl& f : w->fields)
        if (f.kind == FieldDecl::Kind::Text && f.inUseAt(m_release)) {
            const auto* e = control<QLineEdit>(f.name);
            if (!isNumberText(e ? e->text() : QString()))
                return false;
        }
    return true;
}

std::optional<quint16> SettingsBinder::fieldBits(const FieldDecl& f, ValueUse use, QString* why) const
{
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return std::optional<quint16>();
    };
    int v = 0;
    switch (f.kind) {
    case FieldDecl::Kind::Flag: {
        const auto* b = control<QCheckBox>(f.name);
        // A missing box counts as unticked, which for an inverted flag is a set bit.
        v = (b && b->isChecked()) != f.inverted ? 1 : 0;
        break;
    }
    case FieldDecl::Kind::Options: {
        const auto* on = control<QRadioButton>(f.name2);
        v = on && on->isChecked() ? 1 : 0;
        break;
    }
    case FieldDecl::Kind::Parity: {
        const auto* box = control<QCheckBox>(f.name);
        const auto* odd = control<QRadioButton>(f.name3);
        // The unticked box wins over the options, which keep their choice while disabled. The
        // result is 0, 1 or 2; code 3 is not produced from the controls.
        v = !box || !box->isChecked() ? 0 : odd && odd->isChecked() ? 2 : 1;
        break;
    }
    case FieldDecl::Kind::Value: {
        // A file takes any number of the field's bits, as the page shows them.
        const auto* l = control<QLabel>(f.name);
        const auto n = labelNumber(fieldTitle(f), l ? l->text() : QString(), f.limits, bitRange(f), use, why);
        if (!n)
            return std::nullopt;
        v = *n;
        break;
    }
    case FieldDecl::Kind::Text: {
        // The number typed with no more decimals than the field counts; as
        // a label's value, within its limits for Write, any its bits hold
        // for a file.
        const auto* e = control<QLineEdit>(f.name);
        const QString text = e ? e->text() : QString();
        if (!isNumberText(text))
            return fail(f.notNumericText);
        const EntryLimits l = use == ValueUse::Write ? f.limits : bitRange(f);
        // The number is compared with the limits while it is still 64 bits wide; only then is it
        // narrowed to int.
        const std::optional<qint64> units = decimalUnits(text, f.decimals);
        if (!units || *units < l.min || *units > l.max)
            return fail(textOutside(f, text, l));
        v = static_cast<int>(*units);
        break;
    }
    case FieldDecl::Kind::CodeList: {
        const auto* c = control<QComboBox>(f.name);
        // Stays false when nothing is selected or the entry's data is no number, so both cases
        // fail alike instead of yielding code 0.
        bool ok = false;
        v = c && c->currentIndex() >= 0 ? c->currentData().toInt(&ok) : 0;
        if (!ok)
            return fail(QStringLiteral("no %1 is selected").arg(fieldTitle(f)));
        break;
    }
    }
    // Going through unsigned lets a negative value be shifted and cut to its field: -2 in a field
    // of mask 0x00F0 and shift 4 becomes 0x00E0.
    return static_cast<quint16>((static_cast<unsigned>(v) << f.shift) & f.mask());
}

QString SettingsBinder::checkField(const FieldDecl& f, qint64 asWritten) const
{
    const int v = f.valueIn(static_cast<quint16>(asWritten & 0xFFFF));
    switch (f.kind) {
    case FieldDecl::Kind::Flag:
    case FieldDecl::Kind::Options:
    case FieldDecl::Kind::Value: // any number of its bits; Write EEPROM checks the limits
    case FieldDecl::Kind::Text:
        return {};
    case FieldDecl::Kind::Parity:
        return v == 3 ? QStringLiteral("3 is not a parity code") : QString();
    case FieldDecl::Kind::CodeList: {
        // The entries the list holds now; a list coded by release, the
        // entries of this release's coding (it may still hold another's).
        bool held = false;
        if (f.fromRelease || f.untilRelease) {
            for (const auto& [code, text] : f.items)
                held = held || code == v;
        } else {
            const auto* c = control<QComboBox>(f.name);
            // A list control that is missing raises no objection.
            held = !c || c->findData(v) >= 0;
        }
        if (held)
            return {};
        if (f.items.isEmpty())
            return baudCodeRefusal(v, m_firmwareRelease, readAdvice ? readAdvice() : QString());
        if (!f.noEntryText.isEmpty())
            return f.noEntryText.arg(v);
        // A list that is the whole word is named by the word as written.
        return QStringLiteral("%1 is not an entry of %2").arg(f.mask() == 0xFFFF ? asWritten : v).arg(f.name);
    }
    }
    return {};
}

QString SettingsBinder::check(int reg, qint64 value) const
{
    const WordDecl* w = word(reg);
    if (!w)
        return QStringLiteral("no setting register ") + wordKey(reg);
    // Both readings of a 16-bit word are accepted, signed and unsigned: -1 and 65535 mean the same
    // word.
    if (value < -32768 || value > 65535)
        return QStringLiteral("%1 is not a 16-bit word").arg(value);
    // A word not in use is not held to its fields; any 16-bit value passes.
    if (!wordUsed(reg))
        return {};
    const quint16 word = static_cast<quint16>(value & 0xFFFF);
    // Finds the bits outside all declared fields. With defined bits 0x7F02 the value 0x8002 leaves
    // 0x8000, and the message shows them as four hex digits.
    const quint16 undefined = word & ~w->definedBits();
    if (undefined)
        return QStringLiteral("%1 sets bits the module does not define (0x%2)")
            .arg(value)
            .arg(undefined, 4, 16, QLatin1Char('0'));
    for (const FieldDecl& f : w->fields) {
        // Only fields in use at the present release are asked, and the first objection is the one
        // returned.
        const QString why = f.inUseAt(m_release) ? checkField(f, value) : QString();
        if (!why.isEmpty())
            return why;
    }
    return {};
}

void SettingsBinder::keepOneTicked(const QStringList& boxes)
{
    // The filter set before is copied and called from the new one, so several rules can be
    // stacked. Assigning editFilter directly afterwards would drop them.
    auto others = editFilter;
    editFilter = [this, boxes, others](const EditedField& field, quint16 bits) -> std::optional<quint16> {
        if (bits == 0 && boxes.contains(field.decl->name)) {
            bool another = false;
            // The clicked box is skipped by name; it has already lost its tick by the time the
            // filter runs.
            for (const QString& name : boxes)
                if (auto* b = control<QAbstractButton>(name); name != field.decl->name && b && b->isChecked())
                    another = true;
            // Giving back the full mask turns the clearing into setting: for a box with mask
            // 0x0100, bits 0 becomes 0x0100. userChanged() then works with the set bit, and on a
            // page that is not polling it redraws the box as ticked.
            if (!another)
                return field.mask();
        }
        // Edits the rule does not touch go on to the earlier filter, or pass unchanged if there is
        // none.
        return others ? others(field, bits) : std::optional<quint16>(bits);
    };
}

void SettingsBinder::userChanged(const WordDecl& w, const FieldDecl& f, quint16 bits)
{
    const int reg = w.reg;
    std::optional<quint16> wanted = bits;
    const EditedField edited{reg, &f};
    // The filter may accept the bits, replace them with others or return nothing to turn the edit
    // down.
    if (editFilter)
        wanted = editFilter(edited, bits);
    if (!wanted) {
        // The page's own word again: nothing the module said.
        const quint16 now = wordFor(reg, ValueUse::Write).value_or(shown(reg));
        // Only the refused field goes back to its last shown bits; the other controls keep what
        // they hold. With now 0x0301, shown 0x0200 and mask 0x0001 the page shows 0x0300. No field
        // is excepted, since the refused control is the one to be redrawn.
        showWord(reg, static_cast<quint16>((now & ~f.mask()) | (shown(reg) & f.mask())), nullptr);
        return; // the page turned the change down
    }
    const quint16 mask = f.mask();
    const quint16 apply = *wanted & mask;
    // Marked before anything is queued; a failed live edit takes the mark away again.
    personChanged(reg, mask);
    // The word as the controls show it now (the page may have set some of
    // them itself; the word last shown where one holds no valid value),
    // with this field's bits as they were before the change.
    const quint16 now = wordFor(reg, ValueUse::Write).value_or(shown(reg));
    const quint16 before = static_cast<quint16>((now & ~mask) | (shown(reg) & mask));
    // While the page polls, Live and Module fields are both edited in the module first and shown
    // from its answer. When it does not, a Live field changes the page alone and a Module field is
    // still sent. A Local field is not sent from here at all.
    const bool live = f.edit == FieldDecl::Edit::Live || f.edit == FieldDecl::Edit::Module;
    if (live && m_polls()) {
        QPointer<SettingsBinder> self(this);
        // The answer may come after the binder is gone, hence the QPointer. `edited` points into
        // the binder's own words, so it may be used only after `self` has been tested.
        m_edits.editBits(reg, mask, apply, [self, reg, edited, apply, before](const RegResult& r) {
            if (!self)
                return;
            if (r.ok()) {
                // show() spreads the whole answered word over the controls and reports it with
                // false; the call below reports it again with true, as the answer to an edit.
                self->show(reg, r.value);
                if (self->shownFromModule)
                    self->shownFromModule(reg, true);
            } else {
                // The module keeps its word; the page shows it as before.
                self->personLeft(reg, edited.mask());
                // `before` keeps the other controls' present values and undoes this field alone.
                self->showWord(reg, before, nullptr);
            }
            if (self->onEdited)
                self->onEdited(edited, apply, r.ok());
        });
        return;
    }
    // Idle (or a field sent only by Write EEPROM): the page's value changes;
    // the control shows it already, unless the page decided otherwise.
    showWord(reg, static_cast<quint16>((before & ~mask) | apply), *wanted == bits ? &f : nullptr);
    if (f.edit == FieldDecl::Edit::Module) {
        // The module's working register follows; the page keeps the change
        // whatever became of it (it is also the image Write EEPROM sends).
        QPointer<SettingsBinder> self(this);
        m_edits.editBits(
            reg, mask, apply,
            [self, edited, apply](const RegResult& r) {
                if (self && self->onEdited)
                    self->onEdited(edited, apply, r.ok());
            },
            EditQueue::IdleEdit::Module);
        // Returning here keeps onEdited to one call per edit, made when the answer is in and
        // carrying its success.
        return;
    }
    // Nothing was sent that could fail, so the edit counts as successful at once.
    if (onEdited)
        onEdited(edited, apply, true);
}

// ---------------------------------------------------------------------------
// Firmware, used words and enabling

void SettingsBinder::setRelease(int release)
{
    // Set before the loop, because fieldInUse() and applyEnabled() go by m_release and would
    // otherwise still judge by the previous one.
    m_release = release;
    m_releaseKnown = true;
    m_firmwareRelease = release;
    for (const WordDecl& w : m_words)
        for (const FieldDecl& f : w.fields) {
            // A field without a release range is in use at every release, so its visibility and
            // entries need no change.
            if (!f.fromRelease && !f.untilRelease)
                continue;
            if (!f.inUseAt(release)) {
                // Hidden unless the same control serves another field now.
                for (const QString& n : f.names())
                    if (const auto [ww, other] = fieldInUse(n); !other)
                        m_controls.value(n)->setVisible(false);
                continue;
            }
            for (const QString& n : f.names())
                m_controls.value(n)->setVisible(true);
            // Refilled only when another field's entries are in the list, so setting the same
            // release again keeps the user's choice. A refill leaves nothing selected until a word
            // is shown or an entry chosen. The first call refills as well, since makeCodeList()
            // does not record who filled the list.
            if (f.kind == FieldDecl::Kind::CodeList && m_filledBy.value(f.name) != &f) {
                fillList(f, false); // the entries of this release's coding
                m_filledBy.insert(f.name, &f);
            }
        }
    applyEnabled();
}

void SettingsBinder::setWordUsed(int reg, bool used)
{
    // The set holds the exceptions, so a word counts as used until it is declared otherwise.
    if (used)
        m_unused.remove(reg);
    else
        m_unused.insert(reg);
    applyEnabled();
}

void SettingsBinder::setEnabled(bool on)
{
    // Reaches only the fields marked as switched; the others depend on their word's use and the
    // release.
    m_on = on;
    applyEnabled();
}

void SettingsBinder::applyEnabled()
{
    for (const WordDecl& w : m_words)
        for (const FieldDecl& f : w.fields) {
            const bool used = !m_unused.contains(w.reg);
            if (used && !f.inUseAt(m_release))
                continue; // the field in use at this release switches the control
            // A switched field obeys setEnabled() only from its own release on. With
            // switchedFromRelease 200 and release 150 it stays usable after setEnabled(false),
            // provided its word is used and the release is not too old for it.
            const bool switchedNow = f.switched && m_release >= f.switchedFromRelease;
            // Until a release has been set, no field is disabled for being too new.
            const bool tooOld = m_releaseKnown && m_release < f.usableFromRelease;
            const bool on = used && !tooOld && (m_on || !switchedNow);
            if (f.kind == FieldDecl::Kind::Parity) {
                // The box must be switched first, because syncParity() reads whether it is enabled
                // to decide about the two options.
                m_controls.value(f.name)->setEnabled(on);
                syncParity(f);
            } else {
                for (const QString& n : f.names())
                    m_controls.value(n)->setEnabled(on);
            }
        }
}

} // namespace kalvix
