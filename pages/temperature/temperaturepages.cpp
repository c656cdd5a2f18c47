#include "temperaturepages.h"

#include "frmpemmet.h"
#include "frmpemmet2.h"
#include "hobrel.h"

namespace kalvix {

void registerTemperaturePages()
{
    registerPageModel(hobrelRow(), hobrelSettings(), modelPageCreator<Hobrel>());
    registerPageModel(wexlinRow(), wexlinSettings());
    registerPageModel(pemmetRow(), pemmetSettings(), modelPageCreator<FrmPemmet>());
    registerPageModel(pemmet2Row(), std::nullopt, modelPageCreator<FrmPemmet2>());
}

} // namespace kalvix
