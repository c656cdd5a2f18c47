#include "processpages.h"

#include "frmbrisko.h"

namespace kalvix {

void registerProcessPages()
{
    registerPageModel(dravonRow(), dravonSettings());
    registerPageModel(meraltRow(), meraltSettings());
    registerPageModel(briskoRow(), briskoSettings(), modelPageCreator<FrmBrisko>());
}

} // namespace kalvix
