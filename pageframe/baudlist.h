#pragma once
// A page's baud list: the rates as texts, each entry's item data its
// device code (core/baudcodes.h).

class QComboBox;

namespace kalvix {

// Fills a baud list: seven rates (with 1200 and 2400) or five; keeps the
// selected code when the new list holds it.
void fillBaudList(QComboBox* list, bool sevenRates);
// Selects the entry whose item data is `code` (the last match wins); no
// match leaves the selection.
void selectBaudCode(QComboBox* list, int code);

} // namespace kalvix
