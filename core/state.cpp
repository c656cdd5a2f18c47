/*
 * Owns the single SharedState behind shared() and the helpers that reset it, give it start values
 * and read its loosely typed buffer elements. bufferInt builds on bufferNumber, so both treat
 * text, numbers and unusable values alike.
 */
#include "state.h"

#include <cmath>

namespace kalvix {

namespace {
SharedState g_state;
}

SharedState& shared() { return g_state; }

void resetSharedState() { g_state = SharedState{}; }

void setStartupValues()
{
    SharedState& s = g_state;
    s.CommSettings = QStringLiteral("9600,n,8,1");
    s.ComPort = 1;
    s.ModuleAddress = 1;
    s.StartComm = false;
    s.EscPressed = 0;
    s.DeviceFamilyFlag = true;
    s.AutoScan = 1;
    s.PageActivated = false;
    s.ClickOnInputDAQ = false;
    s.ClickOnInputPID = false;
    for (int i = 1; i <= 20; ++i)
        s.ReadBuffer[i] = 0;
}

namespace {
// Indexed directly by page number, so the rows must stay in PageNumber order; modelCode follows
// another order (page 4 has code 7).
constexpr PageInfo kModelPages[] = {
    {PageTamsel, "Tamsel", 1, true},    {PageKorvik, "Korvik", 2, true},   {PageDravon, "Dravon", 3, true},
    {PageMeralt, "Meralt", 4, true},    {PageGaveth, "Gaveth", 7, true},   {PageHobrel, "Hobrel", 6, true},
    {PageUlvane, "Ulvane", 10, true},   {PageWexlin, "Wexlin", 12, false}, {PageLintor, "Lintor", 11, false},
    {PagePemmet, "Pemmet", 8, true},    {PagePresko, "Presko", 13, true},  {PageBrisko, "Brisko", 15, true},
    {PagePemmet2, "Pemmet2", 22, true},
};
} // namespace

const PageInfo* modelPageInfo(int pageNumber)
{
    if (pageNumber < PageTamsel || pageNumber > PagePemmet2)
        return nullptr;
    return &kModelPages[pageNumber];
}

double bufferNumber(const QVariant& v, bool* ok)
{
    bool good = false;
    double d = 0;
    // Text goes its own way so that a decimal comma works: " 1,5 " becomes 1.5, while "1,234.5"
    // becomes "1.234.5", fails to parse and gives 0.
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString().trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        d = t.toDouble(&good);
    } else if (v.isValid()) {
        d = v.toDouble(&good);
    }
    // Infinity and NaN also count as failures, which keeps them away from lround in bufferInt.
    if (!good || !std::isfinite(d))
        d = 0, good = false;
    if (ok)
        *ok = good;
    return d;
}

int bufferInt(const QVariant& v, bool* ok)
{
    const double d = bufferNumber(v, ok);
    // Rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
    return static_cast<int>(std::lround(d));
}

} // namespace kalvix
