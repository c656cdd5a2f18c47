#include "analoginpages.h"

namespace kalvix {

void registerAnalogInPages()
{
    registerPageModel(gavethRow(), gavethSettings());
    registerPageModel(lintorRow(), lintorSettings());
}

} // namespace kalvix
