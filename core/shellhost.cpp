#include "shellhost.h"

namespace kalvix {

namespace {
ShellHost* g_host = nullptr;
}

void setShellHost(ShellHost* host) { g_host = host; }
ShellHost* shellHost() { return g_host; }

void EnableNavigation()
{
    if (g_host)
        g_host->enableNavigation();
}

void DisableNavigation()
{
    if (g_host)
        g_host->disableNavigation();
}

} // namespace kalvix
