#pragma once
// Every page family's registration (rows, settings-file lists and the
// pages that are built), as the program makes it at start-up, on empty
// registries. Link kalvix_allpagemodels.

#include "analoginpages.h"
#include "digitalinputpages.h"
#include "digitaloutpages.h"
#include "processpages.h"
#include "temperaturepages.h"

namespace kalvix::test {

inline void registerAllPageModels()
{
    clearPageModels();
    registerDigitalInputPages();
    registerDigitalOutPages();
    registerAnalogInPages();
    registerTemperaturePages();
    registerProcessPages();
}

} // namespace kalvix::test
