/*
 * Draws caption panels into a canvas or a real window and compares single pixels with colours
 * worked out by hand. A test gives a panel its colours and rectangle, lets Painted wrap a canvas
 * in a CDC, calls Draw and reads the canvas back. HighContrast changes the shared colour scheme
 * for one scope, so it has to be alive while Draw runs and gone before the next normal case. The
 * last test sends WM_PAINT through a page and reads the window's own pixels.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../uilib/Canvas.h"
#include "CBitmapBandPanel.h"
#include "CColorScheme.h"
#include "CGradientBandPanel.h"
#include "CGradientFillPanel.h"
#include "CMemoryDC.h"
#include "DrawGradientRect.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kStart = RGB(250, 0, 100);
const COLORREF kEnd = RGB(0, 250, 0);
const COLORREF kFrame = RGB(90, 90, 90);
const COLORREF kBand = RGB(0, 128, 0);
const COLORREF kBack = RGB(230, 230, 230);
const COLORREF kTitle = RGB(255, 0, 255);
// In the language module: the band of the top-level pages, and a string.
const UINT kBandBitmap = 2005;
const UINT kSfxStepString = 931;

// end + (start - end) * part / whole per channel, truncated toward zero.
COLORREF Blend(COLORREF start, COLORREF end, int part, int whole)
{
    int c[3];
    for (int i = 0; i < 3; ++i) {
        int s = (start >> (8 * i)) & 0xFF, e = (end >> (8 * i)) & 0xFF;
        // The product comes before the division, or the fraction would be lost. With kStart, kEnd
        // and part 1 of 100, red is 0 + 250 / 100 = 2, green 250 + (-250) / 100 = 248 and blue 0 +
        // 100 / 100 = 1.
        c[i] = e + (s - e) * part / whole;
    }
    return RGB(c[0], c[1], c[2]);
}

// Paints a panel into a canvas through a CDC, as an owner's WM_PAINT does.
class Painted
{
public:
    Painted(int cx, int cy) : canvas(cx, cy) { dc.Attach(canvas.dc()); }
    // A CDC deletes a handle it still holds when it is destroyed, so the canvas's handle is taken
    // away first.
    ~Painted() { dc.Detach(); }
    void Draw(CCaptionPanel& panel) { panel.Draw(&dc); }

    Canvas canvas;
    CDC dc;
};

// Switches the colour scheme's high-contrast flag for one scope.
class HighContrast
{
public:
    HighContrast() : m_saved(theColors.m_Slots[CColorScheme::kHighContrastSlot - 1])
    {
        theColors.m_Slots[CColorScheme::kHighContrastSlot - 1] = 1;
    }
    // Puts back the saved value, not 0, and also runs when an ASSERT leaves the test early.
    ~HighContrast() { theColors.m_Slots[CColorScheme::kHighContrastSlot - 1] = m_saved; }

private:
    DWORD m_saved;
};

template <class TPanel>
void SetUpColours(TPanel& panel)
{
    panel.SetColors(kTitle, kFrame, kBand, kBack);
    panel.SetGradientColors(kStart, kEnd);
}

// A 32-bit bitmap whose pixel (x, y) is RGB(10 * x, 10 * y, 77).
HBITMAP MakeGridBitmap(int cx, int cy)
{
    std::vector<DWORD> bits(cx * cy);
    // A 32-bit pixel holds red in bits 16 to 23, the reverse of a COLORREF. A channel ends at 255,
    // so cx and cy can go up to 26.
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            bits[y * cx + x] = (DWORD)((10 * x) << 16 | (10 * y) << 8 | 77);  // 0x00RRGGBB
    return CreateBitmap(cx, cy, 1, 32, bits.data());
}

COLORREF Grid(int x, int y)
{
    return RGB(10 * x, 10 * y, 77);
}

}  // namespace

TEST(CaptionPanel, BandAndTitleFollowTheRectangleUnlessTheTitleWasPlaced)
{
    CGradientBandPanel panel;
    EXPECT_EQ(20, panel.m_nBandHeight);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), panel.m_clrFrame);
    // The band lies one pixel inside on the left, top and right, and its bottom is the panel's top
    // plus the height: 20 + 20 = 40. The title starts 6 right of and 3 below the band's corner and
    // ends 2 before its right edge.
    panel.SetRect(10, 20, 210, 120, FALSE);
    EXPECT_EQ(CRect(11, 21, 209, 40), panel.m_rcBand);
    EXPECT_EQ(CRect(17, 24, 207, 40), panel.m_rcTitle);

    // The band takes the whole height once, and keeps that height afterwards.
    panel.SetRect(0, 0, 100, 34, TRUE);
    EXPECT_EQ(CRect(1, 1, 99, 34), panel.m_rcBand);
    // FALSE keeps the height of 34 from the call before, so the bottom is 0 + 34, not 20 or 60.
    panel.SetRect(0, 0, 300, 60, FALSE);
    EXPECT_EQ(CRect(1, 1, 299, 34), panel.m_rcBand);

    panel.SetTitleRect(20, 7, 300, 26);
    panel.SetRect(5, 5, 400, 60, FALSE);
    EXPECT_EQ(CRect(6, 6, 399, 39), panel.m_rcBand);
    EXPECT_EQ(CRect(20, 7, 300, 26), panel.m_rcTitle);
    EXPECT_EQ(CRect(5, 5, 400, 60), panel.m_rcOuter);
}

TEST(CaptionPanel, PlacedOverADialogControlAndBesideAHelpButton)
{
    CWnd page;
    ASSERT_TRUE(page.CreateEx(0, AfxRegisterWndClass(0), "page", WS_POPUP | WS_VISIBLE, CRect(50, 50, 300, 150),
                              NULL, 0));
    CreateWindowExA(0, "STATIC", "", WS_CHILD, 30, 40, 100, 30, page.m_hWnd, (HMENU)77, NULL, NULL);

    CGradientFillPanel panel;
    // The control's window rectangle is in screen coordinates and starts at (80, 90); the panel
    // has to turn it into the page's (30, 40). The band takes the control's height of 30, and the
    // title starts at 41 + 5 = 46.
    panel.SetRectFromDlgItem(77, &page, TRUE, TRUE, 5);
    EXPECT_EQ(CRect(30, 40, 130, 70), panel.m_rcOuter);
    EXPECT_EQ(30, panel.m_nBandHeight);
    EXPECT_EQ(CRect(31, 41, 129, 70), panel.m_rcBand);
    EXPECT_EQ(CRect(37, 46, 129, 70), panel.m_rcTitle);
    panel.SetRectFromDlgItem(78, &page, FALSE, FALSE, 0);  // no such control
    EXPECT_EQ(CRect(30, 40, 130, 70), panel.m_rcOuter);

    // With a help button the band stops short of it, the button sits at its
    // right end, and the frame draws a line between the two, which shows
    // below the flat band of the plain panel.
    CCaptionPanel helped;
    helped.SetColors(kTitle, kFrame, kBand, kBack);
    HWND hButton = CreateWindowExA(0, "BUTTON", "?", WS_CHILD, 0, 0, 5, 5, page.m_hWnd, (HMENU)79, NULL, NULL);
    ASSERT_TRUE(helped.m_btnHelp.Attach(hButton));
    helped.SetRect(0, 0, 200, 50, FALSE);
    EXPECT_EQ(CRect(1, 1, 179, 20), helped.m_rcBand);
    helped.PlaceHelpButton();
    CRect rc;
    helped.m_btnHelp.GetWindowRect(&rc);
    page.ScreenToClient(&rc);
    EXPECT_EQ(CRect(179, 1, 199, 21), rc);
    Painted out(200, 50);
    out.Draw(helped);
    EXPECT_EQ(kBand, out.canvas.Pixel(100, 10));
    // The dividing line runs down column 178. The flat band, whose last row is 19, covers it at
    // row 10, and row 20 shows it.
    EXPECT_EQ(kBand, out.canvas.Pixel(178, 10));
    EXPECT_EQ(kFrame, out.canvas.Pixel(178, 20));
    EXPECT_EQ(kFrame, out.canvas.Pixel(100, 21));
    EXPECT_EQ(kBack, out.canvas.Pixel(185, 10));
    // Destroying the page destroys its child windows, so the panel lets go of the button's handle
    // before that.
    helped.m_btnHelp.Detach();
    page.DestroyWindow();
}

TEST(CaptionPanel, GradientStripsFromTheRightWithTheStartColourAtTheLeftEdge)
{
    // 100 pixels: one-pixel strips, each column its own step.
    {
        Painted out(120, 20);
        HGDIOBJ hBrush = GetCurrentObject(out.canvas.dc(), OBJ_BRUSH);
        RECT rc = {10, 5, 110, 15};
        DrawGradientRect(&out.dc, &rc, kStart, kEnd, TRUE);
        EXPECT_EQ(hBrush, GetCurrentObject(out.canvas.dc(), OBJ_BRUSH));
        // Column 0 has part 100 of 100, the pure start colour, and column 99 has part 1. ASSERT
        // stops at the first wrong column.
        for (int c = 0; c < 100; ++c)
            ASSERT_EQ(Blend(kStart, kEnd, 100 - c, 100), out.canvas.Pixel(10 + c, 10)) << c;
        EXPECT_EQ(kStart, out.canvas.Pixel(10, 5));
        EXPECT_EQ(RGB(2, 248, 1), out.canvas.Pixel(109, 14));
        EXPECT_EQ(120 * 20 - 100 * 10, out.canvas.Count(kWhite)) << "nothing outside the rectangle";
    }
    // 1,000 pixels: 7-pixel strips; the last strip at the left also covers
    // the 6 pixels left over.
    {
        Painted out(1000, 2);
        RECT rc = {0, 0, 1000, 2};
        DrawGradientRect(&out.dc, &rc, kStart, kEnd, TRUE);
        std::vector<int> runs;
        // Walks from right to left, the order of the strips, and closes a run where the colour
        // changes. The check for x == 0 comes first, so column -1 is not read. Red moves by 250 *
        // 7 / 1000 = 1.75 a strip, so neighbours differ.
        for (int x = 999, run = 0; x >= 0; --x) {
            ++run;
            if (x == 0 || out.canvas.Pixel(x - 1, 0) != out.canvas.Pixel(x, 0)) {
                runs.push_back(run);
                run = 0;
            }
        }
        // 1000 / 7 is 142 with 6 left over, so the last run is 7 + 6 = 13 pixels wide. Its colour
        // is that of part 142 * 7 = 994, just short of the start colour.
        ASSERT_EQ(142u, runs.size());
        EXPECT_EQ(7, runs.front());
        EXPECT_EQ(13, runs.back());
        EXPECT_EQ(RGB(1, 249, 0), out.canvas.Pixel(999, 1));
        EXPECT_EQ(Blend(kStart, kEnd, 994, 1000), out.canvas.Pixel(0, 1));
    }
    // Vertical, 301 pixels in 2-pixel strips: the top strip stays inside.
    {
        Painted out(4, 303);
        RECT rc = {0, 1, 4, 302};
        // 301 is odd, so 2-pixel strips from the bottom leave one row for the last strip. That row
        // gets the pure start colour, and row 0 above the rectangle stays white.
        DrawGradientRect(&out.dc, &rc, kStart, kEnd, FALSE);
        EXPECT_EQ(kWhite, out.canvas.Pixel(2, 0));
        EXPECT_EQ(kStart, out.canvas.Pixel(2, 1));
        EXPECT_EQ(Blend(kStart, kEnd, 2, 301), out.canvas.Pixel(2, 301));
        EXPECT_EQ(kWhite, out.canvas.Pixel(2, 302));
    }
    // Nothing for an empty rectangle.
    {
        Painted out(4, 4);
        RECT rc = {2, 2, 2, 4};
        DrawGradientRect(&out.dc, &rc, kStart, kEnd, TRUE);
        EXPECT_EQ(16, out.canvas.Count(kWhite));
    }
}

TEST(CaptionPanel, GradientBandPanelFramesAGradientBandOrAFlatOneInHighContrast)
{
    CGradientBandPanel panel;
    SetUpColours(panel);
    // The band spans columns 11 to 208, which makes 198 one-pixel strips. The rightmost has part
    // 1: 250 / 198 = 1, 250 - 1 = 249, 100 / 198 = 0.
    panel.SetRect(10, 10, 210, 70, FALSE);
    {
        Painted out(220, 80);
        out.Draw(panel);
        const Canvas& c = out.canvas;
        EXPECT_EQ(kFrame, c.Pixel(10, 10));
        EXPECT_EQ(kFrame, c.Pixel(209, 69));
        EXPECT_EQ(kFrame, c.Pixel(10, 40));
        EXPECT_EQ(kFrame, c.Pixel(100, 31)) << "the line under the band";
        EXPECT_EQ(kStart, c.Pixel(11, 11));
        // The gradient reaches row 30, directly above the line, one row further than m_rcBand,
        // whose bottom of 30 is exclusive.
        EXPECT_EQ(kStart, c.Pixel(11, 30));
        EXPECT_EQ(RGB(1, 249, 0), c.Pixel(208, 20));
        EXPECT_EQ(kBack, c.Pixel(100, 50));
        EXPECT_EQ(kWhite, c.Pixel(5, 5));
        EXPECT_EQ(kWhite, c.Pixel(210, 40));
    }
    {
        HighContrast on;
        Painted out(220, 80);
        out.Draw(panel);
        const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
        EXPECT_EQ(highlight, out.canvas.Pixel(11, 20));
        EXPECT_EQ(highlight, out.canvas.Pixel(208, 20));
        EXPECT_EQ(highlight, out.canvas.Pixel(100, 30));
        EXPECT_EQ(kBand, out.canvas.Pixel(100, 20));
        EXPECT_EQ(0, out.canvas.Count(kStart));
    }
}

TEST(CaptionPanel, TitleStartsAtTheTopLeftOfItsRectangleInTheTitleColour)
{
    CGradientBandPanel panel;
    SetUpColours(panel);
    panel.SetTitleFont(16, FW_BOLD, FALSE, FALSE, "Arial");
    panel.SetRect(0, 0, 300, 60, TRUE);
    panel.SetTitleRect(20, 10, 300, 60);
    panel.SetTitle("Backup Wizard");
    EXPECT_EQ(CString("Backup Wizard"), panel.GetTitle());
    Painted out(300, 70);
    out.Draw(panel);
    RECT text = out.canvas.Bounds(kTitle);
    ASSERT_FALSE(IsRectEmpty(&text));
    EXPECT_GE(text.left, 20);
    EXPECT_LT(text.left, 25);
    EXPECT_GE(text.top, 10);
    // The box is 50 high and the font 16, so centred text would start near row 10 + (50 - 16) / 2
    // = 27.
    EXPECT_LT(text.top, 16) << "not centred vertically";

    // Titles also come from the language module.
    panel.LoadTitle(kSfxStepString);
    EXPECT_EQ(CString("Creating the self-extracting archive..."), panel.GetTitle());
}

TEST(CaptionPanel, GradientFillPanelFillsEverythingAndUnderlinesInEveryColourMode)
{
    CGradientFillPanel panel;
    SetUpColours(panel);
    panel.SetRect(10, 10, 210, 40, FALSE);
    for (BOOL highContrast : {FALSE, TRUE}) {
        SCOPED_TRACE(highContrast ? "high contrast" : "normal");
        // Lives for one pass of the loop, so the flag is restored before the next.
        std::unique_ptr<HighContrast> on(highContrast ? new HighContrast : nullptr);
        Painted out(220, 50);
        out.Draw(panel);
        EXPECT_EQ(kStart, out.canvas.Pixel(10, 10));
        EXPECT_EQ(kStart, out.canvas.Pixel(10, 39)) << "no frame";
        // Row 39 is the rectangle's last, so the underline lies just outside it and an owner has
        // to leave one more row.
        EXPECT_EQ(kFrame, out.canvas.Pixel(10, 40));
        EXPECT_EQ(kFrame, out.canvas.Pixel(209, 40));
        EXPECT_EQ(kWhite, out.canvas.Pixel(210, 40));
        EXPECT_EQ(kWhite, out.canvas.Pixel(100, 41));
    }
}

TEST(CaptionPanel, BitmapBandExtendsItsStripAcrossWidePagesFromTheLanguageModule)
{
    CBitmapBandPanel panel;
    SetUpColours(panel);
    panel.SetBitmap(kBandBitmap, FALSE, TRUE, 515, 0, 45, 0);
    BITMAP bm = {};
    ASSERT_TRUE(panel.m_bmpBand.GetBitmap(&bm));
    ASSERT_EQ(560, bm.bmWidth);
    panel.SetRect(0, 0, 700, 34, TRUE);
    Painted out(700, 40);
    out.Draw(panel);
    EXPECT_EQ(bm.bmHeight, panel.m_nSourceHeight) << "taken from the bitmap at the first draw";
    // The band is the bitmap as it is, then its strip 515..559 repeated to the band's end.
    HDC hBitmapDC = CreateCompatibleDC(NULL);
    HGDIOBJ hOld = SelectObject(hBitmapDC, panel.m_bmpBand.m_hObject);
    bool coloured = false;
    for (int y : {1, 16, 33})
        for (int x = 1; x < 698; ++x) {
            // Panel column 1 shows bitmap column 0. Columns 1 to 560 are the plain copy; 561 shows
            // 515, 605 shows 559 and 606 starts again at 515.
            const COLORREF want = GetPixel(hBitmapDC, x < 561 ? x - 1 : 515 + (x - 561) % 45, y - 1);
            coloured |= want != kWhite;
            ASSERT_EQ(want, out.canvas.Pixel(x, y)) << x << "," << y;
        }
    // The bitmap has to leave this context before SetBitmap replaces it, because GDI does not
    // delete a selected bitmap.
    SelectObject(hBitmapDC, hOld);
    DeleteDC(hBitmapDC);
    EXPECT_TRUE(coloured) << "a blank bitmap shows no band";
    EXPECT_EQ(kWhite, out.canvas.Pixel(100, 35));

    // An id without a bitmap leaves the band unpainted; the title still shows.
    panel.SetBitmap(1, FALSE, TRUE, 515, 0, 45, 0);
    EXPECT_EQ(NULL, panel.m_bmpBand.m_hObject);
    panel.SetTitle("Restore");
    Painted bare(700, 40);
    bare.Draw(panel);
    RECT title = bare.canvas.Bounds(kTitle);
    EXPECT_FALSE(IsRectEmpty(&title));
    const CRect& inTitle = panel.m_rcTitle;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 700; ++x)
            if (!inTitle.PtInRect(CPoint(x, y))) {
                ASSERT_EQ(kWhite, bare.canvas.Pixel(x, y)) << x << "," << y;
            }
}

TEST(CaptionPanel, BitmapBandTilesCutAtTheBandsEdgesOrDrawsOnce)
{
    struct Case
    {
        const char* name;
        BOOL tile;
        int right, bottom;  // of the panel; the band is inset by one, less one on the right
    };
    const Case kCases[] = {
        {"tiles, the last ones cut", TRUE, 20, 6},
        {"band narrower than the bitmap: one cut tile", TRUE, 7, 5},
        {"neither mode: drawn once", FALSE, 20, 6},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        CBitmapBandPanel panel;
        SetUpColours(panel);
        // Sets just the mode; Attach needs an empty bitmap object, so the grid bitmap follows. The
        // panel's object then owns it and deletes it.
        panel.SetBitmap(0, k.tile, FALSE, 0, 0, 0, 0);
        panel.m_bmpBand.Attach(MakeGridBitmap(8, 4));
        panel.SetRect(0, 0, k.right, k.bottom, TRUE);
        // For 20 by 6 the band is columns 1 to 17 and rows 1 to 5. Tiles of 8 by 4 start at
        // columns 1, 9 and 17, the last cut to one column, and at rows 1 and 5, the last cut to
        // one row.
        const CRect band(1, 1, k.right - 2, k.bottom);
        Painted out(30, 12);
        out.Draw(panel);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 30; ++x) {
                const CPoint pt(x, y);
                const bool drawn = k.tile ? band.PtInRect(pt) : CRect(1, 1, 9, 5).PtInRect(pt);
                const COLORREF want = drawn ? Grid((x - 1) % 8, (y - 1) % 4) : kWhite;
                ASSERT_EQ(want, out.canvas.Pixel(x, y)) << x << "," << y;
            }
    }
    // High contrast: a flat band with a highlight outline instead.
    CBitmapBandPanel panel;
    SetUpColours(panel);
    panel.m_bmpBand.Attach(MakeGridBitmap(8, 4));
    panel.SetRect(0, 0, 20, 10, TRUE);
    HighContrast on;
    Painted out(30, 12);
    out.Draw(panel);
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), out.canvas.Pixel(1, 5));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), out.canvas.Pixel(17, 5));
    EXPECT_EQ(kBand, out.canvas.Pixel(8, 5));
}

namespace {

// A page that paints as the pages do: off-screen over the paint clip box, the
// whole client filled, the caption drawn last, no erasing.
class CPaintedPage : public CWnd
{
public:
    CGradientBandPanel m_caption;

protected:
    afx_msg void OnPaint()
    {
        // The constructor calls BeginPaint, which sets the clip box that the memory context works
        // on. dc is declared second and so destroyed first, while the paint context is still open.
        CPaintDC paint(this);
        CMemoryDC dc(&paint);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, kBack);
        m_caption.Draw(&dc);
    }
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedPage, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

}  // namespace

TEST(CaptionPanel, APagePaintsItsCaptionOffScreenAndOnlyWhereItWasInvalid)
{
    CPaintedPage page;
    // GetPixel reads what the screen shows, so the page is kept above other windows.
    ASSERT_TRUE(page.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), "page", WS_POPUP | WS_VISIBLE,
                              CRect(0, 0, 200, 100), NULL, 0));
    SetUpColours(page.m_caption);
    page.m_caption.SetRect(0, 0, 200, 100, FALSE);
    page.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);

    HDC hDC = ::GetDC(page.m_hWnd);
    EXPECT_EQ(kFrame, GetPixel(hDC, 0, 0));
    EXPECT_EQ(kStart, GetPixel(hDC, 1, 10));
    EXPECT_EQ(kBack, GetPixel(hDC, 100, 60));

    // New colours, but only the left half is repainted.
    page.m_caption.SetColors(kTitle, kFrame, kBand, RGB(40, 40, 40));
    // The right half is not invalid, so pixel (150, 60) keeps the old background; painting past
    // the clip box would turn it to 40, 40, 40 too.
    CRect left(0, 0, 100, 100);
    page.RedrawWindow(&left, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(RGB(40, 40, 40), GetPixel(hDC, 50, 60));
    EXPECT_EQ(kBack, GetPixel(hDC, 150, 60));
    ::ReleaseDC(page.m_hWnd, hDC);
    page.DestroyWindow();
}
