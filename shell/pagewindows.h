#pragma once
// The child windows of the main window's workspace: the home page and the
// PC-setup page, created once and kept, and the model pages, loaded on
// demand for the page registry and forgotten as soon as they close. It
// brings a window to the front and tells each window when it becomes, or
// stops being, the active one.

#include <QObject>
#include <QPointer>

#include <map>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace kalvix {

class Home;
class ModelPageApi;
class PCsetup;

class PageWindows : public QObject {
    Q_OBJECT
public:
    // Creates the home page's window (hidden) in `mdi`.
    explicit PageWindows(QMdiArea* mdi);

    // The page registry's loader: the model page's interface, its window
    // created (hidden) when it is not loaded yet; nullptr for a page
    // number without a row or a page the program lacks.
    ModelPageApi* load(int pageNumber);
    // A loaded model page's window and its page (nullptr when not loaded).
    QMdiSubWindow* pageSubWindow(int pageNumber) const;
    QWidget* pageWidget(int pageNumber) const;

    Home* home() const; // nullptr while the user has it closed
    QMdiSubWindow* homeSubWindow() const { return m_homeSub; }
    PCsetup* pcSetup() const;
    QMdiSubWindow* pcSetupSubWindow() const { return m_pcSetupSub; }
    // The PC-setup page's window, created (hidden) the first time.
    void ensurePcSetup();

    // Shown, raised, made the active child and given the keyboard focus;
    // false for no window.
    bool bringToFront(QMdiSubWindow* sub);
    void showHome();
    void showPcSetup();
    // The child window whose activation the pages were told last.
    QMdiSubWindow* active() const { return m_active; }
    // The active child takes the keyboard again (the main window has just
    // taken it back); nothing is activated again.
    void refocusActive();

    // Closes the model pages in the exit order of their rows; a page that
    // refuses stays.
    void closePages();
    void hideFixedPages(); // home and PC-setup

    // The registry lets go of every page, then the windows go (the main
    // window's teardown).
    void forgetPages();
    void deleteWindows();

private:
    struct PageEntry {
        QPointer<QMdiSubWindow> sub;
        QWidget* widget = nullptr;
        ModelPageApi* api = nullptr;
    };

    PageEntry* entry(int pageNumber);
    void createHome();
    void pageUnloaded(int pageNumber);
    void subWindowActivated(QMdiSubWindow* sub);
    void dispatchActivation(QMdiSubWindow* sub, bool active);

    QMdiArea* m_mdi;
    QPointer<Home> m_home; // gone with its sub-window when the user closes it
    QPointer<QMdiSubWindow> m_homeSub;
    QPointer<PCsetup> m_pcSetup;
    QPointer<QMdiSubWindow> m_pcSetupSub;
    std::map<int, PageEntry> m_pages;
    QPointer<QMdiSubWindow> m_active;
};

} // namespace kalvix
