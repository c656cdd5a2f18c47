/*
 * Registers each process page's row, settings-file list and page creator for the rest of the
 * program, one call a page.
 */
#include "processpages.h"

#include "dravon.h"
#include "frmbrisko.h"
#include "meralt.h"

namespace kalvix {

void registerProcessPages()
{
    registerPageModel(dravonRow(), dravonSettings(), modelPageCreator<Dravon>());
    registerPageModel(meraltRow(), meraltSettings(), modelPageCreator<Meralt>());
    registerPageModel(briskoRow(), briskoSettings(), modelPageCreator<FrmBrisko>());
}

} // namespace kalvix
