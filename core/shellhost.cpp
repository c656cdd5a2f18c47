/*
 * Keeps one shell pointer; setting it does not transfer ownership.
 */
#include "shellhost.h"

namespace kalvix {

namespace {
ShellHost* g_host = nullptr;
}

void setShellHost(ShellHost* host) { g_host = host; }
ShellHost* shellHost() { return g_host; }

} // namespace kalvix
