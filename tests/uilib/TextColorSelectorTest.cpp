/*
 * Checks, through the raw device context, that CTextColorSelector applies a colour at once and on
 * leaving its scope puts back the one found before the first SetColor.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include "CTextColorSelector.h"
#include "Canvas.h"

TEST(TextColorSelector, PutsTheFirstColourBackAfterSeveralSets)
{
    Canvas canvas(10, 10);
    CDC dc;
    dc.Attach(canvas.dc());
    ::SetTextColor(canvas.dc(), RGB(1, 2, 3));
    {
        CTextColorSelector text(&dc);
        text.SetColor(RGB(255, 0, 0));
        EXPECT_EQ(RGB(255, 0, 0), ::GetTextColor(canvas.dc()));
        text.SetColor(RGB(0, 0, 255));
        EXPECT_EQ(RGB(0, 0, 255), ::GetTextColor(canvas.dc()));
    }
    EXPECT_EQ(RGB(1, 2, 3), ::GetTextColor(canvas.dc()));
    {
        CTextColorSelector unused(&dc);  // never set: changes nothing
        ::SetTextColor(canvas.dc(), RGB(4, 5, 6));
    }
    EXPECT_EQ(RGB(4, 5, 6), ::GetTextColor(canvas.dc()));
    // CDC's destructor deletes a handle that is still attached, so this leaves it to the canvas.
    dc.Detach();
}
