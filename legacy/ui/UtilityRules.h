// What the utility's subclasses set on the project's classes they stand on.
#pragma once
#include "CCheckListCtrl.h"
#include "CItemsTreeWnd.h"

namespace extractor {
namespace ui {

// Check images from bitmap 380 and the older click and walk rules.
void UseUtilityTreeRules(::CItemsTreeWnd& tree);
// Check images from bitmap 380, the box strip from the left edge, no
// empty-list text.
void UseUtilityListRules(::CCheckListCtrl& list);
// One row as the utility's lists draw it.
void DrawUtilityListRow(::CCheckListCtrl& list, LPDRAWITEMSTRUCT pDraw);

}  // namespace ui
}  // namespace extractor
