#pragma once
// The analog input pages (Gaveth, Lintor): their rows and settings-file
// lists and page classes, registered once at start-up.

#include "pagetable.h"

namespace kalvix {

void registerAnalogInPages();

// One per model file.
PageRow gavethRow(); // gavethmodel.cpp
SettingsList gavethSettings();
PageRow lintorRow(); // lintormodel.cpp
SettingsList lintorSettings();

} // namespace kalvix
