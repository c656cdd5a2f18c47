/*
 * Builds the main window around an MDI area and ties its menus and navigation bar to the window's
 * commands, a page choice from either ending in choosePage. The constructor creates the parts
 * first and then registers the window as shell host, with its navigation lock and page loader,
 * through which other code reaches it. The destructor withdraws these hooks before it deletes the
 * page windows.
 */
#include "mdiform1.h"

#include "mdishared.h"
#include "modcom.h"
#include "navigation.h"
#include "navigationbar.h"
#include "pageapi.h"
#include "pagewindows.h"
#include "pictures.h"
#include "shellwindows.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QToolBar>

namespace kalvix {

// ModCom has two owners, the unique_ptr and the Qt parent. That works because members are
// destroyed before the QObject base deletes its children, and a destroyed child leaves its
// parent's list.
MDIForm1::MDIForm1(QWidget* parent)
    : QMainWindow(parent), m_modCom(std::make_unique<ModCom>(this)) // found by name like every control
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Kalvix v2.2.0"));
    setWindowIcon(pictures::programIcon());
    m_modCom->setObjectName(QStringLiteral("ModCom1"));

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    m_mdi->setBackground(QColor(128, 128, 128));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    // The menus and the navigation bar must exist before connectCommands, which connects through
    // their pointers.
    m_menus.build(this);
    buildNavigation();
    buildStatusBar();
    connectCommands();

    m_scanWindow = new ScanWindow(this);
    m_scanWindow->hide();
    m_scanWindow->passKey = [this](const QKeyEvent& event) { return passKeyToScannedPage(event); };

    m_windows = std::make_unique<PageWindows>(m_mdi);

    // Registered after m_windows is made, since the page loader calls straight into it.
    setShellHost(this);
    installNavigation({[this] { enableNavigation(); }, [this] { disableNavigation(); }});
    pages::setLoader([this](int pageNumber) { return m_windows->load(pageNumber); });
    // At 96 dpi a pixel is 15 twips, so 12000 twips come to 800 pixels.
    resize(twipsToPixels(12000), twipsToPixels(kHomeHeightTwips));
}

MDIForm1::~MDIForm1()
{
    // The loader and the navigation callbacks capture this, so they are removed while the window
    // is still whole; a later call would reach a destroyed object.
    pages::setLoader(nullptr);
    m_windows->forgetPages();
    installNavigation({});
    // Cleared only if this window is still the host, so that another one registered since keeps
    // its place.
    if (shellHost() == this)
        setShellHost(nullptr);
    if (m_modCom && m_modCom->PortOpen())
        m_modCom->setPortOpen(false);
    // Done here rather than left to the base destructor, which would delete the MDI area and its
    // windows only after this class's members are gone.
    m_windows->deleteWindows();
}

void MDIForm1::buildNavigation()
{
    m_toolbar = new QToolBar(QStringLiteral("Navigation"), this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // QMainWindow's default context menu offers each toolbar's toggle action. Hiding that action
    // and turning the menu off keeps the user from closing the navigation bar.
    m_toolbar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    m_nav = new NavigationBar(m_toolbar);
    // The combo's events pass through this window's eventFilter before the combo handles them.
    m_nav->familyCombo()->installEventFilter(this);
    m_toolbar->addWidget(m_nav);
}

void MDIForm1::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    setStatusBar(bar);
    // Fields count from 1, as in statusField, so the loop leaves element 0 alone. Equal stretch
    // shares the bar's width between the two, with at least 120 pixels each.
    for (int i = 1; i <= 2; ++i) {
        m_status[i] = new QLabel(bar);
        m_status[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_status[i]->setFrameShape(QFrame::Panel);
        m_status[i]->setFrameShadow(QFrame::Sunken);
        m_status[i]->setMinimumWidth(120);
        m_status[i]->setTextInteractionFlags(Qt::NoTextInteraction);
        bar->addWidget(m_status[i], 1);
    }
}

// The menu items and the navigation bar run the window's commands.
void MDIForm1::connectCommands()
{
    connect(m_menus.open, &QAction::triggered, this, &MDIForm1::OpenMNU_Click);
    connect(m_menus.save, &QAction::triggered, this, &MDIForm1::SaveMNU_Click);
    connect(m_menus.exit, &QAction::triggered, this, &MDIForm1::ExitMNU_Click);
    connect(m_menus.home, &QAction::triggered, this, &MDIForm1::LabHome_Click);
    connect(m_menus.pcSetup, &QAction::triggered, this, &MDIForm1::LabPCSetup_Click);
    // The menu item and the bar's autoScanClicked both lead to SetConnection, so it has to serve
    // either origin.
    connect(m_menus.autoScan, &QAction::triggered, this, &MDIForm1::SetConnection);
    connect(m_menus.scan, &QAction::triggered, this, &MDIForm1::buttCheckDevice_Click);
    for (const auto& [page, item] : m_menus.pageItems) {
        // A structured binding cannot be captured portably before C++20, so the number is copied.
        // Each lambda holds its own value, which outlasts the loop.
        const int nr = page;
        connect(item, &QAction::triggered, this, [this, nr] { choosePage(nr); });
    }
    connect(m_menus.contents, &QAction::triggered, this, &MDIForm1::ContentsMNU_Click);
    connect(m_menus.about, &QAction::triggered, this, &MDIForm1::frmAbout_Click);

    connect(m_nav, &NavigationBar::pageChosen, this, &MDIForm1::choosePage);
    connect(m_nav, &NavigationBar::homeChosen, this, &MDIForm1::LabHome_Click);
    connect(m_nav, &NavigationBar::pcSetupChosen, this, &MDIForm1::LabPCSetup_Click);
    connect(m_nav, &NavigationBar::familyChosen, this, &MDIForm1::cbSelectDevice_Click);
    connect(m_nav, &NavigationBar::scanRequested, this, &MDIForm1::buttCheckDevice_Click);
    connect(m_nav, &NavigationBar::autoScanClicked, this, &MDIForm1::SetConnection);
    connect(m_nav, &NavigationBar::command1Clicked, this, &MDIForm1::Command1_Click);
}

// Any number but 1 or 2, such as 0 or 3, gives null instead of reading outside the fields, so
// callers must test the result.
QLabel* MDIForm1::statusField(int field) const { return (field == 1 || field == 2) ? m_status[field] : nullptr; }

// These lookups go through m_windows, which the constructor makes near its end; none of them may
// be called before that.
Home* MDIForm1::homePage() const { return m_windows->home(); }
PCsetup* MDIForm1::pcSetupPage() const { return m_windows->pcSetup(); }
QWidget* MDIForm1::pageWidget(int pageNumber) const { return m_windows->pageWidget(pageNumber); }
QMdiSubWindow* MDIForm1::pageSubWindow(int pageNumber) const { return m_windows->pageSubWindow(pageNumber); }
QMdiSubWindow* MDIForm1::homeSubWindow() const { return m_windows->homeSubWindow(); }
QMdiSubWindow* MDIForm1::pcSetupSubWindow() const { return m_windows->pcSetupSubWindow(); }

} // namespace kalvix
