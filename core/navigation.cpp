/*
 * Keeps one process-wide lock flag and a pair of optional callbacks; the flag changes before the
 * callback runs, so a handler that asks navigationLocked() already sees the new state.
 */
#include "navigation.h"

namespace kalvix {

namespace {
NavigationHandlers g_handlers;
bool g_locked = false;
} // namespace

void EnableNavigation()
{
    g_locked = false;
    if (g_handlers.enable)
        g_handlers.enable();
}

void DisableNavigation()
{
    g_locked = true;
    if (g_handlers.disable)
        g_handlers.disable();
}

void installNavigation(NavigationHandlers handlers) { g_handlers = std::move(handlers); }

bool navigationLocked() { return g_locked; }

void resetNavigation()
{
    g_handlers = {};
    g_locked = false;
}

} // namespace kalvix
