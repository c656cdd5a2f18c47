#pragma once
// The frame in which a page shows its module settings (baud list, address,
// safe time where the module has one, the flag boxes and the parity row),
// and the naming of a page's controls.
//
// Pages arrange the frame in a few ways; the group places what a page gives
// it in the frame's grid, in the order given (which is also the order the
// Tab key goes through the controls):
//
//   flagsBesideEntries  the flag boxes down column 0, the parity row under
//                       them, each entry's heading above its control in
//                       column 1 (the Tamsel, Korvik, Gaveth, Hobrel pages)
//   entriesBeside       one entry a row, its heading left of its control
//   column, pairs, row  boxes down a column, two to a row, side by side

#include <QList>
#include <QString>

class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace kalvix {

// Gives `w` its objectName, and its tooltip when one is given.
template <class W>
W* named(W* w, const QString& name, const QString& tip = QString())
{
    w->setObjectName(name);
    if (!tip.isEmpty())
        w->setToolTip(tip);
    return w;
}

// Object name of element i of a control array: "TotIN(3)".
QString controlArrayName(const QString& name, int index);

// A fixed text; named when a name is given.
QLabel* headingLabel(const QString& text, const QString& name = QString());

// A named push button with its tooltip (when one is given) that Return
// never presses by default: a page's or a dialog's buttons act on a click
// or their own shortcut only.
QPushButton* pushButton(const QString& name, const QString& caption, const QString& tip = QString());

class SettingsGroup {
public:
    // A heading and the control it names (the baud list, the address label,
    // the safe time label ...).
    struct Entry {
        QWidget* heading;
        QWidget* control;
    };

    // The frame, titled `caption` (none: an empty caption), named when
    // `objectName` is given.
    explicit SettingsGroup(const QString& objectName = QString(), const QString& caption = QStringLiteral("Settings"));

    QGroupBox* frame() const { return m_frame; }
    QGridLayout* grid() const { return m_grid; }

    // The common arrangement: `flags` down column 0 from row 0, the parity
    // options packed to the left in the row under them, each entry's heading
    // above its control in column 1; column 0 takes the spare width.
    void flagsBesideEntries(const QList<QWidget*>& flags, const QList<QWidget*>& parity, const QList<Entry>& entries);

    // Each entry a row from (row, column): heading, then its control.
    void entriesBeside(int row, int column, const QList<Entry>& entries);
    // Each entry two rows from (row, column): heading over its control.
    void entriesStacked(int row, int column, const QList<Entry>& entries);
    // Controls down one column from (row, column).
    void column(int row, int column, const QList<QWidget*>& controls);
    // Controls two to a row from (row, 0), left then right.
    void pairs(int row, const QList<QWidget*>& controls);
    // Controls side by side in one cell (the parity row); `packed`: to the
    // left, the rest of the cell empty; else spread over the cell.
    void row(int row, int column, const QList<QWidget*>& controls, bool packed = true, int columnSpan = 1);

private:
    QGroupBox* m_frame;
    QGridLayout* m_grid;
};

} // namespace kalvix
