#include "temperaturepages.h"

#include "hobrel.h"

namespace kalvix {

void registerTemperaturePages()
{
    registerPageModel(hobrelRow(), hobrelSettings(), modelPageCreator<Hobrel>());
    registerPageModel(wexlinRow(), wexlinSettings());
    registerPageModel(pemmetRow(), pemmetSettings());
    registerPageModel(pemmet2Row());
}

} // namespace kalvix
