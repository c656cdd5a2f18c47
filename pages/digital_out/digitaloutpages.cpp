/*
 * Registers both output models at start-up, only Presko with a page creator.
 */
#include "digitaloutpages.h"

#include "frmpresko.h"

namespace kalvix {

void registerDigitalOutPages()
{
    registerPageModel(korvikRow(), korvikSettings());
    registerPageModel(preskoRow(), preskoSettings(), modelPageCreator<FrmPresko>());
}

} // namespace kalvix
