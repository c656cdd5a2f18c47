/*
 * Runs a dialog for entering one number, with the limits and the result passed through shared
 * state. The constructor copies the limits and clears the OK flag, so callers store the limits
 * before building the dialog. OK and Enter both end in okClicked(), which parses the text, then
 * either corrects the box and stays open or stores the result and closes. Cancelling goes through
 * reject(), which leaves the flag false.
 */
#include "changevalue.h"

#include "state.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace kalvix {

namespace {

// A limit put into the box: plain digits, a comma for a fraction.
QString boxText(double v)
{
    // Fifteen significant digits hide binary rounding residue: 0.1 + 0.2 shows as 0,3.
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace

// std::round() moves halves away from zero, so exact halves are handled apart by rounding v / 2
// and doubling. 2.5 gives 2 * round(1.25) = 2, 3.5 gives 2 * round(1.75) = 4.
double ChangeValue::roundHalfEven(double v)
{
    const double r = std::round(v); // halves away from zero
    if (std::fabs(v - std::trunc(v)) == 0.5)
        return 2.0 * std::round(v / 2.0);
    return r;
}

bool ChangeValue::parseEntry(const QString& text, double* value)
{
    // Both digit groups may be empty, so ",5" and "5," match. A lone sign, a lone comma and blank
    // text match too and are refused below.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)\\s*(\\d*)(?:[,.](\\d*))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QString intPart = m.captured(2);
    const QString fracPart = m.captured(3);
    if (intPart.isEmpty() && fracPart.isEmpty())
        return false;
    bool ok = false;
    const double v = QStringLiteral("%1%2.%3")
                         .arg(m.captured(1), intPart.isEmpty() ? QStringLiteral("0") : intPart,
                              fracPart.isEmpty() ? QStringLiteral("0") : fracPart)
                         .toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    // A null pointer is allowed when only validity matters.
    if (value)
        *value = v;
    return true;
}

QString ChangeValue::limitText(double v)
{
    const QString n = boxText(v);
    // The blank stands where a negative number has its minus sign.
    return v >= 0 ? QLatin1Char(' ') + n : n;
}

ChangeValue::ChangeValue(QWidget* parent, bool wholeNumbers)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_whole(wholeNumbers)
{
    setObjectName(QStringLiteral("ChangeValue"));
    setWindowTitle(QString());

    SharedState& s = shared();
    s.ChangeValueOK = false;
    m_min = bufferNumber(s.ChangeValueMin);
    m_max = bufferNumber(s.ChangeValueMax);

    m_caption = new QLabel(QStringLiteral("Insert new Value"), this);
    m_caption->setObjectName(QStringLiteral("Label1"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_caption->setAlignment(Qt::AlignCenter);
    QPalette blue = m_caption->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_caption->setPalette(blue);

    QPalette green = palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    m_minLine = new QLabel(QStringLiteral("Min Value :") + limitText(m_min), this);
    m_minLine->setObjectName(QStringLiteral("MinValue"));
    m_minLine->setPalette(green);
    m_maxLine = new QLabel(QStringLiteral("Max Value :") + limitText(m_max), this);
    m_maxLine->setObjectName(QStringLiteral("MaxValue"));
    m_maxLine->setPalette(green);

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("Text1"));
    // Six characters in all, sign and comma included.
    m_entry->setMaxLength(6);
    m_entry->setFont(bold);
    QPalette entryPal = m_entry->palette();
    entryPal.setColor(QPalette::Base, Qt::black);
    entryPal.setColor(QPalette::Text, QColor(255, 0, 0));
    m_entry->setPalette(entryPal);
    // The filter sees key presses before the line edit does; eventFilter() depends on it.
    m_entry->installEventFilter(this);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    // Enter and Esc belong to the entry box, not to a default button.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &ChangeValue::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &ChangeValue::cancelClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_minLine);
    layout->addWidget(m_maxLine);
    layout->addWidget(m_entry);
    layout->addLayout(buttons);
    // Keeps the dialog at the layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_entry->setFocus();
}

bool ChangeValue::ask(QWidget* parent, bool wholeNumbers)
{
    ChangeValue dlg(parent, wholeNumbers);
    dlg.exec();
    // The outcome is read from the shared flag, not from exec(); okClicked() sets it before
    // closing.
    return shared().ChangeValueOK;
}

bool ChangeValue::ask(QWidget* parent, double min, double max, bool wholeNumbers)
{
    // The limits must be stored before the dialog is built, as its constructor reads them.
    shared().ChangeValueMin = min;
    shared().ChangeValueMax = max;
    return ask(parent, wholeNumbers);
}

void ChangeValue::okClicked()
{
    const QString text = m_entry->text();
    double v = 0;
    if (!parseEntry(text, &v)) {
        // Not a number (an empty box included): empty the box, stay open.
        m_entry->clear();
        m_entry->setFocus();
        return;
    }
    // The limits are tested on the rounded number. With a maximum of 10, 10,4 becomes 10 and
    // passes both tests, while 10,6 becomes 11 and is replaced by the maximum.
    const double checked = m_whole ? roundHalfEven(v) : v;
    // Each correction only changes the box and needs a second OK. With a maximum of 100, entering
    // 250 shows 100, and the next OK stores it.
    if (checked > m_max) {
        m_entry->setText(boxText(m_max));
    } else if (checked < m_min) {
        m_entry->setText(boxText(m_min));
    } else if (m_whole && checked != v) {
        // A whole-number setting: show the number that would be written.
        m_entry->setText(boxText(checked));
    } else {
        SharedState& s = shared();
        s.ChangeValueOK = true;
        // A whole number is written from the parsed value, so "+07" is stored as "7"; qint64 keeps
        // it free of an exponent.
        s.ChangeValueResult = m_whole ? QString::number(qint64(checked)) : text.trimmed();
        accept();
        return;
    }
    m_entry->setFocus();
}

void ChangeValue::cancelClicked() { reject(); }

void ChangeValue::reject()
{
    shared().ChangeValueOK = false;
    QDialog::reject();
}

bool ChangeValue::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_entry && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Testing the text rather than the key code covers the keypad as well. insert() replaces a
        // selection as typing would, and returning true keeps the point itself out of the box.
        if (key->text() == QStringLiteral(".")) {
            m_entry->insert(QStringLiteral(","));
            return true;
        }
        // Consumed here, so Enter doesn't travel on and trigger okClicked() twice.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            okClicked();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            cancelClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kalvix
