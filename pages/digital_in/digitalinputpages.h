#pragma once
// The digital input pages register their creators with the page factory.

namespace kalvix {

void registerDigitalInputPages();

} // namespace kalvix
