#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kalvix"));
    QApplication::setApplicationName(QStringLiteral("Kalvix"));
    QApplication::setApplicationVersion(QStringLiteral(KALVIX_VERSION));
    return 0;
}
