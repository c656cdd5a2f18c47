/*
 * Lets the user type one output value, checks it and limits it to 0..10000. ask() makes a new
 * dialog for each call, fits it on the screen and runs it; OKButton_Click() passes the entry
 * through checkOutputText() and leaves an accepted text in the shared SetNewValueText, which ask()
 * then returns. Cancelling does not touch that string, so a caller that has not emptied it first
 * gets the previous text back.
 */
#include "dlgsetnewvalue.h"

#include "registers.h"
#include "state.h"
#include "ui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kalvix {

namespace {

// One runner serves every dialog and stays set until setRunner() replaces it; passing an empty one
// brings exec() back.
DlgSetNewValue::Runner g_runner;

} // namespace

OutputText checkOutputText(const QString& entry)
{
    // Both digit groups may be empty, so "5." and ",5" match, but so do "" and "+", which the test
    // below refuses. Exponents and grouped digits such as "1.000,5" do not match.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:[.,](\\d*))?\\s*$"));
    OutputText out;
    const auto m = re.match(entry);
    QString digits = m.captured(2);
    const QString decimals = m.captured(3);
    if (!m.hasMatch() || (digits.isEmpty() && decimals.isEmpty()))
        return out;
    out.numeric = true;
    // The text keeps the user's decimals: "2.5" becomes "2,5", although its whole number is 2.
    out.text = DotToComma(entry.trimmed());
    const bool negative = m.captured(1) == QLatin1String("-");
    // Leading zeros must go before the length test, or "0000000012" would count as ten digits. One
    // digit always stays, so "000" ends as "0".
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    double whole = 0;
    if (digits.size() > 9) {
        whole = negative ? -1e10 : 1e10; // however large: beyond the limits
    } else {
        const double v =
            QStringLiteral("%1%2.%3")
                .arg(negative ? QStringLiteral("-") : QString(), digits.isEmpty() ? QStringLiteral("0") : digits,
                     decimals.isEmpty() ? QStringLiteral("0") : decimals.left(9))
                .toDouble();
        // Rounding comes before the limit tests: 10000.5 becomes 10000 and passes, while 10000.6
        // becomes 10001 and is limited.
        whole = std::nearbyint(v); // halves to the even neighbour
    }
    out.nearest = static_cast<qint64>(whole);
    if (whole < kOutputMin) {
        out.text = QString::number(kOutputMin);
        out.limited = true;
        whole = kOutputMin;
    } else if (whole > kOutputMax) {
        out.text = QString::number(kOutputMax);
        out.limited = true;
        whole = kOutputMax;
    }
    out.whole = static_cast<int>(whole);
    return out;
}

DlgSetNewValue::DlgSetNewValue(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgSetNewValue"));
    setWindowTitle(QStringLiteral("Set New Value"));
    // ask() keeps the dialog on its stack, so Qt must not delete it on closing.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_entry = new QLineEdit(QStringLiteral("0"), this);
    m_entry->setObjectName(QStringLiteral("txtValRam"));
    QFont bold = m_entry->font();
    bold.setBold(true);
    m_entry->setFont(bold);
    m_entry->setAlignment(Qt::AlignRight);
    // Enter needs its own connection, since the default button of a QDialog is a QPushButton and
    // these are tool buttons.
    connect(m_entry, &QLineEdit::returnPressed, this, &DlgSetNewValue::OKButton_Click);

    auto picture = [this](const char* name, const char* tip, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QLatin1String(tip));
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(false);
        return b;
    };
    m_ok = picture("OKButton", "OK", QStyle::SP_DialogApplyButton);
    m_cancel = picture("CancelButton", "CANCEL", QStyle::SP_DialogCancelButton);
    connect(m_ok, &QToolButton::clicked, this, &DlgSetNewValue::OKButton_Click);
    connect(m_cancel, &QToolButton::clicked, this, &DlgSetNewValue::CancelButton_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_entry);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_entry->setFocus();
    // With the "0" selected, the first key typed replaces it.
    m_entry->selectAll();
}

void DlgSetNewValue::setRunner(Runner runner) { g_runner = std::move(runner); }

QString DlgSetNewValue::ask(QWidget* parent, const QString& caption, const QPoint& topLeft)
{
    DlgSetNewValue dlg(parent);
    dlg.setWindowTitle(caption);
    // The size must be settled here, as the position below is worked out from width() and
    // height().
    dlg.adjustSize();
    QPoint at = topLeft;
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // The inner qMax keeps the upper bound from falling below the lower one when the dialog is
        // wider than the screen; the left edge then wins. On a screen from 0 to 1919, a dialog 200
        // wide asked for at 1800 moves to 1719.
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - dlg.width())));
        at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() - dlg.height())));
    }
    dlg.move(at);
    if (g_runner)
        g_runner(dlg);
    else
        dlg.exec();
    return shared().SetNewValueText;
}

void DlgSetNewValue::OKButton_Click()
{
    const OutputText v = checkOutputText(m_entry->text());
    if (!v.numeric) {
        // Nothing is accepted that the user did not see: the box shows "0"
        // and the dialog stays open.
        m_entry->setText(QStringLiteral("0"));
        msgBox(QStringLiteral("Value is not numeric !"), MsgIcon::Exclamation);
        m_entry->setFocus();
        m_entry->selectAll();
        return;
    }
    if (v.limited)
        QApplication::beep();
    m_entry->setText(v.text);
    // The text is handed over, not the whole number: "12.5" comes back as "12,5", and 12000 as
    // "10000".
    shared().SetNewValueText = v.text;
    accept();
}

void DlgSetNewValue::CancelButton_Click() { reject(); }

void DlgSetNewValue::keyPressEvent(QKeyEvent* event)
{
    // Esc does nothing here (only the close box and CANCEL cancel).
    if (event->key() == Qt::Key_Escape) {
        // QDialog would reject on Esc; accepting the event also keeps it from going on to the
        // parent.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kalvix
