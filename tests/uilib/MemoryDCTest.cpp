/*
 * Draws through CMemoryDC onto a canvas and counts pixels before and after the object's scope
 * ends, since the copy to the target happens there. A printing target is drawn on directly.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include "CMemoryDC.h"
#include "Canvas.h"

namespace {
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
}  // namespace

TEST(MemoryDC, DrawsOffScreenInTargetCoordinatesAndCopiesTheClipBoxAtTheEnd)
{
    Canvas canvas(40, 30);
    CDC target;
    target.Attach(canvas.dc());
    target.IntersectClipRect(10, 5, 30, 25);
    {
        CMemoryDC dc(&target);
        EXPECT_TRUE(dc.IsOffScreen());
        EXPECT_EQ(CRect(10, 5, 30, 25), dc.GetDrawRect());
        dc.FillSolidRect(0, 0, 40, 30, kRed);
        dc.SetPixelV(12, 7, kBlue);
        target.SelectClipRgn(NULL);
        EXPECT_EQ(kWhite, canvas.Pixel(12, 7)) << "nothing reaches the target before the end";
        // Put back before the scope ends, so the final copy meets the clip box that dc started
        // with.
        target.IntersectClipRect(10, 5, 30, 25);
    }
    target.SelectClipRgn(NULL);
    EXPECT_EQ(kBlue, canvas.Pixel(12, 7));
    EXPECT_EQ(kRed, canvas.Pixel(10, 5));
    EXPECT_EQ(kRed, canvas.Pixel(29, 24));
    // The box is 20 by 20, so 400 pixels less the blue one leave 399 red.
    EXPECT_EQ(20 * 20 - 1, canvas.Count(kRed)) << "only the clip box is copied";
    // The canvas owns the DC; without Detach the CDC destructor would delete it.
    target.Detach();
}

TEST(MemoryDC, DrawsStraightOntoAPrinterAndLeavesItsHandles)
{
    Canvas canvas(20, 20);
    CDC target;
    target.Attach(canvas.dc());
    target.m_bPrinting = TRUE;
    {
        CMemoryDC dc(&target);
        EXPECT_FALSE(dc.IsOffScreen());
        EXPECT_EQ(canvas.dc(), dc.m_hDC);
        dc.FillSolidRect(0, 0, 5, 5, kRed);
        EXPECT_EQ(kRed, canvas.Pixel(2, 2));
    }
    EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(canvas.dc())) << "the borrowed DC is not deleted";
    EXPECT_EQ(25, canvas.Count(kRed));
    target.Detach();
}
