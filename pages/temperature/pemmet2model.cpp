// Pemmet2: RTD inputs (the shared RTD row); four extra reads after each block.
// No settings file, and not in the scan's model-code table.

#include "temperaturepages.h"

#include "frmpemmet2.h"
#include "rtdrow.h"
#include "state.h"

namespace kalvix {

PageRow pemmet2Row()
{
    PageRow r = rtdRow(PagePemmet2, "StartPemmet2", "StopPemmet");
    r.reselectStart = false;
    // The four channel words and COM_CONF2 each after 200 ms, COM_CONF1
    // last at once.
    using namespace pemmet2;
    r.eepromRegisters =
        pagerows::range(RegChannel1, RegChannel1 + RtdPage::kChannels - 1) + QList<int>{RegComConf2, RegComConf1};
    r.eepromDelaysMs = {200, 200, 200, 200, 200, 0};
    r.blockExtraReads = {RegWire1, RtdPage::kChannels, 6}; // 40016..40019 into elements 6..9
    r.exitOrder = 13;
    r.movesGears = false;
    return r;
}

} // namespace kalvix
