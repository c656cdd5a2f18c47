// The main window's navigation lock (EnableNavigation / DisableNavigation):
// which page entries of the menus and the navigation bar take a choice.

#include "mdiform1.h"

#include "navigationbar.h"
#include "state.h"

#include <QComboBox>
#include <QEvent>

namespace kalvix {

void MDIForm1::enableNavigation()
{
    const bool velmar = shared().DeviceFamilyFlag;
    m_menus.setNavigationEnabled(true);
    m_nav->unlock(velmar);
}

void MDIForm1::disableNavigation()
{
    const SharedState& s = shared();
    if (s.StartComm) {
        m_nav->lockAll();
        m_menus.setNavigationEnabled(false);
        return;
    }
    m_nav->lockFamily(s.DeviceFamilyFlag);
}

void MDIForm1::setHomeEntryEnabled(bool on) { m_nav->setHomeEnabled(on); }

// Kept by name for the family combo's focus events; no page timer they would touch ever runs.
void MDIForm1::DisableTimers() {}
void MDIForm1::ReEnableTimers() {}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (m_nav && watched == m_nav->familyCombo()) {
        if (event->type() == QEvent::FocusIn)
            DisableTimers();
        else if (event->type() == QEvent::FocusOut)
            ReEnableTimers();
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace kalvix
