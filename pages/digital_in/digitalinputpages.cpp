#include "digitalinputpages.h"

#include "modelpage.h"
#include "state.h"
#include "tamsel.h"

namespace kalvix {

void registerDigitalInputPages()
{
    registerModelPage<Tamsel>(PageTamsel);
}

} // namespace kalvix
