#include "processpages.h"

namespace kalvix {

void registerProcessPages()
{
    registerPageModel(dravonRow(), dravonSettings());
    registerPageModel(meraltRow(), meraltSettings());
    registerPageModel(briskoRow(), briskoSettings());
}

} // namespace kalvix
