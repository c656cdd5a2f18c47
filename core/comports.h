#pragma once
// COM1..COM4 on this platform: environment KALVIX_COMn, else the setting
// Ports/COMn (organisation and application "Kalvix"), else /dev/ttyS(n-1).

#include <QString>

namespace kalvix {

QString comPortDevice(int comPort);

// Why a device cannot be opened, in words for the technician ("" when the
// reason is unknown). Names the device; says when the user lacks permission.
QString describePortOpenFailure(const QString& device, const QString& systemError);

} // namespace kalvix
