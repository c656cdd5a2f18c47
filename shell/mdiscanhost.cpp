// The main window's side of the device scan: the scan's own master, the
// scan window around the scan, the scan commands and the AUTOSCAN setting.

#include "mdiform1.h"

#include "devicescan.h"
#include "navigationbar.h"
#include "pagewindows.h"
#include "shellwindows.h"
#include "state.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>

namespace kalvix {

ModCom& MDIForm1::scanModCom() { return *m_modCom; }

void MDIForm1::setMainWindowEnabled(bool on)
{
    // The scan window is modal while shown, so nothing else takes input; the
    // commands are greyed so the window looks as busy as it is. The child
    // windows stay enabled: the scan opens and activates the module's page.
    menuBar()->setEnabled(on);
    m_toolbar->setEnabled(on);
}

void MDIForm1::showScanWindow() { m_scanWindow->showForScan(); }
void MDIForm1::raiseScanWindow() { m_scanWindow->bringToFront(); }
void MDIForm1::hideScanWindow()
{
    m_scanWindow->hideAfterScan();
    // The main window takes the keyboard back, and the page the scan left
    // in front keeps it: its shortcuts (Alt+S) work at once. The page is
    // already the active child, so this activates nothing again.
    activateWindow();
    raise();
    m_windows->refocusActive();
}

void MDIForm1::buttCheckDevice_Click() { CheckIfDeviceIsOnLine(); }

void MDIForm1::MSComm1_OnComm(int commEvent) { probeCommEvent(commEvent); }

void MDIForm1::SetConnection()
{
    shared().AutoScan = shared().AutoScan == 0 ? 1 : 0;
    syncAutoScanMarks();
}

void MDIForm1::syncAutoScanMarks()
{
    const bool on = shared().AutoScan == 1;
    m_menus.autoScan->setChecked(on);
    m_nav->setAutoScanChecked(on);
}

} // namespace kalvix
