#include "settingsread.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvix {

namespace {

// What a path is when it is not a plain file; empty for a plain file.
QString notAFile(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a plain file");
}

QString tooLarge(const QString& fileName, qint64 size)
{
    return QStringLiteral("\"%1\" is not a settings file: it holds %2 bytes, and a settings file never "
                          "holds more than %3")
        .arg(fileName)
        .arg(size)
        .arg(kMaxSettingsFileBytes);
}

// A file that gave more than it said it holds (a file of the system that
// makes its text as it is read, a file that grew): what was read, which is
// all that is known of it.
QString readTooMuch(const QString& fileName)
{
    return QStringLiteral("\"%1\" is not a settings file: more than %2 bytes were read from it, and a settings "
                          "file never holds more than %2")
        .arg(fileName)
        .arg(kMaxSettingsFileBytes);
}

// The bytes of a settings file. Anything that is not a plain file (a folder,
// a pipe that would block for ever, a device that opening alone may set in
// motion) is refused before it is opened, and a file larger than any
// settings file is refused before it is read.
std::optional<QByteArray> readSettingsBytes(const QString& fileName, QString* why)
{
    auto cannot = [&](const char* what, int error) {
        *why = QStringLiteral("Cannot %1 \"").arg(QLatin1String(what)) + fileName + QStringLiteral("\": ")
               + systemErrorText(error);
        return std::nullopt;
    };
    auto refuse = [&](mode_t mode) {
        *why = QStringLiteral("\"%1\" is %2, not a settings file").arg(fileName, notAFile(mode));
        return std::nullopt;
    };
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st {};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return cannot("open", path.isEmpty() ? ENOENT : errno);
    if (!S_ISREG(st.st_mode))
        return refuse(st.st_mode);
    if (st.st_size > kMaxSettingsFileBytes) {
        *why = tooLarge(fileName, st.st_size);
        return std::nullopt;
    }

    // Non-blocking, so that a pipe put in its place meanwhile cannot hang
    // us; what was opened is checked again.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return cannot("open", errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0)
        return cannot("read", errno);
    if (!S_ISREG(st.st_mode))
        return refuse(st.st_mode);

    QByteArray data;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return cannot("read", errno);
        if (n == 0)
            break;
        data.append(buf, n);
        if (data.size() > kMaxSettingsFileBytes) { // more than its size said
            *why = readTooMuch(fileName);
            return std::nullopt;
        }
    }
    return data;
}

} // namespace

QString systemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The lines of a file as read: CR LF or LF line ends, the end of the last
// line closing the file. Blank lines after the last value (an editor's
// extra line end) hold no value and are dropped.
std::optional<QStringList> readSettingsLines(const QString& fileName, QString* why)
{
    const std::optional<QByteArray> bytes = readSettingsBytes(fileName, why);
    if (!bytes)
        return std::nullopt;
    const QByteArray& data = *bytes;
    QStringList lines = QString::fromLatin1(data).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace kalvix
