#include "mdiform1.h"

#include "autoscan.h"
#include "changevalue.h"
#include "devicescan.h"
#include "modcom.h"
#include "navigation.h"
#include "navlabel.h"
#include "pageapi.h"
#include "pagefactory.h"
#include "pagetable.h"
#include "pcsetup.h"
#include "pictures.h"
#include "settingsfile.h"
#include "shellwindows.h"
#include "state.h"
#include "ui.h"

#include <QScreen>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <exception>
#include <vector>

namespace kalvix {

namespace {

// The main window's height (normal window state) with the home and
// PC-setup pages; a model page's row gives its own.
constexpr int kHomeHeightTwips = 8580;

// Navigation labels: object name, caption, page, row, left and width (twips).
struct LabelRow {
    const char* name;
    const char* caption;
    int page;
    int row;
    int left;
    int width;
};

constexpr LabelRow kModelLabels[] = {
    {"labTamsel", "Tamsel", PageTamsel, 0, 2040, 615},
    {"labWexlin", "Wexlin", PageWexlin, 0, 2040, 735},
    {"labKorvik", "Korvik", PageKorvik, 0, 3000, 855},
    {"labLintor", "Lintor", PageLintor, 0, 3000, 735},
    {"labDravon", "Dravon", PageDravon, 0, 3960, 735},
    {"labMeralt", "Meralt", PageMeralt, 0, 4800, 615},
    {"labGaveth", "Gaveth", PageGaveth, 0, 5520, 735},
    {"labHobrel", "Hobrel", PageHobrel, 0, 6240, 615},
    {"labUlvane", "Ulvane", PageUlvane, 0, 6960, 975},
    {"labPemmet", "Pemmet", PagePemmet, 1, 2040, 735},
    {"labPemmet2", "Pemmet2", PagePemmet2, 1, 3000, 855},
    {"labPresko", "Presko", PagePresko, 1, 3960, 975},
    {"LabBrisko", "Brisko", PageBrisko, 1, 5520, 615},
};

// The page belongs to the Velmar family (DeviceFamilyFlag true).
bool isVelmar(int page)
{
    const PageInfo* info = modelPageInfo(page);
    return info && info->velmarFamily;
}

// Page menu items in menu order: object name, caption, page. Each runs its
// page's choice, menuPemmet2 included (the Pemmet2 page as its label opens it).
struct MenuRow {
    const char* name;
    const char* caption;
    int page;
};

constexpr MenuRow kVelmarMenu[] = {
    {"MenuMeralt", "&Meralt", PageMeralt},   {"MenuKorvik", "&Korvik", PageKorvik},
    {"MenuTamsel", "&Tamsel", PageTamsel},   {"MenuDravon", "&Dravon", PageDravon},
    {"menuHobrel", "&Hobrel", PageHobrel},   {"MenuGaveth", "&Gaveth", PageGaveth},
    {"mnuUlvane", "&Ulvane", PageUlvane},    {"mnuPresko", "&Presko", PagePresko},
    {"mnuBrisko", "&Brisko", PageBrisko},    {"menuPemmet", "&Pemmet", PagePemmet},
    {"menuPemmet2", "&Pemmet2", PagePemmet2},
};
constexpr MenuRow kOtherMenu[] = {
    {"MenuLintor", "&Lintor", PageLintor},
    {"menuWexlin", "&Wexlin", PageWexlin},
};

int twipsToPixels(int twips) { return (twips + 7) / 15; }

MDIForm1::ViewerLauncher g_viewer;
QString g_helpFolder;

// A page's child window. Its close asks the page (the page's closeEvent may
// refuse); a close that went through is reported at once, so the registry
// never holds a page that is going away.
class PageSubWindow : public QMdiSubWindow {
public:
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QMdiSubWindow::closeEvent(event);
        if (event->isAccepted() && onClosed) {
            auto closed = std::move(onClosed);
            onClosed = nullptr;
            closed();
        }
    }
};

} // namespace

// ------------------------------------------------------------------ build

