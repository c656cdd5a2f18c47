#pragma once
// What the rows of the two RTD pages (Pemmet, Pemmet2) share: the newer
// pattern B of talking to the module.

#include "pagetable.h"

namespace kalvix {

namespace rtd {
// The block both RTD modules are polled for: the status word, then the
// channels' values.
inline constexpr int RegStatus = 40002;
inline constexpr int kPolledCount = 5;
// COM_CONF1 of both RTD modules: Start reads it with the identity.
inline constexpr int RegComConf1 = 40035;
} // namespace rtd

// The row of an RTD page: its window, its controls' names and how it
// polls, starts, stops and writes; the page's own row adds its Write EEPROM
// registers and what else is its own.
PageRow rtdRow(int pageNumber, const char* startName, const char* stopName);

} // namespace kalvix
