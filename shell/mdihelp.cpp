// The main window's Help menu: the help file in the desktop's viewer, and
// the about box.

#include "mdiform1.h"

#include "shellwindows.h"
#include "ui.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace kalvix {

namespace {

MDIForm1::ViewerLauncher g_viewer;
QString g_helpFolder;

} // namespace

void MDIForm1::setViewerLauncher(ViewerLauncher launcher) { g_viewer = std::move(launcher); }

void MDIForm1::setHelpFolder(const QString& folder) { g_helpFolder = folder; }

QString MDIForm1::helpFilePath()
{
    const QString folder = g_helpFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_helpFolder;
    return QDir(folder).filePath(QStringLiteral("helpkalvix.chm"));
}

void MDIForm1::ContentsMNU_Click()
{
    const QString path = helpFilePath();
    if (!QFileInfo(path).isFile()) {
        msgBox(QStringLiteral("The help file %1 was not found.").arg(QDir::toNativeSeparators(path)),
               MsgIcon::Critical);
        return;
    }
    // The file goes to the desktop's viewer as one local file URL: no shell,
    // no search for the file anywhere else.
    const bool started =
        g_viewer ? g_viewer(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (!started)
        msgBox(QStringLiteral("No viewer could be started for the help file %1.").arg(QDir::toNativeSeparators(path)),
               MsgIcon::Critical);
}

void MDIForm1::frmAbout_Click()
{
    auto* about = new About(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->exec();
}

} // namespace kalvix