MDIForm1::MDIForm1(QWidget* parent)
    : QMainWindow(parent)
    , m_modCom(std::make_unique<ModCom>(this)) // found by name like every control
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
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &MDIForm1::subWindowActivated);

    buildMenus();
    buildNavigation();
    buildStatusBar();

    m_scanWindow = new ScanWindow(this);
    m_scanWindow->hide();
    m_scanWindow->passKey = [this](const QKeyEvent& event) { return passKeyToScannedPage(event); };

    // The home page is created with the main window and stays loaded.
    m_home = new Home;
    m_homeSub = m_mdi->addSubWindow(m_home);
    m_homeSub->setObjectName(QStringLiteral("HomeWindow"));
    m_homeSub->setWindowIcon(pictures::programIcon());
    m_homeSub->hide();

    setShellHost(this);
    installNavigation({[this] { enableNavigation(); }, [this] { disableNavigation(); }});
    pages::setLoader([this](int pageNumber) { return loadPage(pageNumber); });
    resize(twipsToPixels(12000), twipsToPixels(kHomeHeightTwips));
}

MDIForm1::~MDIForm1()
{
    pages::setLoader(nullptr);
    for (auto& [nr, e] : m_pages)
        pages::announceUnloaded(nr, e.api);
    m_pages.clear();
    installNavigation({});
    if (shellHost() == this)
        setShellHost(nullptr);
    if (m_modCom && m_modCom->PortOpen())
        m_modCom->setPortOpen(false);
    // The child windows go before the area that lists them.
    disconnect(m_mdi, nullptr, this, nullptr);
    const auto subs = m_mdi->subWindowList();
    for (QMdiSubWindow* sub : subs) {
        m_mdi->removeSubWindow(sub);
        delete sub;
    }
}

void MDIForm1::buildMenus()
{
    auto action = [this](QMenu* menu, const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        menu->addAction(a);
        return a;
    };
    auto menu = [this](const char* name, const QString& title) {
        auto* m = new QMenu(title, this);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
        menuBar()->addMenu(m);
        return m;
    };

    QMenu* file = menu("FileMNU", QStringLiteral("&File"));
    m_open = action(file, "OpenMNU", QStringLiteral("&Open"));
    m_save = action(file, "SaveMNU", QStringLiteral("&Save"));
    QAction* linea1 = file->addSeparator();
    linea1->setObjectName(QStringLiteral("linea1"));
    QAction* exit = action(file, "ExitMNU", QStringLiteral("&Exit"));
    connect(m_open, &QAction::triggered, this, &MDIForm1::OpenMNU_Click);
    connect(m_save, &QAction::triggered, this, &MDIForm1::SaveMNU_Click);
    connect(exit, &QAction::triggered, this, &MDIForm1::ExitMNU_Click);

    QMenu* options = menu("MenuOptions", QStringLiteral("&Options"));
    m_menuHome = action(options, "MenuHome", QStringLiteral("&Home"));
    m_menuPCSetup = action(options, "MenuPCSetup", QStringLiteral("PCSetup"));
    m_autoScanItem = action(options, "menuEnableCheckConnection", QStringLiteral("&Enable  Check  Connection"));
    m_autoScanItem->setCheckable(true);
    m_scanItem = action(options, "mnuCheckconnection", QStringLiteral("&Check Connection"));
    connect(m_menuHome, &QAction::triggered, this, &MDIForm1::LabHome_Click);
    connect(m_menuPCSetup, &QAction::triggered, this, &MDIForm1::LabPCSetup_Click);
    connect(m_autoScanItem, &QAction::triggered, this, &MDIForm1::SetConnection);
    connect(m_scanItem, &QAction::triggered, this, &MDIForm1::buttCheckDevice_Click);

    QMenu* velmar = menu("mnuVelmar", QStringLiteral("Velmar  Devices"));
    for (const MenuRow& row : kVelmarMenu) {
        QAction* a = action(velmar, row.name, QLatin1String(row.caption));
        m_pageItems[row.page] = a;
        const int page = row.page;
        connect(a, &QAction::triggered, this, [this, page] { choosePage(page); });
    }
    QMenu* others = menu("mnuOthers", QStringLiteral("Other Devices"));
    for (const MenuRow& row : kOtherMenu) {
        QAction* a = action(others, row.name, QLatin1String(row.caption));
        m_pageItems[row.page] = a;
        const int page = row.page;
        connect(a, &QAction::triggered, this, [this, page] { choosePage(page); });
    }

    QMenu* help = menu("HelpMNU", QStringLiteral("&Help"));
    QAction* contents = action(help, "ContentsMNU", QStringLiteral("&Contents"));
    QAction* about = action(help, "frmAbout", QStringLiteral("&About"));
    connect(contents, &QAction::triggered, this, &MDIForm1::ContentsMNU_Click);
    connect(about, &QAction::triggered, this, &MDIForm1::frmAbout_Click);
}

