#include "analoginpages.h"
#include "digitalinputpages.h"
#include "digitaloutpages.h"
#include "mdiform1.h"
#include "processpages.h"
#include "qtui.h"
#include "temperaturepages.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kalvix"));
    QApplication::setApplicationName(QStringLiteral("Kalvix"));
    QApplication::setApplicationVersion(QStringLiteral(KALVIX_VERSION));

    // The page families: each registers its models (rows, settings-file
    // lists, the pages that are built).
    kalvix::registerDigitalInputPages();
    kalvix::registerDigitalOutPages();
    kalvix::registerAnalogInPages();
    kalvix::registerTemperaturePages();
    kalvix::registerProcessPages();

    kalvix::MDIForm1 mainWindow;
    kalvix::QtUserInterface userInterface(&mainWindow);
    userInterface.setStatusFields(mainWindow.statusField(1), mainWindow.statusField(2));
    kalvix::installUserInterface(&userInterface);

    // Maximised; without a window manager to do it, the window takes the
    // screen's free area itself.
    if (const QScreen* screen = mainWindow.screen())
        mainWindow.setGeometry(screen->availableGeometry());
    mainWindow.showMaximized();
    mainWindow.MDIForm_Load();
    const int result = app.exec();
    kalvix::installUserInterface(nullptr);
    return result;
}
