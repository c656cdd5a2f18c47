/*
 * Registers each digital input page under the row its own constructor also passes to ModelPage, so
 * both agree.
 */
#include "digitalinputpages.h"

#include "frmulvane.h"
#include "modelpage.h"
#include "tamsel.h"

namespace kalvix {

void registerDigitalInputPages()
{
    registerPageModel(tamselRow(), tamselSettings(), modelPageCreator<Tamsel>());
    registerPageModel(ulvaneRow(), ulvaneSettings(), modelPageCreator<FrmUlvane>());
}

} // namespace kalvix
