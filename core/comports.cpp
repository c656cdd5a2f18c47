#include "comports.h"

#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvix {

QString comPortDevice(int comPort)
{
    if (comPort < 1)
        return QString();
    const QByteArray env = qgetenv(QByteArray("KALVIX_COM") + QByteArray::number(comPort));
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QSettings settings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"));
    const QString configured = settings.value(QStringLiteral("Ports/COM%1").arg(comPort)).toString().trimmed();
    if (!configured.isEmpty())
        return configured;
    return QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
}

QString describePortOpenFailure(const QString& device, const QString& systemError)
{
    const QByteArray path = device.toLocal8Bit();
    struct stat st {};
    if (device.isEmpty() || ::stat(path.constData(), &st) != 0)
        return QStringLiteral("Serial port %1 not found").arg(device);

    if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
        QString group;
        if (const struct group* gr = ::getgrgid(st.st_gid))
            group = QString::fromLocal8Bit(gr->gr_name);
        if (group.isEmpty())
            group = QStringLiteral("dialout");
        return QStringLiteral("No permission to open serial port %1: the user must be a member of the "
                              "group '%2' (for example: sudo usermod -aG %2 $USER, then log in again)")
            .arg(device, group);
    }
    if (systemError.isEmpty())
        return QStringLiteral("Cannot open serial port %1").arg(device);
    return QStringLiteral("Cannot open serial port %1: %2").arg(device, systemError);
}

} // namespace kalvix
