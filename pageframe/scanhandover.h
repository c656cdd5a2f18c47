#pragma once
// The device scan's hand-over of a module to its page, as the page's row
// declares it (ScanOpening, pagetable.h).

#include "pageapi.h"
#include "pagetable.h"

namespace kalvix {

// The device scan's hand-over as `how` declares it, on `page` (loaded):
// the notice, the page chosen through the main window as its navigation
// entry would, then the steps. Does nothing without a main window, and
// runs no step when choosing did not leave the page loaded.
void openForScan(ModelPageApi& page, const ScanOpening& how, int modelCode, int release);

} // namespace kalvix
