#pragma once
// Measures and rules the main window's parts share.

#include "state.h"

namespace kalvix {

// The main window's height (normal window state) with the home and
// PC-setup pages; a model page's row gives its own.
constexpr int kHomeHeightTwips = 8580;

inline int twipsToPixels(int twips) { return (twips + 7) / 15; }

// The page belongs to the Velmar family (DeviceFamilyFlag true).
inline bool isVelmar(int page)
{
    const PageInfo* info = modelPageInfo(page);
    return info && info->velmarFamily;
}

} // namespace kalvix
