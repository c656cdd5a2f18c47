#include "currentpage.h"

#include "pageapi.h"
#include "pagetable.h"
#include "state.h"

namespace kalvix {

namespace {

// The current page's Start button on (while StartComm is false) or off
// (while it is true), where the page's row lets the shared routine switch it.
void switchCurrentStart(bool on)
{
    if (shared().StartComm == on)
        return;
    const int n = shared().nrFinestra();
    const PageRow* row = pageRow(n);
    if (!row || !(on ? row->reselectStart : row->deselectStart))
        return;
    if (ModelPageApi* p = pages::page(n))
        p->setStartEnabled(on);
}

} // namespace

void DeselectStart() { switchCurrentStart(false); }

void ReselectStart() { switchCurrentStart(true); }

void MuoviIngranaggi()
{
    const int n = shared().nrFinestra();
    const int frame = shared().GearFrame;
    const PageRow* row = pageRow(n);
    if (!row || !row->movesGears || frame < 2 || frame > 5)
        return;
    if (ModelPageApi* p = pages::page(n))
        p->showGearFrame(frame);
}

} // namespace kalvix
