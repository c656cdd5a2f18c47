#pragma once
// The main window's navigation lock as the pages and shared routines see it.
// The main window installs what EnableNavigation and DisableNavigation do
// (labels, menus, family combo, scan button); until then both only record
// the call, so pages and tests work without a main window.

#include <functional>

namespace kalvix {

// Unlocks the main window's navigation.
void EnableNavigation();
// Locks it: fully while StartComm is true, partly while it is false.
void DisableNavigation();

struct NavigationHandlers {
    std::function<void()> enable;
    std::function<void()> disable;
};
// Installs the main window's routines; empty handlers restore the default.
void installNavigation(NavigationHandlers handlers);

// What the last call was: true after DisableNavigation, false after
// EnableNavigation (and at start). Kept whatever handlers are installed.
bool navigationLocked();
// Back to the start state and the default handlers (tests).
void resetNavigation();

} // namespace kalvix
