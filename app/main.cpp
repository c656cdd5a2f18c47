#include "mdiform1.h"
#include "qtui.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kalvix"));
    QApplication::setApplicationName(QStringLiteral("Kalvix"));
    QApplication::setApplicationVersion(QStringLiteral(KALVIX_VERSION));

    // Page families register their pages here as they become part of the
    // program.

    kalvix::MDIForm1 mainWindow;
    kalvix::QtUserInterface userInterface(&mainWindow);
    userInterface.setStatusFields(mainWindow.statusField(1), mainWindow.statusField(2));
    kalvix::installUserInterface(&userInterface);

    mainWindow.showMaximized();
    mainWindow.MDIForm_Load();
    const int result = app.exec();
    kalvix::installUserInterface(nullptr);
    return result;
}
