#pragma once
// The device scan: finds one module on COM1..COM4 at slave address 1 and
// opens its model's page. Runs on the GUI thread with the main window's own
// ModCom (ShellHost::scanModCom); the scan window's Esc ends it.

#include "comports.h"
#include "modcom.h"

#include <QString>

namespace kalvix {

// The whole scan: three passes (38400, 9600, 2400 baud, "n,8,1") over COM1
// to COM4, reading 40001 at address 1; the first answer above 0 ends it
// through LoadForm. Returns at once while StartComm is true or when no main
// window is installed, and, with the refusal in a message box
// (pages::refusedWhileLineHeld), while a page's action holds the line. When
// no module is found, status field 2 reads "No devices on line" and field 1
// says why: each port that is there but would not open, and why ("COM1: in
// use by another program"; ports without a device are not named), and
// "Scan ended by Esc" when Esc ended it; "No devices on line" when there is
// nothing more to say.
void CheckIfDeviceIsOnLine();

// Esc in the scan window: the scan ends at once, not after the port it is
// asking: the request under way is given up (the scan's port closes) and no
// other port or rate is tried.
void EscapeScan();

// The scan's master asks each port with 3 read tries and 1 write try.
inline constexpr Retries kScanRetries{3, 1};

// Hands the module whose 40001 value is v (model code in the high byte,
// firmware release in the low byte) over to its model's page
// (ModelPageApi::openedByScan: the page chooses itself as its navigation
// entry would and reads the module), and writes the connection text into
// status field 2. A code outside the table writes "Module Unknown" there.
void LoadForm(int v);

// 1 when COM`port` can be opened and closed, else 0; shows nothing. `why`,
// when given, says what stood in the way.
int TestComPort(int port, PortCheck* why = nullptr);

// The highest n such that COM1..COMn all open and close; 0 when COM1 fails.
int CheckAvailablePorts();

// Whether the scan can find a module set to `settings` ("9600,n,8,1") and
// slave `address`: address 1 at one of the scan's three rates, no parity.
bool scanFindsModuleAt(const QString& settings, int address);

// "Connected to " + name + ", COM" + port + "," + settings + "  Module Address:" + address
QString connectionText(const QString& name, int port, const QString& settings, int address);

// Serial-probe events (break, framing, overrun, parity, buffer, DCB errors)
// unlock the navigation, but only while no page communicates and no scan runs.
enum CommEvent : int {
    comEventBreak = 1001,
    comEventFrame = 1004,
    comEventOverrun = 1006,
    comEventRxOver = 1008,
    comEventRxParity = 1009,
    comEventTxFull = 1010,
    comEventDCB = 1011,
};
void probeCommEvent(int event);

} // namespace kalvix
