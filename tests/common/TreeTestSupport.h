// Where to click on a tree control's items, as the control itself hit-tests.
#pragma once
#include <afxcmn.h>

#include <gtest/gtest.h>

namespace qxtest {

// The point the control reports as the item's state icon (check box).
inline CPoint StateIconPoint(CTreeCtrl& tree, HTREEITEM h)
{
    CRect rc;
    EXPECT_TRUE(tree.GetItemRect(h, &rc, TRUE));
    for (int x = rc.left; x >= 0; --x) {
        TVHITTESTINFO hit = {};
        hit.pt = CPoint(x, rc.CenterPoint().y);
        if (tree.HitTest(&hit) == h && (hit.flags & TVHT_ONITEMSTATEICON))
            return hit.pt;
    }
    ADD_FAILURE() << "no state icon";
    return CPoint(0, 0);
}

}  // namespace qxtest
