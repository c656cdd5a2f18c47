// The main window's side of the device scan: the scan's own master, the
// scan window around the scan, the scan commands and the AUTOSCAN setting.

#include "mdiform1.h"

#include "devicescan.h"
#include "navigationbar.h"
#include "pagewindows.h"
#include "shellwindows.h"
#include "state.h"

#include "pageapi.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QPushButton>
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

bool MDIForm1::passKeyToScannedPage(const QKeyEvent& event)
{
    // Once the scan has found a module it hands it to its page, which reads
    // the module while the scan window still holds the keyboard. A button
    // shortcut of that page (Alt+S: Start) pressed meanwhile goes on to the
    // page, as it would during the page's own read; the page's rules for a
    // press during its read then apply. Nothing else reaches it.
    const SharedState& s = shared();
    QMdiSubWindow* active = m_windows->active();
    if (!s.ScanRunning || s.StartComm || event.modifiers() != Qt::AltModifier || !active)
        return false;
    QWidget* page = active->widget();
    if (!page || !dynamic_cast<ModelPageApi*>(page) || !page->isVisible())
        return false;
    const QKeySequence pressed(QKeyCombination(event.modifiers(), Qt::Key(event.key())));
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == pressed) {
            b->click();
            return true;
        }
    }
    return false;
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
