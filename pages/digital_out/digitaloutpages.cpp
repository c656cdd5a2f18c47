#include "digitaloutpages.h"

#include "korvik.h"

namespace kalvix {

void registerDigitalOutPages()
{
    registerPageModel(korvikRow(), korvikSettings(), modelPageCreator<Korvik>());
    registerPageModel(preskoRow(), preskoSettings());
}

} // namespace kalvix
