// A Qt plugin that test_program loads into the kalvix program
// (QT_QPA_GENERIC_PLUGINS=kalvixprobe): it looks at the main window the way
// a person does, through its widgets only. Once the start-up's scan is over
// (the scan window gone, the menus back, status field 2 saying what the scan
// came to) it writes what the window shows to standard output, one
// "name: text" line each, and chooses File > Exit. A message box that comes
// up is written out and answered, so a fault ends the run instead of
// leaving it waiting on the box.

#include <QAction>
#include <QApplication>
#include <QGenericPlugin>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& name, const QString& text)
{
    std::fprintf(stdout, "%s: %s\n", qPrintable(name), qPrintable(text));
    std::fflush(stdout);
}

QMainWindow* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MDIForm1") && w->isVisible())
            return qobject_cast<QMainWindow*>(w);
    return nullptr;
}

class ProgramProbe : public QObject {
    Q_OBJECT
public:
    ProgramProbe()
    {
        connect(&m_timer, &QTimer::timeout, this, &ProgramProbe::look);
        m_timer.start(50);
    }

private:
    void look()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                say(QStringLiteral("message"), box->text());
                box->done(QMessageBox::Ok);
            }
        QMainWindow* window = mainWindow();
        if (!window)
            return;
        const auto* scanWindow = window->findChild<QWidget*>(QStringLiteral("frmKeyb"));
        const auto* field2 = window->findChild<QLabel*>(QStringLiteral("Panel2"));
        if (!scanWindow || scanWindow->isVisible() || !window->menuBar()->isEnabled() || !field2
            || field2->text().isEmpty())
            return;
        m_timer.stop();

        say(QStringLiteral("title"), window->windowTitle());
        for (const char* field : {"Panel1", "Panel2"})
            if (const auto* label = window->findChild<QLabel*>(QLatin1String(field)))
                say(QLatin1String(field), label->text());
        for (int n = 1; n <= 4; ++n)
            if (const auto* option = window->findChild<QRadioButton*>(QStringLiteral("SetCOM%1").arg(n)))
                say(option->objectName(),
                    QStringLiteral("%1 %2")
                        .arg(option->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                             option->toolTip())
                        .trimmed());
        if (auto* exit = window->findChild<QAction*>(QStringLiteral("ExitMNU")))
            exit->trigger();
        else
            say(QStringLiteral("probe"), QStringLiteral("no File > Exit"));
    }

    QTimer m_timer;
};

class ProgramProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "programprobe.json")
public:
    QObject* create(const QString& name, const QString&) override
    {
        return name.compare(QLatin1String("kalvixprobe"), Qt::CaseInsensitive) == 0 ? new ProgramProbe : nullptr;
    }
};

} // namespace

#include "programprobe.moc"
