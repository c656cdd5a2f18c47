#pragma once
// How often a request of a page goes on the line, by what the page does.

#include "modcom.h"

namespace kalvix {

// The tries per request of a page, by what it does on the line. ModuleLink
// applies them, and nothing else sets a page's retries.
struct LineRetries {
    // The page's own set-up (SetupModcomOCX), made whenever it opens its
    // closed port outside Start: the idle edits, the idle Module Reset and
    // Write EEPROM, the device read at activation and at the scan's hand-over.
    Retries idle;
    // Start opens the port with these, whatever the page's generation: the
    // model check, the release read and a device read inside Start.
    Retries start;
    // A device read inside Start (on Start's open port); other than `start`
    // where the page's read sets the port up as when idle.
    Retries startRead;
    // The polling's block reads and every request while the page polls.
    Retries polling;
    bool operator==(const LineRetries&) const = default;
};

// What a ModuleLink sets its port up for (ModuleLink::setUpFor).
enum class LineUse {
    Idle,
    Start,
    StartRead,
    Polling
};

// The same tries for everything (the calibration dialog).
inline LineRetries sameRetries(Retries r) { return {r, r, r, r}; }

} // namespace kalvix
