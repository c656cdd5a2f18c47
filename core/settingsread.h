#pragma once
// Reading a settings file without trusting the path: anything that is not a
// plain file (a folder, a pipe that would block for ever, a device that
// opening alone may set in motion) is refused before it is opened, a file
// larger than any settings file before it is read, and a file that gives
// more than that while it is read (a file of the system whose size says 0)
// once that much was read.

#include <QString>
#include <QStringList>
#include <optional>

namespace kalvix {

// No settings file comes near this size (20 short values); anything larger is
// refused unread.
constexpr long long kMaxSettingsFileBytes = 64 * 1024;

// The lines of a settings file: CR LF or LF line ends, blank lines after the
// last value dropped. Nothing, with the reason in `why`, when the path is no
// settings file or cannot be read.
std::optional<QStringList> readSettingsLines(const QString& fileName, QString* why);

// The system's words for an errno value.
QString systemErrorText(int error);

} // namespace kalvix
