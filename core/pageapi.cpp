/*
 * Maps page numbers to live page objects it does not own, and answers from that map which pages
 * are loaded and which one is busy. page() tries the map first and calls the loader only on a
 * miss; it and announceLoaded() both register through enter(), which hands out the load tokens.
 * The block-target defaults at the top point into the shared state instead.
 */
#include "pageapi.h"

#include "state.h"
#include "ui.h"

#include <map>

namespace kalvix {

QVariant* ModelPageApi::blockTarget() { return &shared().ReadBuffer[1]; }

int ModelPageApi::blockTargetSize()
{
    SharedState& s = shared();
    const QVariant* t = blockTarget();
    // blockTarget() is virtual, so an override that returns ReadBufferA or ReadBufferB gets its
    // size here without overriding this method too. The match is by address of element 1.
    if (t == &s.ReadBuffer[1])
        return 20;
    if (t == &s.ReadBufferA[1] || t == &s.ReadBufferB[1])
        return 9;
    return 0;
}

namespace pages {
namespace {
struct Entry {
    ModelPageApi* page = nullptr;
    quint64 token = 0;
};
Loader g_loader;
std::map<int, Entry> g_loaded;
quint64 g_nextToken = 0;

void enter(int pageNumber, ModelPageApi* page)
{
    auto it = g_loaded.find(pageNumber);
    if (it != g_loaded.end() && it->second.page == page)
        return; // announced again: still the same loading
    // A different object under the same number replaces the entry. The counter is raised before
    // use, so the first token is 1 and 0 stays free for "not loaded".
    g_loaded[pageNumber] = Entry{page, ++g_nextToken};
}
} // namespace

void setLoader(Loader loader) { g_loader = std::move(loader); }

ModelPageApi* loaded(int pageNumber)
{
    auto it = g_loaded.find(pageNumber);
    return it == g_loaded.end() ? nullptr : it->second.page;
}

QList<ModelPageApi*> loadedPages()
{
    QList<ModelPageApi*> out;
    for (const auto& [n, e] : g_loaded)
        out << e.page;
    return out;
}

quint64 loadToken(int pageNumber)
{
    auto it = g_loaded.find(pageNumber);
    return it == g_loaded.end() ? 0 : it->second.token;
}

ModelPageApi* page(int pageNumber)
{
    if (auto* p = loaded(pageNumber))
        return p;
    if (!g_loader)
        return nullptr;
    ModelPageApi* p = g_loader(pageNumber);
    // If the page announced itself while the loader ran, enter() keeps the token it got then.
    if (p)
        enter(pageNumber, p);
    return p;
}

ModelPageApi* actingPage(const ModelPageApi* except)
{
    for (const auto& [number, entry] : g_loaded)
        if (entry.page && entry.page != except && entry.page->isActing())
            return entry.page;
    return nullptr;
}

QString lineHeldText(const ModelPageApi& holder)
{
    return QStringLiteral("The %1 page is communicating with its module: wait until it has finished.")
        .arg(holder.modelName());
}

bool refusedWhileLineHeld(const ModelPageApi* asking)
{
    const ModelPageApi* holder = actingPage(asking);
    if (!holder)
        return false;
    // Told without waiting: the page at work goes on meanwhile.
    ui().notice(lineHeldText(*holder));
    return true;
}

void announceLoaded(int pageNumber, ModelPageApi* page)
{
    if (page)
        enter(pageNumber, page);
}

void announceUnloaded(int pageNumber, ModelPageApi* page)
{
    auto it = g_loaded.find(pageNumber);
    // The pointer must match as well: a late call from an old page must not remove a newer one
    // registered under its number.
    if (it != g_loaded.end() && it->second.page == page)
        g_loaded.erase(it);
}

void clear()
{
    // The token counter keeps running, so a token from before the clear matches no later loading.
    g_loaded.clear();
    g_loader = nullptr;
}

} // namespace pages
} // namespace kalvix
