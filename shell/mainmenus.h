#pragma once
// The main window's menu bar: File, Options, the two page menus and Help.
// The menus only hold their items; the main window connects them to its
// commands and switches them on and off.

#include <map>

class QAction;
class QMainWindow;

namespace kalvix {

struct MainMenus {
    // Builds the menus on `window`'s menu bar, in menu order; the menus and
    // their items belong to `window`.
    void build(QMainWindow* window);

    // The page entries of the navigation lock: Home, PC-setup, Check
    // Connection and every page item of both page menus.
    void setNavigationEnabled(bool on);
    // Open and Save (a model page is current).
    void setFileEnabled(bool on);

    QAction* open = nullptr;           // OpenMNU
    QAction* save = nullptr;           // SaveMNU
    QAction* exit = nullptr;           // ExitMNU
    QAction* home = nullptr;           // MenuHome
    QAction* pcSetup = nullptr;        // MenuPCSetup
    QAction* autoScan = nullptr;       // menuEnableCheckConnection
    QAction* scan = nullptr;           // mnuCheckconnection
    QAction* contents = nullptr;       // ContentsMNU
    QAction* about = nullptr;          // frmAbout
    std::map<int, QAction*> pageItems; // page menu items by page number
};

} // namespace kalvix
