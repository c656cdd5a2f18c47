// The main window's start-up sequence.

#include "mdiform1.h"

#include "autoscan.h"
#include "devicescan.h"
#include "navigation.h"
#include "pagewindows.h"
#include "pcsetup.h"
#include "shellwindows.h"
#include "state.h"
#include "ui.h"

#include <QRadioButton>

namespace kalvix {

void MDIForm1::MDIForm_Load()
{
    // The start values: 9600,n,8,1 on COM1 at address 1, the Velmar family,
    // AutoScan 1 until the stored setting says otherwise, nobody
    // communicating, an empty buffer.
    setStartupValues();
    EnableNavigation();
    ReadAutoScan();
    syncAutoScanMarks();
    setWindowTitle(kProgramTitle + QLatin1Char(' ') + signedVersionText());

    // The PC-setup page holds the port options the probes switch; the
    // first port that opens becomes ComPort.
    m_windows->ensurePcSetup();
    for (int port = 1; port <= 4; ++port)
        TestCom(port);
    PCsetup* pcSetup = m_windows->pcSetup();
    for (int n = 1; n <= 4; ++n)
        if (pcSetup->portOption(n)->isEnabled()) {
            pcSetup->selectPortOption(n);
            break;
        }
    m_windows->showPcSetup();

    m_menus.setFileEnabled(false);
    m_windows->showHome();

    if (shared().AutoScan == 1)
        CheckIfDeviceIsOnLine();
}

void MDIForm1::TestCom(int port)
{
    m_windows->ensurePcSetup();
    PortCheck check;
    if (TestComPort(port, &check) != 1) {
        m_windows->pcSetup()->portOption(port)->setEnabled(false);
        m_windows->pcSetup()->portOption(port)->setToolTip(portProblemText(port, check));
    }
}

} // namespace kalvix
