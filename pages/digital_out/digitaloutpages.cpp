#include "digitaloutpages.h"

#include "frmpresko.h"
#include "korvik.h"

namespace kalvix {

void registerDigitalOutPages()
{
    registerPageModel(korvikRow(), korvikSettings(), modelPageCreator<Korvik>());
    registerPageModel(preskoRow(), preskoSettings(), modelPageCreator<FrmPresko>());
}

} // namespace kalvix
