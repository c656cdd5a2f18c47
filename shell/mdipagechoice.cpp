// The main window's page choice: the navigation labels, the page menus, the
// family combo and the scan choose a page here, which is then shown and
// becomes the current page (NrFinestra).

#include "mdiform1.h"

#include "mdishared.h"
#include "navigationbar.h"
#include "navigation.h"
#include "pageapi.h"
#include "pagetable.h"
#include "pagewindows.h"
#include "state.h"

#include <QMdiArea>
#include <QScreen>

namespace kalvix {

void MDIForm1::choosePage(int pageNumber)
{
    if (pageNumber == PageHome) {
        LabHome_Click();
        return;
    }
    chooseModel(pageNumber);
}

void MDIForm1::chooseModel(int pageNumber)
{
    SharedState& s = shared();
    const PageRow* row = pageRow(pageNumber);
    if (!row || s.StartComm)
        return;
    s.DeviceFamilyFlag = isVelmar(pageNumber);
    EnableNavigation();
    applyHeight(row->mainWindowHeightTwips);
    // Shown first (its load and activation still see the previous page
    // number), recorded as the current page after.
    pages::page(pageNumber);
    QMdiSubWindow* sub = m_windows->pageSubWindow(pageNumber);
    if (!m_windows->bringToFront(sub))
        return; // this model's page is not part of the program yet
    growToShow(sub);
    s.NrFinestra = pageNumber;
    m_menus.setFileEnabled(true);
    m_nav->markCurrent(pageNumber);
}

void MDIForm1::LabTamsel_Click() { choosePage(PageTamsel); }
void MDIForm1::LabKorvik_Click() { choosePage(PageKorvik); }
void MDIForm1::LabDravon_Click() { choosePage(PageDravon); }
void MDIForm1::LabMeralt_Click() { choosePage(PageMeralt); }
void MDIForm1::labGaveth_Click() { choosePage(PageGaveth); }
void MDIForm1::labHobrel_Click() { choosePage(PageHobrel); }
void MDIForm1::labUlvane_Click() { choosePage(PageUlvane); }
void MDIForm1::LabWexlin_Click() { choosePage(PageWexlin); }
void MDIForm1::LabLintor_Click() { choosePage(PageLintor); }
void MDIForm1::LabPemmet_Click() { choosePage(PagePemmet); }
void MDIForm1::labPresko_Click() { choosePage(PagePresko); }
void MDIForm1::LabBrisko_Click() { choosePage(PageBrisko); }
void MDIForm1::labPemmet2_Click() { choosePage(PagePemmet2); }

void MDIForm1::LabHome_Click()
{
    // No StartComm test: the scan goes home while it holds the line.
    applyHeight(kHomeHeightTwips);
    m_windows->showHome();
    shared().NrFinestra = PageHome;
    m_menus.setFileEnabled(false);
    m_nav->markCurrent(PageHome);
}

void MDIForm1::LabPCSetup_Click()
{
    if (shared().StartComm)
        return;
    applyHeight(kHomeHeightTwips);
    m_windows->showPcSetup();
    shared().NrFinestra = PageHome;
    m_menus.setFileEnabled(false);
    m_nav->markCurrent(NavigationBar::PcSetupMark);
}

void MDIForm1::Command1_Click()
{
    // Like every other page choice, refused while a page holds the line.
    if (shared().StartComm)
        return;
    showPage(PagePemmet);
}

void MDIForm1::cbSelectDevice_Click(int index)
{
    shared().DeviceFamilyFlag = index == 0;
    m_nav->showFamily(shared().DeviceFamilyFlag);
    LabHome_Click();
}

void MDIForm1::showPage(int pageNumber)
{
    if (pageNumber == PageHome) {
        m_windows->showHome();
        return;
    }
    pages::page(pageNumber);
    m_windows->bringToFront(m_windows->pageSubWindow(pageNumber));
}

void MDIForm1::applyHeight(int twips)
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    resize(width(), twipsToPixels(twips));
}

void MDIForm1::growToShow(QMdiSubWindow* sub)
{
    // The page's height of the main window is a least: a page that needs
    // more room gets it, up to the screen.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect page = sub->geometry(); // in the workspace
    const int wider = page.right() + 1 - m_mdi->viewport()->width();
    const int taller = page.bottom() + 1 - m_mdi->viewport()->height();
    if (wider <= 0 && taller <= 0)
        return;
    const QSize grown = (size() + QSize(qMax(0, wider), qMax(0, taller))).boundedTo(screen()->availableSize());
    resize(grown);
}

} // namespace kalvix
