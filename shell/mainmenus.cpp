/*
 * Fills the main window's menu bar and keeps pointers to its items, so that the window can connect
 * them and lock them in groups. build has to run first: it sets the pointers and the pageItems
 * map, which the two enabling methods use without a null test. The page menus come from two
 * tables, whose page numbers become the map's keys.
 */
#include "mainmenus.h"

#include "state.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace kalvix {

namespace {

// Page menu items in menu order: object name, caption, page. Each runs its
// page's choice, menuPemmet2 included (the Pemmet2 page as its label opens it).
struct MenuRow {
    const char* name;
    const char* caption;
    int page;
};

// Row order is menu order only, since lookups go by page number. A page may stand in one row of
// the two tables: a second row would replace the first one's pointer in pageItems, and the first
// item would then be neither connected nor locked.
constexpr MenuRow kVelmarMenu[] = {
    {"MenuMeralt", "&Meralt", PageMeralt},    {"MenuKorvik", "&Korvik", PageKorvik},
    {"MenuTamsel", "&Tamsel", PageTamsel},    {"MenuDravon", "&Dravon", PageDravon},
    {"menuHobrel", "&Hobrel", PageHobrel},    {"MenuGaveth", "&Gaveth", PageGaveth},
    {"mnuUlvane", "&Ulvane", PageUlvane},     {"mnuPresko", "&Presko", PagePresko},
    {"mnuBrisko", "&Brisko", PageBrisko},     {"menuPemmet", "&Pemmet", PagePemmet},
    {"menuPemmet2", "&Pemmet2", PagePemmet2},
};
constexpr MenuRow kOtherMenu[] = {
    {"MenuLintor", "&Lintor", PageLintor},
    {"menuWexlin", "&Wexlin", PageWexlin},
};

} // namespace

void MainMenus::build(QMainWindow* window)
{
    // The window is the parent because QMenu::addAction(QAction*) does not take ownership.
    auto action = [window](QMenu* menu, const char* name, const QString& text) {
        auto* a = new QAction(text, window);
        a->setObjectName(QLatin1String(name));
        menu->addAction(a);
        return a;
    };
    auto menu = [window](const char* name, const QString& title) {
        auto* m = new QMenu(title, window);
        m->setObjectName(QLatin1String(name));
        // The menu's entry on the bar is a separate QAction, so it gets its own name: "mnuVelmar"
        // gives "mnuVelmarAction".
        m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
        window->menuBar()->addMenu(m);
        return m;
    };
    // rows is a reference to the whole array, so its length (11 or 2 rows) is kept for the
    // range-for.
    auto pageMenu = [&](const char* name, const QString& title, const auto& rows) {
        QMenu* m = menu(name, title);
        for (const MenuRow& row : rows)
            pageItems[row.page] = action(m, row.name, QLatin1String(row.caption));
    };

    QMenu* file = menu("FileMNU", QStringLiteral("&File"));
    open = action(file, "OpenMNU", QStringLiteral("&Open"));
    save = action(file, "SaveMNU", QStringLiteral("&Save"));
    QAction* linea1 = file->addSeparator();
    linea1->setObjectName(QStringLiteral("linea1"));
    exit = action(file, "ExitMNU", QStringLiteral("&Exit"));

    QMenu* options = menu("MenuOptions", QStringLiteral("&Options"));
    home = action(options, "MenuHome", QStringLiteral("&Home"));
    pcSetup = action(options, "MenuPCSetup", QStringLiteral("PCSetup"));
    autoScan = action(options, "menuEnableCheckConnection", QStringLiteral("&Enable  Check  Connection"));
    // Being checkable, the item has already flipped its tick when triggered is emitted.
    autoScan->setCheckable(true);
    scan = action(options, "mnuCheckconnection", QStringLiteral("&Check Connection"));

    pageMenu("mnuVelmar", QStringLiteral("Velmar  Devices"), kVelmarMenu);
    pageMenu("mnuOthers", QStringLiteral("Other Devices"), kOtherMenu);

    QMenu* help = menu("HelpMNU", QStringLiteral("&Help"));
    contents = action(help, "ContentsMNU", QStringLiteral("&Contents"));
    about = action(help, "frmAbout", QStringLiteral("&About"));
}

// Enable Check Connection, Exit and the Help items stay as they are.
void MainMenus::setNavigationEnabled(bool on)
{
    home->setEnabled(on);
    scan->setEnabled(on);
    pcSetup->setEnabled(on);
    for (auto& [page, item] : pageItems)
        item->setEnabled(on);
}

void MainMenus::setFileEnabled(bool on)
{
    open->setEnabled(on);
    save->setEnabled(on);
}

} // namespace kalvix
