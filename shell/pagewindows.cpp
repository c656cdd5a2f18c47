#include "pagewindows.h"

#include "pageapi.h"
#include "pagefactory.h"
#include "pagetable.h"
#include "pcsetup.h"
#include "pictures.h"
#include "shellwindows.h"
#include "ui.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace kalvix {

namespace {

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

PageWindows::PageWindows(QMdiArea* mdi) : m_mdi(mdi)
{
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &PageWindows::subWindowActivated);
    // The home page is created with the main window (and again by
    // showHome after the user closed it).
    createHome();
    m_homeSub->hide();
}

Home* PageWindows::home() const { return m_home; }

void PageWindows::createHome()
{
    m_home = new Home;
    m_homeSub = m_mdi->addSubWindow(m_home);
    m_homeSub->setObjectName(QStringLiteral("HomeWindow"));
    m_homeSub->setWindowIcon(pictures::programIcon());
}

// ------------------------------------------------------------------ model pages

ModelPageApi* PageWindows::load(int pageNumber)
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
    // the page choice then grows the main window to show it whole.
    const QSize room = m_mdi->screen()->availableSize() - QSize(0, 160);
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

PageWindows::PageEntry* PageWindows::entry(int pageNumber)
{
    auto it = m_pages.find(pageNumber);
    if (it == m_pages.end() || !it->second.sub)
        return nullptr;
    return &it->second;
}

void PageWindows::pageUnloaded(int pageNumber)
{
    auto it = m_pages.find(pageNumber);
    if (it == m_pages.end())
        return;
    ModelPageApi* api = it->second.api;
    m_pages.erase(it);
    pages::announceUnloaded(pageNumber, api);
}

QMdiSubWindow* PageWindows::pageSubWindow(int pageNumber) const
{
    auto it = m_pages.find(pageNumber);
    return it == m_pages.end() ? nullptr : it->second.sub.data();
}

QWidget* PageWindows::pageWidget(int pageNumber) const
{
    auto it = m_pages.find(pageNumber);
    return (it == m_pages.end() || !it->second.sub) ? nullptr : it->second.widget;
}

// ------------------------------------------------------------------ home and PC-setup

PCsetup* PageWindows::pcSetup() const { return m_pcSetup; }

void PageWindows::ensurePcSetup()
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

void PageWindows::showHome()
{
    if (!m_homeSub)
        createHome();
    if (m_homeSub->isHidden() && !m_homeSub->property("placed").toBool()) {
        m_homeSub->resize(m_homeSub->sizeHint());
        m_homeSub->move(0, 0);
        m_homeSub->setProperty("placed", true);
    }
    bringToFront(m_homeSub);
}

void PageWindows::showPcSetup()
{
    ensurePcSetup();
    bringToFront(m_pcSetupSub);
}

void PageWindows::hideFixedPages()
{
    if (m_homeSub)
        m_homeSub->hide();
    if (m_pcSetupSub)
        m_pcSetupSub->hide();
}

// ------------------------------------------------------------------ front and activation

bool PageWindows::bringToFront(QMdiSubWindow* sub)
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

void PageWindows::refocusActive()
{
    if (m_active && m_active->isVisible()) {
        m_mdi->setActiveSubWindow(m_active);
        if (QWidget* w = m_active->widget())
            w->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void PageWindows::subWindowActivated(QMdiSubWindow* sub)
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
    // Home and PC-Setup clear status field 1 as they come to the front: a
    // notice a page left goes. They do so before the page they replace is
    // told it was left, so what that page says of being left ("Start not
    // run: the Tamsel page was left") stands.
    if (sub == m_homeSub || sub == m_pcSetupSub)
        setStatusText(1, QString());
    if (previous)
        dispatchActivation(previous, false);
    if (sub && sub == m_active)
        dispatchActivation(sub, true);
}

void PageWindows::dispatchActivation(QMdiSubWindow* sub, bool active)
{
    if (sub == m_homeSub)
        return;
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

// ------------------------------------------------------------------ closing

void PageWindows::closePages()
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
}

void PageWindows::forgetPages()
{
    for (auto& [nr, e] : m_pages)
        pages::announceUnloaded(nr, e.api);
    m_pages.clear();
}

void PageWindows::deleteWindows()
{
    // The child windows go before the area that lists them.
    disconnect(m_mdi, nullptr, this, nullptr);
    const auto subs = m_mdi->subWindowList();
    for (QMdiSubWindow* sub : subs) {
        m_mdi->removeSubWindow(sub);
        delete sub;
    }
}

} // namespace kalvix
