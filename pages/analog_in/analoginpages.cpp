/*
 * Registers the two analog input pages, each with its row, settings list and page creator.
 */
#include "analoginpages.h"

#include "gaveth.h"
#include "lintor.h"
#include "modelpage.h"

namespace kalvix {

void registerAnalogInPages()
{
    registerPageModel(gavethRow(), gavethSettings(), modelPageCreator<Gaveth>());
    registerPageModel(lintorRow(), lintorSettings(), modelPageCreator<Lintor>());
}

} // namespace kalvix
