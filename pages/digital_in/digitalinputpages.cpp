#include "digitalinputpages.h"

#include "frmulvane.h"
#include "modelpage.h"
#include "state.h"
#include "tamsel.h"

namespace kalvix {

void registerDigitalInputPages()
{
    registerModelPage<Tamsel>(PageTamsel);
    registerModelPage<FrmUlvane>(PageUlvane);
}

} // namespace kalvix
