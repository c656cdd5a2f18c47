// Pemmet (also Yarvel, model code 9, with three channels): RTD inputs,
// newer pattern B. The page (frmpemmet.h) fills its sensor lists anew for
// the next module's firmware after a scan and takes its channel count from
// the model code the scan found.

#include "temperaturepages.h"

#include "pemmetwords.h"
#include "rtdrow.h"
#include "state.h"

namespace kalvix {

using namespace filelist;

PageRow pemmetRow()
{
    PageRow r = rtdRow(PagePemmet, "StartPemmet", "StopPemmet2");
    r.modelCodes << 9; // Yarvel
    // SYS_CONF, per channel CFG_RTD and the range word, COM_CONF1 last,
    // each after 200 ms. The page leaves out the channel a Yarvel lacks.
    r.eepromRegisters = {pemmet::RegSysConf};
    for (int c = 0; c < 4; ++c)
        r.eepromRegisters << pemmet::cfgRegister(c) << pemmet::rangeRegister(c);
    r.eepromRegisters << pemmet::RegComConf1;
    r.eepromDelaysMs = QList<int>(r.eepromRegisters.size(), 200);
    r.scan.steps = {ScanStep::ReadSettings};
    r.scan.onlyWhileRtdUnread = true;
    r.scan.notices = {{9, QStringLiteral("Yarvel, only 3 channels available")}};
    r.exitOrder = 12;
    return r;
}

// The page's declared words in their places (six values), read to the end
// of the file (up to 20 values).
SettingsList pemmetSettings()
{
    return pageBuiltToEnd(PagePemmet, static_cast<int>(fileRegistersOf(pemmet::settingWords()).size()), {show()});
}

} // namespace kalvix