void MDIForm1::buildNavigation()
{
    m_toolbar = new QToolBar(QStringLiteral("Navigation"), this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    auto* bar = new QWidget(m_toolbar);
    bar->setObjectName(QStringLiteral("NavigationBar"));
    // The labels' two rows, then the family combo over the AUTOSCAN box,
    // each with its button beside it: narrow enough for a small screen.
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 2, 6, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);

    QWidget* labels = buildNavigationLabels(bar);
    grid->addWidget(labels, 0, 0, 2, 1, Qt::AlignVCenter);

    m_family = new QComboBox(bar);
    m_family->setObjectName(QStringLiteral("cbSelectDevice"));
    m_family->addItem(QStringLiteral("Velmar DEVICES"));
    m_family->addItem(QStringLiteral("OTHER DEVICES!"));
    m_family->setToolTip(QStringLiteral("Set devices family"));
    m_family->installEventFilter(this);
    connect(m_family, &QComboBox::activated, this, &MDIForm1::cbSelectDevice_Click);
    grid->addWidget(m_family, 0, 1);

    m_scanButton = new QToolButton(bar);
    m_scanButton->setObjectName(QStringLiteral("buttCheckDevice"));
    m_scanButton->setIcon(pictures::scanIcon());
    m_scanButton->setIconSize(QSize(24, 24));
    m_scanButton->setAutoRaise(true);
    m_scanButton->setToolTip(QStringLiteral("Check if a device is on-line"));
    connect(m_scanButton, &QToolButton::clicked, this, &MDIForm1::buttCheckDevice_Click);
    grid->addWidget(m_scanButton, 0, 2, Qt::AlignLeft);

    m_autoScanBox = new QCheckBox(QStringLiteral("Enable Check Connection"), bar);
    m_autoScanBox->setObjectName(QStringLiteral("CheckEnableCheckConnection"));
    connect(m_autoScanBox, &QCheckBox::clicked, this, &MDIForm1::SetConnection);
    grid->addWidget(m_autoScanBox, 1, 1);

    m_command1 = new QPushButton(QStringLiteral("Command1"), bar);
    m_command1->setObjectName(QStringLiteral("Command1"));
    connect(m_command1, &QPushButton::clicked, this, &MDIForm1::Command1_Click);
    grid->addWidget(m_command1, 1, 2);
    grid->setColumnStretch(3, 1);

    m_toolbar->addWidget(bar);
}

