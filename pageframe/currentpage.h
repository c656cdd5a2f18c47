#pragma once
// The shared routines that act on the current page (NrFinestra, loading the
// page), as its row lets them.

namespace kalvix {

// Start button of the current page off while StartComm is true.
void DeselectStart();
// Start button of the current page on while StartComm is false.
void ReselectStart();
// The gear picture of the current page shows GearFrame (where its row says
// it moves its gears).
void MuoviIngranaggi();

} // namespace kalvix
