#pragma once
// What the shared routines (device scan, pages' device reads) need of the
// main window, without seeing any widget. The main window
// installs itself here; without it the calls do nothing, so core routines and
// pages can be tested alone.

namespace kalvix {

class ModCom;

class ShellHost {
public:
    virtual ~ShellHost() = default;

    // --- navigation (the lock itself: EnableNavigation / DisableNavigation,
    // navigation.h) ---
    // The home entry alone (the RTD pages switch it around their device read).
    virtual void setHomeEntryEnabled(bool on) = 0;

    // --- pages ---
    // Runs the page-choice handler of that page number, exactly as its
    // navigation label would (-1: the home page, LabHome_Click).
    virtual void choosePage(int pageNumber) = 0;
    // Shows the page's window (loading it first when needed) and brings it
    // to the front, without choosing it: NrFinestra and the menus stay.
    virtual void showPage(int pageNumber) = 0;

    // --- device scan ---
    virtual ModCom& scanModCom() = 0; // the main window's ModCom1
    // Disabled: nothing but the scan window takes input (it is never frozen).
    virtual void setMainWindowEnabled(bool on) = 0;
    // The scan window: shown painted, in front, holding the keyboard focus.
    virtual void showScanWindow() = 0;
    virtual void raiseScanWindow() = 0;
    virtual void hideScanWindow() = 0;
};

void setShellHost(ShellHost* host);
ShellHost* shellHost(); // nullptr until the main window installs itself

} // namespace kalvix
