#pragma once
// The temperature pages (Hobrel, Wexlin, Pemmet, Pemmet2): their rows and
// settings-file lists, registered once at start-up with their page classes.

#include "pagetable.h"

namespace kalvix {

void registerTemperaturePages();

// One per model file.
PageRow hobrelRow(); // hobrelmodel.cpp
SettingsList hobrelSettings();
PageRow wexlinRow(); // wexlinmodel.cpp
SettingsList wexlinSettings();
PageRow pemmetRow(); // pemmetmodel.cpp
SettingsList pemmetSettings();
PageRow pemmet2Row(); // pemmet2model.cpp (no settings file)

} // namespace kalvix
