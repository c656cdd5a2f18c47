#include "processpages.h"

#include "dravon.h"
#include "frmbrisko.h"

namespace kalvix {

void registerProcessPages()
{
    registerPageModel(dravonRow(), dravonSettings(), modelPageCreator<Dravon>());
    registerPageModel(meraltRow(), meraltSettings());
    registerPageModel(briskoRow(), briskoSettings(), modelPageCreator<FrmBrisko>());
}

} // namespace kalvix
