#include "processpages.h"

#include "dravon.h"

namespace kalvix {

void registerProcessPages()
{
    registerPageModel(dravonRow(), dravonSettings(), modelPageCreator<Dravon>());
    registerPageModel(meraltRow(), meraltSettings());
    registerPageModel(briskoRow(), briskoSettings());
}

} // namespace kalvix
