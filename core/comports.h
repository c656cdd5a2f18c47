#pragma once
// COM1..COM4 on this platform: environment KALVIX_COMn, else the setting
// Ports/COMn (organisation and application "Kalvix"), else /dev/ttyS(n-1).
//
// Why a port cannot be opened is worked out here and only here, so the scan,
// the PC-setup page, the model pages and the Modbus master all say the same.

#include <QSerialPort>
#include <QString>

namespace kalvix {

QString comPortDevice(int comPort);

// What stands between the program and a serial port.
enum class PortProblem {
    None,         // it opens
    NotFound,     // no device at the path
    Busy,         // another program has it open
    NoPermission, // the user may not open it
    OpenFailed,   // the system refused it for another reason
};

struct PortCheck {
    PortProblem problem = PortProblem::None;
    // In a few words, to follow "COM1: ": "in use by another program",
    // "permission denied: add your user to the dialout group", "not found",
    // or the system's own words. Empty when the port opens.
    QString reason;
    bool opens() const { return problem == PortProblem::None; }
};

// The facts about a failed open, as the system gives them.
struct PortOpenFacts {
    QSerialPort::SerialPortError error = QSerialPort::UnknownError;
    QString systemError;      // the port's errorString()
    bool exists = true;       // something is at the device path
    bool mayReadWrite = true; // the user passes the device's read/write permission
    QString group;            // the device's group ("" when unknown)
    // Joining that group would let the user in: the group may read and
    // write the device, the user is not a member, and it is not root's.
    bool groupWouldHelp = false;
};
PortCheck portCheckFrom(const PortOpenFacts& facts);

// Gathers the facts for a failed open of `device` and says why.
PortCheck portOpenFailure(const QString& device, QSerialPort::SerialPortError error, const QString& systemError);

// Opens and closes COM`comPort` (the port probe); says why when it cannot.
PortCheck probeComPort(int comPort);

// "COM1: in use by another program"; empty when the port opens.
QString portProblemText(int comPort, const PortCheck& check);

// Why a device cannot be opened, in a sentence that names the device (for
// the status bar and error messages of the port's user).
QString describePortOpenFailure(const QString& device, const PortCheck& check);

} // namespace kalvix
