/*
 * Registers each temperature model's row and settings-file list with a creator for its page class;
 * Pemmet2 passes no list because it has no settings file.
 */
#include "temperaturepages.h"

#include "frmpemmet.h"
#include "frmpemmet2.h"
#include "hobrel.h"
#include "wexlin.h"

namespace kalvix {

void registerTemperaturePages()
{
    registerPageModel(hobrelRow(), hobrelSettings(), modelPageCreator<Hobrel>());
    registerPageModel(wexlinRow(), wexlinSettings(), modelPageCreator<Wexlin>());
    registerPageModel(pemmetRow(), pemmetSettings(), modelPageCreator<FrmPemmet>());
    registerPageModel(pemmet2Row(), std::nullopt, modelPageCreator<FrmPemmet2>());
}

} // namespace kalvix
