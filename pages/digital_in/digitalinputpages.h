#pragma once
// The digital input pages (Tamsel, Ulvane) register their creators with the
// page factory.

namespace kalvix {

void registerDigitalInputPages();

} // namespace kalvix
