#include "temperaturepages.h"

namespace kalvix {

void registerTemperaturePages()
{
    registerPageModel(hobrelRow(), hobrelSettings());
    registerPageModel(wexlinRow(), wexlinSettings());
    registerPageModel(pemmetRow(), pemmetSettings());
    registerPageModel(pemmet2Row());
}

} // namespace kalvix
