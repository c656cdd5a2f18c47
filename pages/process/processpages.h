#pragma once
// The process pages (Dravon, Meralt, Brisko): their rows and settings-file
// lists and page classes, registered once at start-up.

#include "pagetable.h"
#include "valueparse.h"

namespace kalvix {

void registerProcessPages();

// One per model file.
PageRow dravonRow(); // dravonmodel.cpp
SettingsList dravonSettings();
PageRow meraltRow(); // meraltmodel.cpp
SettingsList meraltSettings();
PageRow briskoRow(); // briskomodel.cpp
SettingsList briskoSettings();

inline constexpr EntryLimits kMeraltSafeTimeLimits{10, 250};
inline constexpr EntryLimits kBriskoTimeoutLimits{10, 250};

} // namespace kalvix
