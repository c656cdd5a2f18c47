#pragma once
// The one setting kept between runs: whether the device scan runs at
// start-up. Stored per user as the text value AUTOSCAN ("TRUE" or "FALSE")
// in the settings of organisation and application "Kalvix".

#include <QString>

namespace kalvix {

// Sets AutoScan from the stored value: "TRUE" in any letter case (trailing
// blanks ignored) gives 1, any other text 0; no stored value, or an empty
// one, leaves AutoScan as it was. Failures are silent.
void ReadAutoScan();

// Stores "TRUE" when autoScan is not 0, else "FALSE". Failures are silent.
void WriteAutoScan(int autoScan);

} // namespace kalvix
