/*
 * Checks the two progress bars, CKProgressCtrlX and CKProgressCtrlXEX, by painting them off screen
 * and by reading back their state. A test declares the bar first and then a BarHost, which gives
 * the bar its window, so at the end the host goes first and destroys that window while the bar
 * object still exists. After colours, range and position are set, Paint fills a bitmap, and Pixel
 * or Count reads it back. The snake and long range tests also compare positions, since there the
 * arithmetic matters more than the picture.
 */
#include "CKProgressCtrlX.h"
#include "CKProgressCtrlXEX.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kPaper = RGB(255, 255, 255);

// A hidden parent with one bar in it, painted on demand into a 32-bit bitmap
// whose pixels Windows reads back for us.
class BarHost
{
public:
    BarHost(CKProgressCtrlX& bar, DWORD dwStyle, int cx, int cy) : m_bar(bar), m_cx(cx), m_cy(cy)
    {
        m_parent.CreateEx(0, "STATIC", "host", WS_POPUP, CRect(0, 0, cx + 20, cy + 20), NULL, 0);
        m_bar.Create(WS_CHILD | WS_VISIBLE | dwStyle, CRect(0, 0, cx, cy), &m_parent, 100);
        m_bar.SendMessage(PBM_SETBKCOLOR, 0, kPaper);
    }
    ~BarHost()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first. The checks cover a host that was not painted, whose three handles are still NULL.
        if (m_hOld)
            SelectObject(m_hMem, m_hOld);
        if (m_hBmp)
            DeleteObject(m_hBmp);
        if (m_hMem)
            DeleteDC(m_hMem);
        m_bar.DestroyWindow();
        m_parent.DestroyWindow();
    }

    // The bar draws into the memory DC before SendMessage returns. DC and bitmap are made on the
    // first call and reused, so a later paint goes over the earlier picture: a pixel the bar left
    // alone would keep its old colour.
    void Paint()
    {
        if (m_hMem == NULL) {
            BITMAPINFO bi = {};
            bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
            bi.bmiHeader.biWidth = m_cx;
            bi.bmiHeader.biHeight = -m_cy;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            void* pBits = NULL;
            m_hMem = CreateCompatibleDC(NULL);
            m_hBmp = CreateDIBSection(m_hMem, &bi, DIB_RGB_COLORS, &pBits, NULL, 0);
            m_hOld = SelectObject(m_hMem, m_hBmp);
        }
        m_bar.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_hMem), PRF_CLIENT);
    }
    // Needs an earlier Paint. Without a DC, or for a point outside the bitmap, GetPixel returns
    // CLR_INVALID, which equals none of the colours tested here.
    COLORREF Pixel(int x, int y) const { return GetPixel(m_hMem, x, y); }
    // Counts exact matches over the full height, from x0 up to but not including x1, so 0..100 and
    // 100..200 split the bar without overlap.
    int Count(COLORREF clr, int x0, int x1) const
    {
        int n = 0;
        for (int y = 0; y < m_cy; ++y)
            for (int x = x0; x < x1; ++x)
                n += Pixel(x, y) == clr;
        return n;
    }

private:
    CKProgressCtrlX& m_bar;
    CWnd m_parent;
    int m_cx, m_cy;
    HDC m_hMem = NULL;
    HBITMAP m_hBmp = NULL;
    HGDIOBJ m_hOld = NULL;
};

struct Probe
{
    int x, y;
    COLORREF want;
};

}  // namespace

