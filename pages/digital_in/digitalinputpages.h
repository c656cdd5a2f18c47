#pragma once
// The digital input pages (Tamsel, Ulvane): their rows, settings-file lists
// and page classes, registered once at start-up.

#include "pagetable.h"

namespace kalvix {

void registerDigitalInputPages();

// One per model file.
PageRow tamselRow(); // tamselmodel.cpp
SettingsList tamselSettings();
PageRow ulvaneRow(); // ulvanemodel.cpp
SettingsList ulvaneSettings();

} // namespace kalvix
