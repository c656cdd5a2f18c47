/*
 * Builds the settings frame and its controls, turning the order of the caller's lists into grid
 * rows by counting up from a start cell. The grid belongs to the frame from construction, and Qt
 * makes each added widget a child of the frame, so a page keeps only the frame in its own layout.
 * The placing methods do not test whether a cell is taken; the caller picks start cells that keep
 * the blocks apart.
 */
#include "settingsgroup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kalvix {

QString controlArrayName(const QString& name, int index)
{
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

QLabel* headingLabel(const QString& text, const QString& name)
{
    auto* l = new QLabel(text);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QPushButton* pushButton(const QString& name, const QString& caption, const QString& tip)
{
    auto* b = named(new QPushButton(caption), name, tip);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Return would then
    // press it.
    b->setAutoDefault(false);
    return b;
}

// Members are initialised in declaration order, so m_frame must stay declared before m_grid, which
// is built on it.
SettingsGroup::SettingsGroup(const QString& objectName, const QString& caption)
    : m_frame(new QGroupBox(caption)), m_grid(new QGridLayout(m_frame))
{
    if (!objectName.isEmpty())
        m_frame->setObjectName(objectName);
}

void SettingsGroup::flagsBesideEntries(const QList<QWidget*>& flags, const QList<QWidget*>& parity,
                                       const QList<Entry>& entries)
{
    column(0, 0, flags);
    // Three flags fill rows 0 to 2, so the parity row lands in row 3.
    row(static_cast<int>(flags.size()), 0, parity);
    entriesStacked(0, 1, entries);
    m_grid->setColumnStretch(0, 1);
}

void SettingsGroup::entriesBeside(int row, int column, const QList<Entry>& entries)
{
    for (const Entry& e : entries) {
        m_grid->addWidget(e.heading, row, column);
        m_grid->addWidget(e.control, row++, column + 1);
    }
}

void SettingsGroup::entriesStacked(int row, int column, const QList<Entry>& entries)
{
    for (const Entry& e : entries) {
        m_grid->addWidget(e.heading, row++, column);
        m_grid->addWidget(e.control, row++, column);
    }
}

void SettingsGroup::column(int row, int column, const QList<QWidget*>& controls)
{
    for (QWidget* w : controls)
        m_grid->addWidget(w, row++, column);
}

void SettingsGroup::pairs(int row, const QList<QWidget*>& controls)
{
    // Index 2 goes to row + 1, column 0; an odd count leaves the last right-hand cell empty.
    for (int i = 0; i < controls.size(); ++i)
        m_grid->addWidget(controls[i], row + i / 2, i % 2);
}

void SettingsGroup::row(int row, int column, const QList<QWidget*>& controls, bool packed, int columnSpan)
{
    auto* line = new QHBoxLayout;
    for (QWidget* w : controls)
        line->addWidget(w);
    if (packed)
        line->addStretch(1);
    m_grid->addLayout(line, row, column, 1, columnSpan);
}

} // namespace kalvix