TEST(ProgressCtrlX, PaintsTheGradientInEveryOrientation)
{
    // 200 pixels long, black to RGB(200,0,0): one red level per pixel.
    struct Case
    {
        const char* name;
        DWORD style;
        int lower, upper, pos;
        bool horizontal;
        std::vector<Probe> probes;
    };
    // Position 50 of 0..100 fills 100 of the 200 pixels. Unstretched, the pixel at offset 99 has
    // red 99; with PBS_RUBBER_BAR all 200 levels go into those 100 pixels, two per pixel, which
    // gives 198. The reversed and vertical cases count the same offsets from another edge: x = 100
    // is offset 199 - 100 = 99 from the right. In the last case (200 - 100) / (300 - 100) is one
    // half again.
    const Case kCases[] = {
        {"full, gradient end colours", 0, 0, 100, 100, true,
         {{0, 5, kBlack}, {100, 5, RGB(100, 0, 0)}, {199, 5, RGB(199, 0, 0)}}},
        {"half, the bar shows its piece of the whole gradient", 0, 0, 100, 50, true,
         {{0, 5, kBlack}, {99, 5, RGB(99, 0, 0)}, {100, 5, kPaper}, {199, 5, kPaper}}},
        {"half, stretched over the bar", PBS_RUBBER_BAR, 0, 100, 50, true,
         {{0, 5, kBlack}, {99, 5, RGB(198, 0, 0)}, {100, 5, kPaper}}},
        {"half, reversed from the right", PBS_REVERSE, 0, 100, 50, true,
         {{199, 5, kBlack}, {100, 5, RGB(99, 0, 0)}, {99, 5, kPaper}}},
        {"vertical grows upward", PBS_VERTICAL, 0, 100, 50, false,
         {{5, 199, kBlack}, {5, 100, RGB(99, 0, 0)}, {5, 99, kPaper}}},
        {"vertical reversed grows downward", PBS_VERTICAL | PBS_REVERSE, 0, 100, 50, false,
         {{5, 0, kBlack}, {5, 99, RGB(99, 0, 0)}, {5, 100, kPaper}}},
        {"range 0..0 paints only the background", 0, 0, 0, 0, true, {{0, 5, kPaper}, {199, 5, kPaper}}},
        {"lower bound offsets the fill", 0, 100, 300, 200, true, {{50, 5, RGB(50, 0, 0)}, {150, 5, kPaper}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CKProgressCtrlX bar;
        BarHost host(bar, c.style, c.horizontal ? 200 : 20, c.horizontal ? 20 : 200);
        const COLORREF colors[] = {kBlack, kRed};
        bar.SetGradientColors(colors, 2);
        ASSERT_TRUE(bar.SetRange(c.lower, c.upper, 1));
        bar.SetPos(c.pos);
        host.Paint();
        for (const Probe& p : c.probes)
            EXPECT_EQ(p.want, host.Pixel(p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST(ProgressCtrlX, BarColourMessagesAndSeveralColours)
{
    CKProgressCtrlX bar;
    BarHost host(bar, 0, 200, 20);
    bar.SetRange(0, 100, 1);
    bar.SetPos(100);

    // wParam 0: a solid bar in the colour of lParam.
    EXPECT_EQ((LRESULT)CLR_DEFAULT, bar.SendMessage(PBM_SETBARCOLOR, 0, RGB(0, 0, 255)));
    host.Paint();
    EXPECT_EQ(RGB(0, 0, 255), host.Pixel(0, 5));
    EXPECT_EQ(RGB(0, 0, 255), host.Pixel(199, 5));

    // lParam is the start colour, wParam the end colour.
    bar.SendMessage(PBM_SETBARCOLOR, RGB(200, 0, 0), RGB(0, 0, 0));
    host.Paint();
    EXPECT_EQ(kBlack, host.Pixel(0, 5));
    EXPECT_EQ(RGB(199, 0, 0), host.Pixel(199, 5));

    // Three colours: two parts of 100 pixels each.
    const COLORREF colors[] = {kBlack, kRed, kBlack};
    bar.SetGradientColors(colors, 3);
    host.Paint();
    EXPECT_EQ(kBlack, host.Pixel(0, 5));
    EXPECT_EQ(kRed, host.Pixel(100, 5));
    // x = 199 is 99 pixels into the second part, where red falls by two per pixel: 200 - 2 * 99 =
    // 2.
    EXPECT_EQ(RGB(2, 0, 0), host.Pixel(199, 5));

    // One colour paints no bar at all.
    bar.SetGradientColors(colors, 1);
    host.Paint();
    // The position is still 100, so a bar would have covered this pixel.
    EXPECT_EQ(kPaper, host.Pixel(0, 5));
}

TEST(ProgressCtrlX, TextColoursOverTheFilledAndEmptyParts)
{
    const COLORREF kBar = RGB(0, 0, 255), kOnBar = RGB(255, 255, 0), kOnPaper = RGB(0, 160, 0);
    struct Case
    {
        const char* name;
        int pos;
        COLORREF onPaper;
        const char* text;
        bool onBarLeft, onPaperLeft, onBarRight, onPaperRight;
    };
    // The text is centred at x = 100; left and right halves checked apart.
    const Case kCases[] = {
        {"split at the bar end", 50, kOnPaper, "50%", true, false, false, true},
        {"empty bar: all in the background colour", 0, kOnPaper, "0%", false, true, false, true},
        {"full bar: all in the bar colour", 100, kOnPaper, "100%", true, false, true, false},
        {"equal colours: one pass", 50, kOnBar, "50%", true, false, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CKProgressCtrlX bar;
        BarHost host(bar, 0, 200, 20);
        // The fill differs from both text colours, so Count finds text and not bar.
        bar.SendMessage(PBM_SETBARCOLOR, 0, kBar);
        bar.SetTextColor(kOnBar, c.onPaper);
        bar.SetTextFormat("%d%%", PBS_SHOW_PERCENT);
        bar.SetRange(0, 100, 1);
        bar.SetPos(c.pos);
        host.Paint();
        EXPECT_STREQ(c.text, bar.GetProgressText());
        EXPECT_EQ(c.onBarLeft, host.Count(kOnBar, 0, 100) > 0);
        // With equal colours this count would also find the text drawn in kOnBar. The second
        // condition makes the result false, as the table expects.
        EXPECT_EQ(c.onPaperLeft, host.Count(c.onPaper, 0, 100) > 0 && c.onPaper != kOnBar);
        EXPECT_EQ(c.onBarRight, host.Count(kOnBar, 100, 200) > 0);
        EXPECT_EQ(c.onPaperRight, host.Count(c.onPaper, 100, 200) > 0 && c.onPaper != kOnBar);
    }
}

TEST(ProgressCtrlX, TextFormatsAndTiedText)
{
    CKProgressCtrlX bar;
    BarHost host(bar, 0, 200, 20);
    bar.SetRange(0, 1000, 1);
    bar.SetPos(250);
    bar.SetTextFormat("%d bytes", PBS_SHOW_POSITION);
    host.Paint();
    EXPECT_STREQ("250 bytes", bar.GetProgressText());
    // The text mode is kept in the window style, so it can be read back under PBS_TEXTMASK.
    EXPECT_EQ((DWORD)PBS_SHOW_POSITION, bar.GetStyle() & PBS_TEXTMASK);

    bar.SetTextFormat("", PBS_SHOW_POSITION);
    EXPECT_EQ(0u, bar.GetStyle() & PBS_TEXTMASK);
    CString text;
    bar.GetWindowText(text);
    EXPECT_STREQ("", text);

    // Tied text: drawn only when the bar is long enough for it, and only on it.
    const COLORREF kOnBar = RGB(255, 255, 0), kOnPaper = RGB(0, 160, 0);
    bar.SendMessage(PBM_SETBARCOLOR, 0, RGB(0, 0, 255));
    bar.SetTextColor(kOnBar, kOnPaper);
    bar.ModifyStyle(0, PBS_TIED_TEXT);
    bar.SetTextFormat("%d%%", PBS_SHOW_PERCENT);
    bar.SetPos(5);  // one pixel of bar
    host.Paint();
    // Neither colour may appear: text that does not fit on the bar is left out, not moved onto the
    // background.
    EXPECT_EQ(0, host.Count(kOnBar, 0, 200));
    EXPECT_EQ(0, host.Count(kOnPaper, 0, 200));
    bar.SetPos(500);  // centred on the bar, x = 50
    host.Paint();
    EXPECT_GT(host.Count(kOnBar, 0, 100), 0);
    EXPECT_EQ(0, host.Count(kOnBar, 100, 200));
    EXPECT_EQ(0, host.Count(kOnPaper, 0, 200));
}

TEST(ProgressCtrlX, SnakeRunsToTheEndShrinksAndComesBackReversed)
{
    CKProgressCtrlX bar;
    BarHost host(bar, PBS_SNAKE, 200, 20);
    bar.SetRange(0, 100, 10);  // snake length 40
    struct Step
    {
        int pos, tail;
        bool reversed;
    };
    // One StepIt per row. Once the head has passed 40, the tail is the head minus 40: at 50 it is
    // 10. At 100 the head stops and the tail goes on by 10 per step, from 60 up to 100. The next
    // step flips PBS_REVERSE and starts over with head 10 and tail 0.
    const Step kSteps[] = {
        {10, 0, false},  {20, 0, false},  {30, 0, false},  {40, 0, false},  {50, 10, false},
        {60, 20, false}, {70, 30, false}, {80, 40, false}, {90, 50, false}, {100, 60, false},
        // The head stays at the end while the tail catches up.
        {100, 70, false}, {100, 80, false}, {100, 90, false}, {100, 100, false},
        // Then it starts again from the other side.
        {10, 0, true}, {20, 0, true},
    };
    int i = 0;
    for (const Step& s : kSteps) {
        SCOPED_TRACE(i++);
        bar.StepIt();
        EXPECT_EQ(s.pos, bar.GetPos());
        EXPECT_EQ(s.tail, bar.m_nTail);
        EXPECT_EQ(s.reversed, (bar.GetStyle() & PBS_REVERSE) != 0);
    }

    // The snake paints from its tail to its head: 20..40 of 100 on 200 pixels, from the right.
    const COLORREF colors[] = {kRed, kRed};
    bar.SetGradientColors(colors, 2);
    bar.SendMessage(PBM_SETPOS, 40);
    EXPECT_EQ(0, bar.m_nTail);
    // The head moves to 60 and pulls the tail to 60 - 40 = 20.
    bar.OffsetPos(20);
    EXPECT_EQ(60, bar.GetPos());
    EXPECT_EQ(20, bar.m_nTail);
    host.Paint();
    // Tail 20 is 40 pixels and head 60 is 120 pixels, measured from the right because the steps
    // above left PBS_REVERSE set. Offsets 40 to 119 are filled, and the pixels on either side show
    // paper.
    EXPECT_EQ(kPaper, host.Pixel(199 - 39, 5));
    EXPECT_EQ(kRed, host.Pixel(199 - 40, 5));
    EXPECT_EQ(kRed, host.Pixel(199 - 119, 5));
    EXPECT_EQ(kPaper, host.Pixel(199 - 120, 5));

    // Without snake mode the messages act as usual.
    bar.ModifyStyle(PBS_SNAKE, 0);
    bar.SetPos(0);
    bar.StepIt();
    EXPECT_EQ(10, bar.GetPos());
}

TEST(ProgressCtrlXEX, LongRangesAreScaledOntoTheControl)
{
    struct Case
    {
        const char* name;
        ULONGLONG upper, pos;
        BOOL scaled;
        int wantUpper, wantPos;
        const char* text;
    };
    // An upper bound of 0x7FFFFFFF or more is mapped onto 0x7FFFFFFF. Half of 4000000000 becomes
    // 2147483647 / 2 = 1073741823 after truncation, a little under 50 percent, so the text reads
    // 49%. 0x40000000 of 0x7FFFFFFF is a little over one half and reads 50%.
    const Case kCases[] = {
        {"4 GB, half way", 4000000000ull, 2000000000ull, TRUE, 0x7FFFFFFF, 1073741823, "49%"},
        {"just fits", 0x7FFFFFFEull, 0x7FFFFFFEull, FALSE, 0x7FFFFFFE, 0x7FFFFFFE, "100%"},
        {"the control's maximum is scaled", 0x7FFFFFFFull, 0x40000000ull, TRUE, 0x7FFFFFFF, 0x40000000, "50%"},
        // 1610612735 of 2147483647 is 74.99...%: the percentage is truncated.
        {"beyond 4 GB", 10000000000ull, 7500000000ull, TRUE, 0x7FFFFFFF, 1610612735, "74%"},
        {"past the end is clamped", 10000000000ull, 20000000000ull, TRUE, 0x7FFFFFFF, 0x7FFFFFFF, "100%"},
        {"small", 1000, 250, FALSE, 1000, 250, "25%"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CKProgressCtrlXEX bar;
        BarHost host(bar, 0, 200, 20);
        bar.SetTextFormat("%d%%", PBS_SHOW_PERCENT);
        bar.SetRange(0, c.upper);
        bar.SetPos(c.pos);
        EXPECT_EQ(c.scaled, bar.m_bScaled);
        int lower = -1, upper = -1;
        bar.GetRange(lower, upper);
        EXPECT_EQ(0, lower);
        EXPECT_EQ(c.wantUpper, upper);
        EXPECT_EQ(c.wantPos, bar.GetPos());
        // The total keeps the value passed in, even past the end: 20000000000 comes back although
        // the control sits at its maximum.
        EXPECT_EQ(c.pos, bar.GetPos_Total());
        host.Paint();
        EXPECT_STREQ(c.text, bar.GetProgressText());
    }
}

TEST(ProgressCtrlXEX, SectionsAndEnds)
{
    CKProgressCtrlXEX bar;
    BarHost host(bar, 0, 200, 20);
    bar.SetRange(0, 10000);
    bar.SetPos(1000);
    // Closes the first section at 1000. The next position is added to it, so SetPos(500) gives a
    // total of 1500.
    bar.SetLastSection(bar.GetPos_Total());
    bar.SetPos(500);
    EXPECT_EQ(1500u, bar.GetPos_Total());
    EXPECT_EQ(1500, bar.GetPos());

    bar.SetPosMax();
    EXPECT_EQ(10000, bar.GetPos());
    EXPECT_EQ(1500u, bar.GetPos_Total()) << "the total stays";
    bar.SetPosMin();
    EXPECT_EQ(0, bar.GetPos());

    bar.ClearLongProgress();
    EXPECT_EQ(0u, bar.GetPos_Total());
    // A range of 0..0 has no length to fill. After SetPosMax the upper bound reads 100 and the
    // position is 100 too, so the bar counts as full.
    bar.SetRange(0, 0);
    bar.SetPosMax();
    int lower = -1, upper = -1;
    bar.GetRange(lower, upper);
    EXPECT_EQ(100, upper);
    EXPECT_EQ(100, bar.GetPos());

    bar.SetRange(0, 5000000000ull);
    bar.SetPosMax();
    EXPECT_EQ(0x7FFFFFFF, bar.GetPos());
}

// Before the window exists, SetRange reports failure and SetPos returns 0.
TEST(ProgressCtrlX, WithoutAWindow)
{
    CKProgressCtrlX bar;
    EXPECT_FALSE(bar.SetRange(0, 10, 1));
    EXPECT_EQ(0, bar.SetPos(5));
}