// The navigation labels (Home, PC-Setup and one for each model) in their two
// rows, on a widget of `bar`.
QWidget* MDIForm1::buildNavigationLabels(QWidget* bar)
{
    // The labels keep the places and widths their twips give, on a scale
    // wide enough for every caption in this font, so no caption is cut and
    // no label runs into its right-hand neighbour.
    auto* labels = new QWidget(bar);
    labels->setObjectName(QStringLiteral("NavigationLabels"));
    const int rowHeight = twipsToPixels(255);
    const int rowStep = twipsToPixels(240) + 2;

    struct Placed {
        NavLabel* label;
        int row, left, width;
    };
    std::vector<Placed> placed;

    m_labHome = new NavLabel(QStringLiteral("Home"), labels);
    m_labHome->setObjectName(QStringLiteral("LabHome"));
    m_labHome->setTextColour(QColor(255, 0, 0));
    placed.push_back({m_labHome, 0, 240, 615});
    connect(m_labHome, &NavLabel::clicked, this, &MDIForm1::LabHome_Click);

    m_labPCSetup = new NavLabel(QStringLiteral("PC-Setup"), labels);
    m_labPCSetup->setObjectName(QStringLiteral("LabPCSetup"));
    placed.push_back({m_labPCSetup, 0, 960, 975});
    connect(m_labPCSetup, &NavLabel::clicked, this, &MDIForm1::LabPCSetup_Click);

    for (const LabelRow& r : kModelLabels) {
        auto* l = new NavLabel(QLatin1String(r.caption), labels);
        l->setObjectName(QLatin1String(r.name));
        placed.push_back({l, r.row, r.left, r.width});
        m_modelLabels[r.page] = l;
        const int page = r.page;
        connect(l, &NavLabel::clicked, this, [this, page] { choosePage(page); });
    }

    // Room of each label: its width, up to a small gap before the next
    // label of its row.
    constexpr int kGapTwips = 30;
    auto room = [&](const Placed& p) {
        int next = INT_MAX;
        for (const Placed& q : placed)
            if (q.row == p.row && q.left > p.left)
                next = qMin(next, q.left);
        return next == INT_MAX ? p.width : qMin(p.width, next - p.left - kGapTwips);
    };
    double scale = 1.0;
    for (const Placed& p : placed) {
        const int needed = p.label->fontMetrics().horizontalAdvance(p.label->text()) + 6;
        scale = qMax(scale, needed * 15.0 / room(p));
    }
    int right = 0;
    for (const Placed& p : placed) {
        const int x = qRound(p.left * scale / 15.0);
        const int w = static_cast<int>(room(p) * scale / 15.0);
        p.label->setGeometry(x, p.row * rowStep, w, rowHeight);
        right = qMax(right, x + w);
    }
    labels->setFixedSize(right + 4, rowStep + rowHeight);
    return labels;
}

void MDIForm1::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    setStatusBar(bar);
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

QLabel* MDIForm1::statusField(int field) const { return (field == 1 || field == 2) ? m_status[field] : nullptr; }

// ------------------------------------------------------------------ start-up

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
    ensurePcSetup();
    for (int port = 1; port <= 4; ++port)
        TestCom(port);
    for (int n = 1; n <= 4; ++n)
        if (m_pcSetup->portOption(n)->isEnabled()) {
            m_pcSetup->selectPortOption(n);
            break;
        }
    bringToFront(m_pcSetupSub);

    m_open->setEnabled(false);
    m_save->setEnabled(false);
    showHome();

    if (shared().AutoScan == 1)
        CheckIfDeviceIsOnLine();
}

void MDIForm1::TestCom(int port)
{
    ensurePcSetup();
    PortCheck check;
    if (TestComPort(port, &check) != 1) {
        m_pcSetup->portOption(port)->setEnabled(false);
        m_pcSetup->portOption(port)->setToolTip(portProblemText(port, check));
    }
}

void MDIForm1::ensurePcSetup()
{
    if (m_pcSetup)
        return;
    m_pcSetup = new PCsetup;
    m_pcSetupSub = m_mdi->addSubWindow(m_pcSetup);
    m_pcSetupSub->setObjectName(QStringLiteral("PCsetupWindow"));
    m_pcSetupSub->setWindowIcon(pictures::programIcon());
    m_pcSetupSub->hide();
    m_pcSetupSub->move(0, 0);
    m_pcSetupSub->resize(m_pcSetupSub->sizeHint());
}

PCsetup* MDIForm1::pcSetupPage() const { return m_pcSetup; }

void MDIForm1::showHome()
{
    if (!m_homeSub) {
        m_home = new Home;
        m_homeSub = m_mdi->addSubWindow(m_home);
        m_homeSub->setObjectName(QStringLiteral("HomeWindow"));
    }
    if (m_homeSub->isHidden() && !m_homeSub->property("placed").toBool()) {
        m_homeSub->resize(m_homeSub->sizeHint());
        m_homeSub->move(0, 0);
        m_homeSub->setProperty("placed", true);
    }
    bringToFront(m_homeSub);
}

// ------------------------------------------------------------------ page choice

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
    PageEntry* e = entry(pageNumber);
    if (!e || !bringToFront(e->sub))
        return; // this model's page is not part of the program yet
    growToShow(e->sub);
    s.NrFinestra = pageNumber;
    m_open->setEnabled(true);
    m_save->setEnabled(true);
    markCurrent(pageNumber);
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
    showHome();
    shared().NrFinestra = PageHome;
    m_open->setEnabled(false);
    m_save->setEnabled(false);
    markCurrent(PageHome);
}

