#pragma once
// MDIForm1: the program's main window. It holds every other window as a child
// (home page, PC-setup page, model pages), carries the menus, the navigation
// bar, the device-family combo, the scan commands and the status bar, runs
// the start-up sequence and the device scan, and guards shut-down while a
// page communicates. The menus (MainMenus), the navigation bar
// (NavigationBar) and the workspace's windows (PageWindows) are parts of
// their own; its routines are kept in one file per job (mdi*.cpp).

#include "mainmenus.h"
#include "shellhost.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QKeyEvent;
class QLabel;
class QMdiArea;
class QToolBar;

namespace kalvix {

class ModCom;
class Home;
class NavigationBar;
class PageWindows;
class PCsetup;
class ScanWindow;

class MDIForm1 : public QMainWindow, public ShellHost {
    Q_OBJECT
public:
    explicit MDIForm1(QWidget* parent = nullptr);
    ~MDIForm1() override;

    // The start-up sequence (shows the home page, and scans when AUTOSCAN is
    // on; returns when the scan has ended).
    void MDIForm_Load();

    // Status bar fields 1 and 2 (for the user interface to write into).
    QLabel* statusField(int field) const;

    // --- page choice (navigation labels, page menus, the scan) ---
    void LabTamsel_Click();
    void LabKorvik_Click();
    void LabDravon_Click();
    void LabMeralt_Click();
    void labGaveth_Click();
    void labHobrel_Click();
    void labUlvane_Click();
    void LabWexlin_Click();
    void LabLintor_Click();
    void LabPemmet_Click();
    void labPresko_Click();
    void LabBrisko_Click();
    void labPemmet2_Click();
    void LabHome_Click();
    void LabPCSetup_Click();

    // --- commands ---
    void ExitMNU_Click();
    void OpenMNU_Click();
    void SaveMNU_Click();
    void ContentsMNU_Click();
    void frmAbout_Click();
    void SetConnection();
    void buttCheckDevice_Click();
    void Command1_Click();
    void cbSelectDevice_Click(int index);
    // An event code of the serial-port probe.
    void MSComm1_OnComm(int commEvent);

    // Shared routines of the main window.
    void KillAllTimers();
    void CloseAllForms();

    // --- ShellHost ---
    void setHomeEntryEnabled(bool on) override;
    void choosePage(int pageNumber) override;
    void showPage(int pageNumber) override;
    ModCom& scanModCom() override;
    void setMainWindowEnabled(bool on) override;
    void showScanWindow() override;
    void raiseScanWindow() override;
    void hideScanWindow() override;
    // A key pressed in the scan window while the scan hands a module over to
    // its page: a shortcut of one of the page's buttons goes to the page.
    bool passKeyToScannedPage(const QKeyEvent& event);

    // --- seams ---
    // Starts the desktop's viewer for a file; false when none could be started.
    using ViewerLauncher = std::function<bool(const QString& path)>;
    static void setViewerLauncher(ViewerLauncher launcher);
    // Where the help file is looked for (default: the program's folder).
    static void setHelpFolder(const QString& folder);
    static QString helpFilePath();

    // Windows, for the tests and the shared routines.
    QMdiArea* mdiArea() const { return m_mdi; }
    Home* homePage() const;
    PCsetup* pcSetupPage() const; // loaded at start-up, nullptr before
    ScanWindow* scanWindow() const { return m_scanWindow; }
    QWidget* pageWidget(int pageNumber) const; // a loaded model page's window
    QMdiSubWindow* pageSubWindow(int pageNumber) const;
    QMdiSubWindow* homeSubWindow() const;
    QMdiSubWindow* pcSetupSubWindow() const;

protected:
    void closeEvent(QCloseEvent* event) override; // QueryUnload and Unload
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // mdiform1.cpp: the window's parts and their wiring
    void buildNavigation();
    void buildStatusBar();
    void connectCommands();

    // mdinavigation.cpp: the navigation lock
    void enableNavigation();
    void disableNavigation();
    void DisableTimers();
    void ReEnableTimers();

    // mdipagechoice.cpp
    void chooseModel(int pageNumber);
    void applyHeight(int twips);
    void growToShow(QMdiSubWindow* sub);

    // mdiscanhost.cpp
    void syncAutoScanMarks();

    // mdistartup.cpp
    void TestCom(int port);

    QMdiArea* m_mdi = nullptr;
    std::unique_ptr<ModCom> m_modCom;   // ModCom1: the scan's own master
    ScanWindow* m_scanWindow = nullptr; // frmKeyb
    std::unique_ptr<PageWindows> m_windows;
    bool m_exitRequested = false; // ExitRequested

    MainMenus m_menus;
    QToolBar* m_toolbar = nullptr; // Toolbar1
    NavigationBar* m_nav = nullptr;
    QLabel* m_status[3] = {};
};

} // namespace kalvix
