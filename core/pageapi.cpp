#include "pageapi.h"

#include "state.h"

#include <map>

namespace kalvix {

QVariant* ModelPageApi::blockTarget() { return &shared().ReadBuffer[1]; }

namespace pages {
namespace {
Loader g_loader;
std::map<int, ModelPageApi*> g_loaded;
}

void setLoader(Loader loader) { g_loader = std::move(loader); }

ModelPageApi* loaded(int pageNumber)
{
    auto it = g_loaded.find(pageNumber);
    return it == g_loaded.end() ? nullptr : it->second;
}

ModelPageApi* page(int pageNumber)
{
    if (auto* p = loaded(pageNumber))
        return p;
    if (!g_loader)
        return nullptr;
    ModelPageApi* p = g_loader(pageNumber);
    if (p)
        g_loaded[pageNumber] = p;
    return p;
}

void announceLoaded(int pageNumber, ModelPageApi* page) { g_loaded[pageNumber] = page; }

void announceUnloaded(int pageNumber, ModelPageApi* page)
{
    auto it = g_loaded.find(pageNumber);
    if (it != g_loaded.end() && it->second == page)
        g_loaded.erase(it);
}

void clear()
{
    g_loaded.clear();
    g_loader = nullptr;
}

} // namespace pages
} // namespace kalvix
