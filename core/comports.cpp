/*
 * Turns a COM number into a device path and a failed open into a reason the user can read. A probe
 * resolves the path and tries a real open; on failure the system's facts about the device are
 * gathered and then judged by a separate function that makes no system calls. The text functions
 * only word the resulting check. Nothing is cached, so a changed setting or group counts at the
 * next call.
 */
#include "comports.h"

#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kalvix {

namespace {

bool userInGroup(gid_t gid)
{
    // The effective group is tested by itself because POSIX lets getgroups() leave it out of its
    // list.
    if (::getegid() == gid)
        return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    // A failure here returns -1, so the loop does not run and the answer is false.
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == gid)
            return true;
    return false;
}

} // namespace

QString comPortDevice(int comPort)
{
    if (comPort < 1)
        return QString();
    const QByteArray env = qgetenv(QByteArray("KALVIX_COM") + QByteArray::number(comPort));
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QSettings settings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"));
    // Trimming makes a setting of blanks count as unset, so the default path below applies.
    const QString configured = settings.value(QStringLiteral("Ports/COM%1").arg(comPort)).toString().trimmed();
    if (!configured.isEmpty())
        return configured;
    return QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
}

PortCheck portCheckFrom(const PortOpenFacts& f)
{
    // Absence is judged first: the rights are not looked up for a missing device and keep their
    // default of true, which would turn a permission error into "in use".
    if (!f.exists || f.error == QSerialPort::DeviceNotFoundError)
        return {PortProblem::NotFound, QStringLiteral("not found")};
    if (f.error == QSerialPort::PermissionError || !f.mayReadWrite) {
        // The serial layer reports a port another program holds (its lock or
        // exclusive open) as a permission error; the user's own rights tell
        // the two apart.
        if (f.mayReadWrite)
            return {PortProblem::Busy, QStringLiteral("in use by another program")};
        if (!f.groupWouldHelp)
            return {PortProblem::NoPermission, QStringLiteral("permission denied")};
        return {PortProblem::NoPermission,
                QStringLiteral("permission denied: add your user to the %1 group").arg(f.group)};
    }
    if (f.error == QSerialPort::OpenError)
        return {PortProblem::Busy, QStringLiteral("in use by another program")};
    return {PortProblem::OpenFailed, f.systemError.isEmpty() ? QStringLiteral("cannot be opened") : f.systemError};
}

PortCheck portOpenFailure(const QString& device, QSerialPort::SerialPortError error, const QString& systemError)
{
    PortOpenFacts f;
    f.error = error;
    f.systemError = systemError;
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    f.exists = !device.isEmpty() && ::stat(path.constData(), &st) == 0;
    if (f.exists) {
        // Only EACCES counts as lacking rights; another failure, such as a read-only file system,
        // leaves the flag true. errno is read straight after access(), before another call can
        // change it.
        f.mayReadWrite = !(::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES);
        if (const struct group* gr = ::getgrgid(st.st_gid))
            f.group = QString::fromLocal8Bit(gr->gr_name);
        // Both group bits must be set: mode 0660 qualifies, 0640 does not.
        f.groupWouldHelp = !f.group.isEmpty() && st.st_gid != 0
                           && (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP) && !userInGroup(st.st_gid);
    }
    return portCheckFrom(f);
}

PortCheck probeComPort(int comPort)
{
    const QString device = comPortDevice(comPort);
    if (device.isEmpty() || !QFileInfo::exists(device))
        return {PortProblem::NotFound, QStringLiteral("not found")};
    QSerialPort probe;
    probe.setPortName(device);
    if (!probe.open(QIODevice::ReadWrite))
        return portOpenFailure(device, probe.error(), probe.errorString());
    probe.close();
    return {};
}

QString portProblemText(int comPort, const PortCheck& check)
{
    if (check.opens())
        return {};
    return QStringLiteral("COM%1: %2").arg(comPort).arg(check.reason);
}

QString describePortOpenFailure(const QString& device, const PortCheck& check)
{
    switch (check.problem) {
    case PortProblem::None:
        return {};
    case PortProblem::NotFound:
        return QStringLiteral("Serial port %1 not found").arg(device);
    case PortProblem::Busy:
        return QStringLiteral("Serial port %1 is in use by another program").arg(device);
    case PortProblem::NoPermission:
        return QStringLiteral("Serial port %1: %2").arg(device, check.reason);
    case PortProblem::OpenFailed:
        break;
    }
    // Both values go in through one arg() call, so a "%2" inside the device path is not taken for
    // a placeholder.
    return QStringLiteral("Cannot open serial port %1: %2").arg(device, check.reason);
}

} // namespace kalvix
