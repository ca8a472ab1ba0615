/*
 * Tests the selectors that create a pen, brush or font, select it into a DC and undo this later.
 * The checks ask GDI itself which object is current and whether an old handle still exists, rather
 * than trusting the selectors' own state. Selectors live in an inner scope, so that their
 * destructors have run before the final checks on the DC.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include "CBrushSelector.h"
#include "CFontSelector.h"
#include "CPenSelector.h"
#include "Canvas.h"

namespace {

LOGFONTA SelectedFont(HDC hDC)
{
    LOGFONTA lf = {};
    GetObjectA(GetCurrentObject(hDC, OBJ_FONT), sizeof(lf), &lf);
    return lf;
}

}  // namespace

TEST(GdiSelector, PutsTheFirstObjectBackAndDeletesItsOwnEvenAfterSeveralSets)
{
    Canvas canvas(10, 10);
    CDC dc;
    // The canvas owns this DC and the CDC only borrows it. Detach at the end keeps the CDC's
    // destructor from deleting it as well.
    dc.Attach(canvas.dc());
    HGDIOBJ hFirstPen = GetCurrentObject(canvas.dc(), OBJ_PEN);
    HGDIOBJ hFirstBrush = GetCurrentObject(canvas.dc(), OBJ_BRUSH);
    HGDIOBJ hCreatedPen = NULL, hCreatedBrush = NULL;
    {
        CPenSelector pen(&dc);
        CBrushSelector brush(&dc);
        EXPECT_EQ(hFirstPen, pen.SetPen(RGB(255, 0, 0), PS_SOLID, 3)->m_hObject);
        hCreatedPen = GetCurrentObject(canvas.dc(), OBJ_PEN);
        // The second pen replaces the first created one, which is deleted, and
        // still hands back the DC's own pen.
        EXPECT_EQ(hFirstPen, pen.SetPen(RGB(0, 0, 255))->m_hObject);
        // GetObjectType returns 0 for a handle that is no longer a GDI object, which shows the
        // deletion.
        EXPECT_EQ(0u, GetObjectType(hCreatedPen));
        hCreatedPen = GetCurrentObject(canvas.dc(), OBJ_PEN);
        LOGPEN lp = {};
        ASSERT_TRUE(GetObjectA(hCreatedPen, sizeof(lp), &lp));
        EXPECT_EQ(RGB(0, 0, 255), lp.lopnColor);

        brush.SetBrush(RGB(1, 2, 3));
        brush.SetBrush(RGB(4, 5, 6));
        hCreatedBrush = GetCurrentObject(canvas.dc(), OBJ_BRUSH);
        // Rectangle draws its outline with the pen and fills with the brush, so one call shows
        // both: (0, 5) lies on the outline, (5, 5) inside.
        dc.Rectangle(0, 0, 10, 10);
        EXPECT_EQ(RGB(4, 5, 6), canvas.Pixel(5, 5));
        EXPECT_EQ(RGB(0, 0, 255), canvas.Pixel(0, 5));

        pen.Restore();
        pen.Restore();  // a second restore has nothing left to do
        EXPECT_EQ(hFirstPen, GetCurrentObject(canvas.dc(), OBJ_PEN));
    }
    EXPECT_EQ(hFirstPen, GetCurrentObject(canvas.dc(), OBJ_PEN));
    EXPECT_EQ(hFirstBrush, GetCurrentObject(canvas.dc(), OBJ_BRUSH));
    EXPECT_EQ(0u, GetObjectType(hCreatedPen));
    EXPECT_EQ(0u, GetObjectType(hCreatedBrush));
    dc.Detach();
}

TEST(GdiSelector, FontFromPointsInTheUnitsOfTheMappingMode)
{
    Canvas canvas(10, 10);
    CDC dc;
    dc.Attach(canvas.dc());
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
    HGDIOBJ hFirstFont = GetCurrentObject(canvas.dc(), OBJ_FONT);
    {
        CFontSelector font(&dc);
        EXPECT_EQ(hFirstFont, font.SetFont(12, "Arial")->m_hObject);
        LOGFONTA lf = SelectedFont(canvas.dc());
        // A negative height asks for character height without internal leading. At 96 dpi, 12
        // points give -16.
        EXPECT_EQ(-MulDiv(12, dpi, 72), lf.lfHeight);
        EXPECT_EQ(FW_NORMAL, lf.lfWeight);
        EXPECT_EQ(ANSI_CHARSET, lf.lfCharSet);
        EXPECT_EQ(VARIABLE_PITCH | FF_SWISS, lf.lfPitchAndFamily);
        EXPECT_STREQ("Arial", lf.lfFaceName);

        font.SetFont(8, "", TRUE, TRUE, TRUE, TRUE, TRUE, 90);
        lf = SelectedFont(canvas.dc());
        EXPECT_EQ(FW_BOLD, lf.lfWeight);
        EXPECT_TRUE(lf.lfItalic && lf.lfUnderline);
        EXPECT_EQ(FIXED_PITCH | FF_MODERN, lf.lfPitchAndFamily);
        EXPECT_EQ(PROOF_QUALITY, lf.lfQuality);
        // The angle is passed in degrees and stored in tenths of a degree.
        EXPECT_EQ(900, lf.lfEscapement);
        EXPECT_STREQ("", lf.lfFaceName);

        // A hundredth of an inch per unit, y upwards: still a negative height.
        dc.SetMapMode(MM_LOENGLISH);
        font.SetFont(36, "Arial");
        // 36 points are half an inch, or 50 units here; the tolerance of 1 absorbs rounding
        // between device pixels and logical units.
        EXPECT_NEAR(-50, SelectedFont(canvas.dc()).lfHeight, 1);
        dc.SetMapMode(MM_TEXT);
    }
    EXPECT_EQ(hFirstFont, GetCurrentObject(canvas.dc(), OBJ_FONT));
    dc.Detach();
}
