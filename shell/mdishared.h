#pragma once
// Measures and rules the main window's parts share.

#include "pagetable.h" // kHomeHeightTwips
#include "state.h"

namespace kalvix {

inline int twipsToPixels(int twips) { return (twips + 7) / 15; }

// The page belongs to the Velmar family (DeviceFamilyFlag true).
inline bool isVelmar(int page)
{
    const PageInfo* info = modelPageInfo(page);
    return info && info->velmarFamily;
}

} // namespace kalvix
