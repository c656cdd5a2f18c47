/*
 * Reads, sets and checks one value of a page, addressed by a key and a kind. A Word key is a
 * register number written in decimal and goes to the SettingsBinder; for the other kinds the key
 * is the object name of a widget on the page, and the widget's class decides what can be read or
 * set. A Word key that the binder does not know falls through to the widget code, where reading
 * and setting fail and checking raises no objection.
 */
#include "pagevalues.h"

#include "baudlist.h"
#include "settingfields.h"
#include "state.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace kalvix {

QWidget* PageValues::control(const QString& key) const { return m_page.findChild<QWidget*>(key); }

std::optional<QVariant> PageValues::pageValue(const QString& key, PageValueKind kind, QString* why) const
{
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return std::optional<QVariant>();
    };
    // toInt() gives 0 for a key that is no number, so such a key finds a word only if register 0
    // is declared.
    if (kind == PageValueKind::Word && m_settings) {
        if (const WordDecl* d = m_settings->word(key.toInt())) {
            // The file's word: the whole word the page shows.
            QString reason;
            const auto v = m_settings->wordFor(d->reg, ValueUse::File, &reason);
            if (!v)
                return fail(reason);
            // Widened to int, so the word stays within 0 to 65535: 0x8000 is returned as 32768.
            return QVariant(static_cast<int>(*v));
        }
    }
    QWidget* w = control(key);
    if (!w)
        return fail(QStringLiteral("the page has no ") + key);
    switch (kind) {
    case PageValueKind::Caption:
        if (auto* l = qobject_cast<QLabel*>(w))
            return QVariant(l->text());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return QVariant(e->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return QVariant(b->text());
        break;
    case PageValueKind::ItemData:
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Without a selection currentData() is an invalid QVariant, which would come back
            // inside a filled optional and pass for a value.
            if (c->currentIndex() < 0)
                return fail(QStringLiteral("no entry of ") + key + QStringLiteral(" is selected"));
            return c->currentData();
        }
        break;
    case PageValueKind::ListIndex:
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->currentIndex() < 0)
                return fail(QStringLiteral("no entry of ") + key + QStringLiteral(" is selected"));
            return QVariant(c->currentIndex());
        }
        break;
    case PageValueKind::Checked:
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return QVariant(b->isChecked() ? 1 : 0);
        break;
    case PageValueKind::Word:
        break;
    }
    // Reached when the widget exists but its class does not suit the kind.
    return fail(key + QStringLiteral(" has no such value"));
}

bool PageValues::setPageValue(const QString& key, PageValueKind kind, const QVariant& value) const
{
    if (kind == PageValueKind::Word && m_settings && m_settings->word(key.toInt())) {
        // The mask keeps the low 16 bits, so -1 is shown as 65535. show() also drops what the
        // person had changed in that word.
        m_settings->show(key.toInt(), static_cast<quint16>(bufferInt(value) & 0xFFFF));
        return true;
    }
    QWidget* w = control(key);
    if (!w)
        return false;
    switch (kind) {
    case PageValueKind::Caption:
        if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(value.toString());
            return true;
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(value.toString());
            return true;
        }
        break;
    case PageValueKind::ItemData:
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            // The result is true whether or not the list has this code; checkPageValue() is where
            // a missing code is refused.
            selectBaudCode(c, value.toInt());
            return true;
        }
        break;
    case PageValueKind::ListIndex:
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            const int i = value.toInt();
            // With three entries 0 to 2 are accepted. -1 is refused too, although
            // setCurrentIndex() would take it as "no selection".
            if (i < 0 || i >= c->count())
                return false;
            c->setCurrentIndex(i);
            return true;
        }
        break;
    case PageValueKind::Checked:
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setChecked(value.toInt() != 0);
            return true;
        }
        break;
    case PageValueKind::Word:
        break;
    }
    return false;
}

QString PageValues::checkPageValue(const QString& key, PageValueKind kind, const QVariant& value) const
{
    // Passed on unmasked so that check() can refuse 70000, which a 16-bit mask would turn into
    // 4464.
    if (kind == PageValueKind::Word && m_settings && m_settings->word(key.toInt()))
        return m_settings->check(key.toInt(), value.toLongLong());
    if (kind != PageValueKind::ListIndex && kind != PageValueKind::ItemData)
        return {};
    auto* c = qobject_cast<QComboBox*>(control(key));
    if (!c)
        return {};
    const int v = value.toInt();
    if (kind == PageValueKind::ListIndex && (v < 0 || v >= c->count()))
        return QStringLiteral("%1 has no entry %2").arg(key).arg(v);
    if (kind == PageValueKind::ItemData && c->findData(v) < 0)
        return QStringLiteral("%1 has no entry with code %2").arg(key).arg(v);
    return {};
}

} // namespace kalvix
