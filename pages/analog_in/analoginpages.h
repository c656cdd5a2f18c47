#pragma once
// The analog input pages (Gaveth, Lintor): their rows and settings-file
// lists, registered once at start-up. Their page classes come later.

#include "pagetable.h"

namespace kalvix {

void registerAnalogInPages();

// One per model file.
PageRow gavethRow();          // gavethmodel.cpp
SettingsList gavethSettings();
PageRow lintorRow();          // lintormodel.cpp
SettingsList lintorSettings();

} // namespace kalvix
