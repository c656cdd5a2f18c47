#include "digitaloutpages.h"

namespace kalvix {

void registerDigitalOutPages()
{
    registerPageModel(korvikRow(), korvikSettings());
    registerPageModel(preskoRow(), preskoSettings());
}

} // namespace kalvix
