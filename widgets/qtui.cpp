#include "qtui.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <functional>

namespace kalvix {

QtUserInterface::QtUserInterface(QWidget* dialogParent) : m_parent(dialogParent) {}

QtUserInterface::~QtUserInterface()
{
    while (m_busyDepth > 0)
        setBusyCursor(false);
}

void QtUserInterface::setStatusFields(QLabel* field1, QLabel* field2)
{
    m_field[1] = field1;
    m_field[2] = field2;
    for (int i = 1; i <= 2; ++i)
        if (m_field[i])
            m_field[i]->setText(m_status[i]);
}

QWidget* QtUserInterface::dialogParent() const
{
    if (m_parent)
        return m_parent;
    return QApplication::activeWindow();
}

namespace {

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtUserInterface::notice(const QString& text, MsgIcon icon, const QString& title)
{
    auto* box =
        new QMessageBox(qtIcon(icon), title.isEmpty() ? kProgramTitle : title, text, QMessageBox::Ok, dialogParent());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Pointed at with the arrow even while the program is busy.
    box->setCursor(Qt::ArrowCursor);
    box->open(); // returns at once
}

MsgAnswer QtUserInterface::message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title)
{
    const QMessageBox::Icon qicon = qtIcon(icon);
    QMessageBox::StandardButtons qbuttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
    switch (buttons) {
    case MsgButtons::Ok:
        break;
    case MsgButtons::YesNo:
        qbuttons = QMessageBox::Yes | QMessageBox::No;
        defaultButton = QMessageBox::Yes;
        escapeButton = QMessageBox::No;
        break;
    case MsgButtons::OkCancel:
        qbuttons = QMessageBox::Ok | QMessageBox::Cancel;
        escapeButton = QMessageBox::Cancel;
        break;
    }

    QMessageBox box(qicon, title.isEmpty() ? kProgramTitle : title, text, qbuttons, dialogParent());
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    // Busy or not, the user must be able to point at the buttons.
    const bool busy = m_busyDepth > 0;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();

    switch (r) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    default:
        // Closed some other way: take the escape answer.
        return buttons == MsgButtons::YesNo      ? MsgAnswer::No
               : buttons == MsgButtons::OkCancel ? MsgAnswer::Cancel
                                                 : MsgAnswer::Ok;
    }
}

QString QtUserInterface::qtFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file here.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        if (desc.contains(QLatin1Char('(')))
            out << desc;
        else
            out << QStringLiteral("%1 (%2)").arg(desc, patterns);
    }
    if (parts.size() % 2 == 1 && !parts.last().trimmed().isEmpty())
        out << parts.last().trimmed();
    return out.join(QStringLiteral(";;"));
}

QString QtUserInterface::openFileName(const QString& title, const QString& filter)
{
    const QString name = QFileDialog::getOpenFileName(dialogParent(), title, m_lastDir, qtFilter(filter));
    if (!name.isEmpty())
        m_lastDir = QFileInfo(name).absolutePath();
    return name;
}

namespace {

// Qt's save dialog, with the default suffix added and the replace question
// asked here, when Save or Return accepts the name. Given to the dialog, the
// suffix takes part in its typing aids: "foo" typed as a full path is taken
// for the existing foo.txt, the typed text is replaced by "foo.txt" and Save
// and Return stop answering.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter, QString suffix,
               std::function<bool(const QString&)> replace)
        : QFileDialog(parent, title, folder, filter), m_suffix(std::move(suffix)), m_replace(std::move(replace))
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setOption(QFileDialog::DontConfirmOverwrite, true);
        // Qt's own dialog on every desktop, so the question is always this one.
        setOption(QFileDialog::DontUseNativeDialog, true);
        // No completion list under the name box: while it is open, Return
        // only closes it, and the typed name is not saved.
        m_edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (m_edit)
            m_edit->setCompleter(nullptr);
    }

    QString name() const { return m_name; }

    void accept() override
    {
        // The name as typed, in the folder the dialog shows unless it names
        // its own.
        const QString text = m_edit ? m_edit->text().trimmed() : QString();
        const QString typed = text.isEmpty() ? selectedFiles().value(0) : directory().absoluteFilePath(text);
        const QFileInfo asTyped(typed);
        if (typed.isEmpty() || asTyped.isDir()) {
            QFileDialog::accept(); // a folder: the dialog goes there
            return;
        }
        QString name = typed;
        if (!m_suffix.isEmpty() && !asTyped.fileName().contains(QLatin1Char('.')))
            name += QLatin1Char('.') + m_suffix;
        const QFileInfo info(name);
        if (info.isDir())
            return;
        if (info.exists() && !m_replace(info.fileName()))
            return; // the dialog stays open for another name
        m_name = name;
        QDialog::accept(); // the name is decided: no second look by the dialog
    }

private:
    QPointer<QLineEdit> m_edit;
    QString m_suffix;
    std::function<bool(const QString&)> m_replace;
    QString m_name;
};

} // namespace

QString QtUserInterface::saveFileName(const QString& title, const QString& filter, const QString& defaultSuffix)
{
    QWidget* dialogWindow = nullptr;
    auto replace = [this, &dialogWindow](const QString& fileName) {
        // The question in front of the dialog.
        const QPointer<QWidget> before = m_parent;
        m_parent = dialogWindow;
        const MsgAnswer a = message(fileName + QStringLiteral(" already exists.\nDo you want to replace it?"),
                                    MsgIcon::Exclamation, MsgButtons::YesNo);
        m_parent = before;
        return a == MsgAnswer::Yes;
    };
    SaveDialog dialog(dialogParent(), title, m_lastDir, qtFilter(filter), defaultSuffix, replace);
    dialogWindow = &dialog;
    if (dialog.exec() != QDialog::Accepted || dialog.name().isEmpty())
        return {};
    const QString name = dialog.name();
    m_lastDir = QFileInfo(name).absolutePath();
    return name;
}

void QtUserInterface::setStatus(int field, const QString& text)
{
    if (field != 1 && field != 2)
        return;
    m_status[field] = text;
    if (m_field[field])
        m_field[field]->setText(text);
}

QString QtUserInterface::status(int field) const { return (field == 1 || field == 2) ? m_status[field] : QString(); }

void QtUserInterface::setBusyCursor(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busyDepth;
    } else if (m_busyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

} // namespace kalvix
