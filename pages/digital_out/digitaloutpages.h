#pragma once
// The digital output pages (Korvik, Presko): their rows and settings-file
// lists, registered once at start-up, and the pages that are built.

#include "pagetable.h"
#include "valueparse.h"

namespace kalvix {

void registerDigitalOutPages();

// One per model file.
PageRow korvikRow(); // korvikmodel.cpp
SettingsList korvikSettings();
PageRow preskoRow(); // preskomodel.cpp
SettingsList preskoSettings();

inline constexpr EntryLimits kKorvikSafeTimeLimits{5, 250};
inline constexpr EntryLimits kPreskoSafetyTimeLimits{0, 65535};

} // namespace kalvix
