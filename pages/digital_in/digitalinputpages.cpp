#include "digitalinputpages.h"

#include "frmulvane.h"
#include "modelpage.h"
#include "state.h"

namespace kalvix {

void registerDigitalInputPages()
{
    registerModelPage<FrmUlvane>(PageUlvane);
}

} // namespace kalvix