void MDIForm1::LabPCSetup_Click()
{
    if (shared().StartComm)
        return;
    applyHeight(kHomeHeightTwips);
    ensurePcSetup();
    bringToFront(m_pcSetupSub);
    shared().NrFinestra = PageHome;
    m_open->setEnabled(false);
    m_save->setEnabled(false);
    markCurrent(-2);
}

void MDIForm1::applyHeight(int twips)
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    resize(width(), twipsToPixels(twips));
}

void MDIForm1::markCurrent(int pageNumber)
{
    // -1 marks Home, -2 the PC-setup page.
    m_labHome->setCurrent(pageNumber == PageHome);
    m_labPCSetup->setCurrent(pageNumber == -2);
    for (auto& [page, label] : m_modelLabels)
        label->setCurrent(page == pageNumber);
}

void MDIForm1::cbSelectDevice_Click(int index)
{
    shared().DeviceFamilyFlag = index == 0;
    showFamilyLabels();
    LabHome_Click();
}

void MDIForm1::DisableTimers()
{
    // The Dravon page's control timer is the only one this would stop, and
    // nothing ever starts it.
}

void MDIForm1::ReEnableTimers() {}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_family) {
        if (event->type() == QEvent::FocusIn)
            DisableTimers();
        else if (event->type() == QEvent::FocusOut)
            ReEnableTimers();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------ navigation lock

void MDIForm1::enableNavigation()
{
    const bool velmar = shared().DeviceFamilyFlag;
    m_labHome->setEnabled(true);
    m_menuHome->setEnabled(true);
    m_labPCSetup->setEnabled(true);
    m_family->setEnabled(true);
    m_scanItem->setEnabled(true);
    m_menuPCSetup->setEnabled(true);
    m_scanButton->setEnabled(true);
    for (auto& [page, item] : m_pageItems)
        item->setEnabled(true);
    m_family->setCurrentIndex(velmar ? 0 : 1);
    showFamilyLabels();
}

void MDIForm1::showFamilyLabels()
{
    const bool velmar = shared().DeviceFamilyFlag;
    for (auto& [page, label] : m_modelLabels) {
        const bool shown = isVelmar(page) == velmar;
        label->setVisible(shown);
        label->setEnabled(shown);
    }
}

void MDIForm1::disableNavigation()
{
    const SharedState& s = shared();
    if (s.StartComm) {
        m_family->setEnabled(false);
        for (auto& [page, label] : m_modelLabels)
            label->setEnabled(false);
        m_labPCSetup->setEnabled(false);
        m_labHome->setEnabled(false);
        for (auto& [page, item] : m_pageItems)
            item->setEnabled(false);
        m_menuPCSetup->setEnabled(false);
        m_menuHome->setEnabled(false);
        m_scanItem->setEnabled(false);
        m_scanButton->setEnabled(false);
        return;
    }
    for (auto& [page, label] : m_modelLabels)
        if (isVelmar(page) == s.DeviceFamilyFlag)
            label->setEnabled(false);
    if (s.DeviceFamilyFlag)
        m_labPCSetup->setEnabled(false);
    m_scanButton->setEnabled(false);
}

void MDIForm1::setHomeEntryEnabled(bool on) { m_labHome->setEnabled(on); }

// ------------------------------------------------------------------ page windows

ModelPageApi* MDIForm1::loadPage(int pageNumber)
{
    if (PageEntry* e = entry(pageNumber))
        return e->api;
    if (!pageRow(pageNumber))
        return nullptr;
    PageWidget created = createPage(pageNumber, nullptr);
    if (!created.widget || !created.api) {
        delete created.widget;
        return nullptr;
    }
    auto* sub = new PageSubWindow;
    sub->setObjectName(created.widget->objectName() + QStringLiteral("Window"));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(created.widget);
    sub->setWindowIcon(pictures::programIcon());
    sub->hide();
    m_mdi->addSubWindow(sub);
    sub->hide();
    // As large as the page asks, but within the screen (less the main
    // window's menus and bars) and never smaller than its controls need:
    // chooseModel() then grows the main window to show it whole.
    const QSize room = screen()->availableSize() - QSize(0, 160);
    const QSize size = sub->sizeHint().boundedTo(room).expandedTo(sub->minimumSizeHint());
    sub->resize(size);
    sub->move(0, 0);
    sub->onClosed = [this, pageNumber] { pageUnloaded(pageNumber); };
    connect(sub, &QObject::destroyed, this, [this, pageNumber, sub] {
        auto it = m_pages.find(pageNumber);
        if (it != m_pages.end() && (!it->second.sub || it->second.sub == sub))
            pageUnloaded(pageNumber);
    });
    m_pages[pageNumber] = PageEntry{sub, created.widget, created.api};
    pages::announceLoaded(pageNumber, created.api);
    return created.api;
}

MDIForm1::PageEntry* MDIForm1::entry(int pageNumber)
{
    auto it = m_pages.find(pageNumber);
    if (it == m_pages.end() || !it->second.sub)
        return nullptr;
    return &it->second;
}

void MDIForm1::pageUnloaded(int pageNumber)
{
    auto it = m_pages.find(pageNumber);
    if (it == m_pages.end())
        return;
    ModelPageApi* api = it->second.api;
    m_pages.erase(it);
    pages::announceUnloaded(pageNumber, api);
}

QWidget* MDIForm1::pageWidget(int pageNumber) const
{
    auto it = m_pages.find(pageNumber);
    return (it == m_pages.end() || !it->second.sub) ? nullptr : it->second.widget;
}

QMdiSubWindow* MDIForm1::pageSubWindow(int pageNumber) const
{
    auto it = m_pages.find(pageNumber);
    return it == m_pages.end() ? nullptr : it->second.sub.data();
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

bool MDIForm1::bringToFront(QMdiSubWindow* sub)
{
    if (!sub)
        return false;
    sub->show();
    sub->raise();
    m_mdi->setActiveSubWindow(sub);
    if (QWidget* w = sub->widget())
        w->setFocus(Qt::OtherFocusReason);
    return true;
}

void MDIForm1::showPage(int pageNumber)
{
    if (pageNumber == PageHome) {
        showHome();
        return;
    }
    pages::page(pageNumber);
    if (PageEntry* e = entry(pageNumber))
        bringToFront(e->sub);
}

void MDIForm1::subWindowActivated(QMdiSubWindow* sub)
{
    // No active child only means the main window lost the keyboard (a
    // message box, the scan window, another program): the page in front
    // stays the active one and is not deactivated. It is deactivated when
    // another child window becomes the active one, and activated again only
    // after that.
    if (!sub || sub == m_active)
        return;
    QPointer<QMdiSubWindow> previous = m_active;
    m_active = sub;
    if (previous)
        dispatchActivation(previous, false);
    if (sub && sub == m_active)
        dispatchActivation(sub, true);
}

void MDIForm1::dispatchActivation(QMdiSubWindow* sub, bool active)
{
    if (sub == m_homeSub) {
        if (active)
            m_home->Form_Activate();
        return;
    }
    if (sub == m_pcSetupSub) {
        if (active)
            m_pcSetup->Form_Activate();
        return;
    }
    for (auto& [nr, e] : m_pages) {
        if (e.sub == sub) {
            if (active)
                e.api->windowActivated();
            else
                e.api->windowDeactivated();
            return;
        }
    }
}

// ------------------------------------------------------------------ device scan host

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
    if (!s.ScanRunning || s.StartComm || event.modifiers() != Qt::AltModifier || !m_active)
        return false;
    QWidget* page = m_active->widget();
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
    if (m_active && m_active->isVisible()) {
        m_mdi->setActiveSubWindow(m_active);
        if (QWidget* w = m_active->widget())
            w->setFocus(Qt::ActiveWindowFocusReason);
    }
}

// ------------------------------------------------------------------ commands

void MDIForm1::SetConnection()
{
    shared().AutoScan = shared().AutoScan == 0 ? 1 : 0;
    syncAutoScanMarks();
}

void MDIForm1::syncAutoScanMarks()
{
    const bool on = shared().AutoScan == 1;
    m_autoScanItem->setChecked(on);
    m_autoScanBox->setChecked(on);
}

void MDIForm1::buttCheckDevice_Click() { CheckIfDeviceIsOnLine(); }

void MDIForm1::Command1_Click()
{
    // Like every other page choice, refused while a page holds the line.
    if (shared().StartComm)
        return;
    showPage(PagePemmet);
}

void MDIForm1::MSComm1_OnComm(int commEvent) { probeCommEvent(commEvent); }

void MDIForm1::OpenMNU_Click() { FileOpenCommand(); }

void MDIForm1::SaveMNU_Click() { FileSaveCommand(); }

void MDIForm1::setViewerLauncher(ViewerLauncher launcher) { g_viewer = std::move(launcher); }

void MDIForm1::setHelpFolder(const QString& folder) { g_helpFolder = folder; }

QString MDIForm1::helpFilePath()
{
    const QString folder = g_helpFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_helpFolder;
    return QDir(folder).filePath(QStringLiteral("helpkalvix.chm"));
}

void MDIForm1::ContentsMNU_Click()
{
    const QString path = helpFilePath();
    if (!QFileInfo(path).isFile()) {
        msgBox(QStringLiteral("The help file %1 was not found.").arg(QDir::toNativeSeparators(path)),
               MsgIcon::Critical);
        return;
    }
    // The file goes to the desktop's viewer as one local file URL: no shell,
    // no search for the file anywhere else.
    const bool started = g_viewer ? g_viewer(path)
                                  : QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (!started)
        msgBox(QStringLiteral("No viewer could be started for the help file %1.")
                   .arg(QDir::toNativeSeparators(path)),
               MsgIcon::Critical);
}

void MDIForm1::frmAbout_Click()
{
    auto* about = new About(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->exec();
}

void MDIForm1::ExitMNU_Click()
{
    if (shared().StartComm || pages::actingPage()) {
        msgBox(QStringLiteral("Communication must be stopped before exit !"), MsgIcon::Exclamation);
        return;
    }
    KillAllTimers();
    CloseAllForms();
    m_exitRequested = true;
    close();
}

void MDIForm1::KillAllTimers()
{
    try {
        if (ModelPageApi* p = pages::loaded(shared().nrFinestra()))
            p->stopTimers();
    } catch (const std::exception& e) {
        msgBox(QString::fromLocal8Bit(e.what()), MsgIcon::Exclamation);
    }
}

void MDIForm1::CloseAllForms()
{
    // In the order the rows give; a page is looked up again before it
    // closes, as closing one may take others along.
    std::vector<std::pair<int, int>> order; // exit order, page number
    for (const auto& [page, e] : m_pages) {
        const PageRow* row = pageRow(page);
        order.emplace_back(row ? row->exitOrder : INT_MAX, page);
    }
    std::sort(order.begin(), order.end());
    for (const auto& [rank, page] : order) {
        try {
            if (PageEntry* e = entry(page)) {
                QPointer<QMdiSubWindow> sub = e->sub;
                if (sub->close() && sub) {
                    // Gone now, not at the next turn of the event loop.
                    pageUnloaded(page);
                    delete sub.data();
                }
            }
        } catch (...) {
        }
    }
    m_scanWindow->hide();
    if (m_homeSub)
        m_homeSub->hide();
    if (m_pcSetupSub)
        m_pcSetupSub->hide();
    // An open value-entry dialog goes too.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ChangeValue*>(w))
            dialog->reject();
}

void MDIForm1::closeEvent(QCloseEvent* event)
{
    SharedState& s = shared();
    // QueryUnload: refused while a page or the scan holds the line. The scan
    // runs inside this window's handlers, so it must never be pulled away
    // from under it.
    if (s.StartComm || s.ScanRunning || pages::actingPage()) {
        msgBox(QStringLiteral("Communication must be stopped before exit !"), MsgIcon::Exclamation);
        event->ignore();
        return;
    }
    // Unload.
    WriteAutoScan(s.AutoScan);
    if (!m_exitRequested)
        CloseAllForms();
    if (m_modCom->PortOpen())
        m_modCom->setPortOpen(false);
    event->accept();
}

} // namespace kalvix
