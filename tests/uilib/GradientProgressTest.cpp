/*
 * Tests a gradient in three layers: CGradient cutting a colour run into steps, CProgress drawing
 * without a window, and CGradientProgressCtrl answering progress bar messages. The gradient tests
 * expand the steps to one colour per pixel; the control tests let Bar paint into its canvas and
 * read pixels back. Most bars are 200 pixels long with a range of 0 to 100, so one unit of
 * position is two pixels. Timer messages are sent by hand, which makes the number of ticks exact.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CGradientProgressCtrl.h"
#include "Canvas.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kPaper = RGB(255, 255, 255);

// The colour of every pixel a step list covers, in order.
std::vector<COLORREF> Pixels(const CGradient::CStepArray& steps)
{
    // Expanding the steps makes different divisions comparable: two steps of widths 2 and 1 become
    // three entries, and the entry count is the total width.
    std::vector<COLORREF> pixels;
    for (const CGradient::CStep& step : steps)
        pixels.insert(pixels.end(), step.nWidth, step.clr);
    return pixels;
}

// A hidden parent with one bar, painted on demand into a canvas.
class Bar
{
public:
    // The canvas starts in a colour the bar does not use, so a place it failed to paint stands
    // out.
    Bar(DWORD dwStyle, int cx, int cy) : m_canvas(cx, cy, RGB(1, 2, 3))
    {
        // Without WS_VISIBLE on the parent the bar is not shown and gets no paint messages of its
        // own; it draws when Paint asks.
        m_parent.CreateEx(0, "STATIC", "host", WS_POPUP, CRect(0, 0, cx + 20, cy + 20), NULL, 0);
        m_ctrl.Create(WS_CHILD | WS_VISIBLE | dwStyle, CRect(0, 0, cx, cy), &m_parent, 100);
        m_ctrl.SendMessage(PBM_SETBKCOLOR, 0, kPaper);
        // lParam is the colour at the start of the bar and wParam the one at its end, so this runs
        // from black to red.
        m_ctrl.SendMessage(PBM_SETBARCOLOR, kRed, kBlack);
    }
    ~Bar()
    {
        // The control goes before its parent. Left to the members' destructors the order would be
        // the reverse, since m_parent is declared after m_ctrl.
        m_ctrl.DestroyWindow();
        m_parent.DestroyWindow();
    }
    // Returns the same canvas every time without clearing it, so a reference kept by a test also
    // shows later paintings.
    const Canvas& Paint()
    {
        m_ctrl.SendMessage(WM_PRINTCLIENT, (WPARAM)m_canvas.dc(), PRF_CLIENT);
        return m_canvas;
    }

    CGradientProgressCtrl m_ctrl;

private:
    CWnd m_parent;
    Canvas m_canvas;
};

struct Probe
{
    int x, y;
    COLORREF want;
};

}  // namespace

TEST(Gradient, StepsOfTwoAndMoreColours)
{
    struct Case
    {
        const char* name;
        std::vector<COLORREF> colours;
        int length, from, to, offset, maxColours;
        size_t wantSteps;
        std::vector<std::pair<int, COLORREF>> probes;  // pixel of the range, colour
    };
    // Colours are taken at the start of a step and cut, not rounded: step 1 of 100 over 255 levels
    // is 2.55, stored as 2. The cap widens the steps, so 10 colours over 100 pixels give steps of
    // 10, the second at level 25. from and to cut a piece out of the whole length without
    // rescaling it, and the offset is added before wrapping: pixel 10 of the cut from 60 with
    // offset 30 is 100, which wraps to 0.
    const Case kCases[] = {
        {"255 levels over 100 pixels: 100 steps of one pixel", {kBlack, RGB(255, 0, 0)}, 100, 0, 100, 0, INT_MAX, 100,
         {{0, kBlack}, {1, RGB(2, 0, 0)}, {99, RGB(252, 0, 0)}}},
        {"over 50 pixels: 50 steps", {kBlack, RGB(255, 0, 0)}, 50, 0, 50, 0, INT_MAX, 50, {{49, RGB(249, 0, 0)}}},
        {"equal colours: one step", {kRed, kRed}, 100, 0, 100, 0, INT_MAX, 1, {{0, kRed}, {99, kRed}}},
        {"one colour: one step of the range", {kRed}, 100, 20, 30, 0, INT_MAX, 1, {{0, kRed}, {9, kRed}}},
        {"capped at 10 colours", {kBlack, RGB(255, 0, 0)}, 100, 0, 100, 0, 10, 10,
         {{9, kBlack}, {10, RGB(25, 0, 0)}, {99, RGB(229, 0, 0)}}},
        {"a cut of the range", {kBlack, RGB(100, 0, 0)}, 100, 10, 20, 0, INT_MAX, 10,
         {{0, RGB(10, 0, 0)}, {9, RGB(19, 0, 0)}}},
        {"three colours: two halves", {kBlack, RGB(100, 0, 0), kBlack}, 200, 0, 200, 0, INT_MAX, 200,
         {{0, kBlack}, {99, RGB(99, 0, 0)}, {100, RGB(100, 0, 0)}, {199, RGB(1, 0, 0)}}},
        {"offset: starts 30 pixels in and wraps", {kBlack, RGB(100, 0, 0)}, 100, 0, 100, 30, INT_MAX, 100,
         {{0, RGB(30, 0, 0)}, {69, RGB(99, 0, 0)}, {70, kBlack}, {99, RGB(29, 0, 0)}}},
        {"negative offset wraps the other way", {kBlack, RGB(100, 0, 0)}, 100, 0, 100, -30, INT_MAX, 100,
         {{0, RGB(70, 0, 0)}, {30, kBlack}}},
        {"offset and a cut", {kBlack, RGB(100, 0, 0)}, 100, 60, 80, 30, INT_MAX, 20,
         {{0, RGB(90, 0, 0)}, {10, kBlack}, {19, RGB(9, 0, 0)}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CGradient gradient;
        gradient.SetGradientColors(c.colours.data(), (int)c.colours.size());
        CGradient::CStepArray steps;
        gradient.BuildSteps(steps, c.length, c.from, c.to, c.offset, c.maxColours);
        EXPECT_EQ(c.wantSteps, steps.size());
        const std::vector<COLORREF> pixels = Pixels(steps);
        // Stops the case on a wrong total width, because the probes below index into the vector
        // unchecked.
        ASSERT_EQ((size_t)(c.to - c.from), pixels.size());
        for (const auto& p : c.probes)
            EXPECT_EQ(p.second, pixels[p.first]) << "pixel " << p.first;
    }
}

TEST(Gradient, ColoursGivenAsArgumentsShareTheLengthEqually)
{
    CGradient gradient;
    gradient.SetGradientColorsEx(4, kBlack, kRed, kBlack, kRed);
    ASSERT_EQ(4u, gradient.m_Colors.size());
    EXPECT_EQ(kRed, gradient.m_Colors[3]);
    // Four colours make three segments, with one entry for each. An entry is the segment's own
    // share in percent and not a running position, which would not be a third of 100 for the last
    // of them.
    ASSERT_EQ(3u, gradient.m_Stops.size());
    EXPECT_DOUBLE_EQ(100.0 / 3, gradient.m_Stops[2]);
}

TEST(GradientProgressCtrl, PaintsTheBarByStyle)
{
    // 200 pixels, black to RGB(200,0,0): one red level per pixel.
    struct Case
    {
        const char* name;
        DWORD style;
        int pos;
        bool horizontal;
        std::vector<Probe> probes;
    };
    // At position 50 the bar covers 100 pixels. Normally it shows the first half of a gradient
    // laid over all 200, so pixel 99 has level 99. PBS_RUBBER_BAR squeezes the whole gradient into
    // the filled part, two levels a pixel, so pixel 99 has level 198. In the reversed and vertical
    // cases the gradient still starts where the bar starts, at pixel 199 when it grows left or up.
    const Case kCases[] = {
        {"full", 0, 100, true, {{0, 5, kBlack}, {100, 5, RGB(100, 0, 0)}, {199, 5, RGB(199, 0, 0)}}},
        {"half: its piece of the whole gradient", 0, 50, true,
         {{0, 5, kBlack}, {99, 5, RGB(99, 0, 0)}, {100, 5, kPaper}}},
        {"rubber bar: the gradient over the filled part", PBS_RUBBER_BAR, 50, true,
         {{0, 5, kBlack}, {99, 5, RGB(198, 0, 0)}, {100, 5, kPaper}}},
        {"reverse grows from the right", PBS_REVERSE, 50, true,
         {{199, 5, kBlack}, {100, 5, RGB(99, 0, 0)}, {99, 5, kPaper}}},
        {"vertical grows upward", PBS_VERTICAL, 50, false, {{5, 199, kBlack}, {5, 100, RGB(99, 0, 0)}, {5, 99, kPaper}}},
        {"vertical reversed grows downward", PBS_VERTICAL | PBS_REVERSE, 50, false,
         {{5, 0, kBlack}, {5, 99, RGB(99, 0, 0)}, {5, 100, kPaper}}},
        {"empty", 0, 0, true, {{0, 5, kPaper}, {199, 5, kPaper}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bar bar(c.style, c.horizontal ? 200 : 20, c.horizontal ? 20 : 200);
        bar.m_ctrl.SetPos(c.pos);
        const Canvas& canvas = bar.Paint();
        for (const Probe& p : c.probes)
            EXPECT_EQ(p.want, canvas.Pixel(p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST(GradientProgressCtrl, BordersShapeBrushAndOutOfRangePosition)
{
    Bar bar(0, 200, 20);
    bar.m_ctrl.SetPos(100);
    // The rectangle holds four margins, not a position: 2 pixels at the left and right, 3 at the
    // top and bottom. The margins keep the background colour.
    bar.m_ctrl.SetBorders(CRect(2, 3, 2, 3));
    const Canvas& canvas = bar.Paint();
    EXPECT_EQ(kPaper, canvas.Pixel(1, 10));
    EXPECT_EQ(kPaper, canvas.Pixel(10, 2));
    EXPECT_EQ(kBlack, canvas.Pixel(2, 10));
    EXPECT_EQ(RGB(100, 0, 0), canvas.Pixel(100, 10)) << "196 pixels long: pixel 98 is level 100";

    CBrush brush(RGB(0, 0, 255));
    // A bar brush takes precedence over the gradient.
    bar.m_ctrl.m_pbrBar = &brush;
    bar.Paint();
    EXPECT_EQ(RGB(0, 0, 255), canvas.Pixel(100, 10));
    // The brush is declared after the bar and is destroyed before it, so the pointer must not stay
    // behind.
    bar.m_ctrl.m_pbrBar = NULL;

    // The shape clips the whole painting; the rest of the target stays.
    bar.m_ctrl.SetShape(CreateRectRgn(0, 0, 50, 20));
    // The bar's own canvas has already been painted all over and could not show what the shape
    // leaves untouched.
    Canvas fresh(200, 20, RGB(1, 2, 3));
    bar.m_ctrl.SendMessage(WM_PRINTCLIENT, (WPARAM)fresh.dc(), PRF_CLIENT);
    EXPECT_EQ(kPaper, fresh.Pixel(0, 10));
    EXPECT_EQ(RGB(1, 2, 3), fresh.Pixel(60, 10));

    // A window-less bar whose position lies outside its range paints background only.
    CProgress progress;
    progress.m_clrBk = kPaper;
    // Written straight into the field, which bypasses the clamping that the control's messages
    // apply.
    progress.m_nPos = 150;
    Canvas plain(100, 10, RGB(1, 2, 3));
    CDC dc;
    dc.Attach(plain.dc());
    progress.Draw(&dc, CRect(0, 0, 100, 10));
    // The canvas still owns the DC.
    dc.Detach();
    EXPECT_EQ(100 * 10, plain.Count(kPaper));
}

TEST(GradientProgressCtrl, TextInTwoColoursAtTheSplit)
{
    const COLORREF kBar = RGB(0, 0, 255), kOnBar = RGB(255, 255, 0), kOnPaper = RGB(0, 160, 0);
    struct Case
    {
        const char* name;
        int pos;
        COLORREF onPaper;
        bool onBarLeft, onPaperLeft, onBarRight, onPaperRight;
    };
    // The text is centred at x = 100; its halves are checked apart.
    const Case kCases[] = {
        {"split at the bar's end", 50, kOnPaper, true, false, false, true},
        {"empty bar: all on the background", 0, kOnPaper, false, true, false, true},
        {"full bar: all on the bar", 100, kOnPaper, true, false, true, false},
        {"equal colours", 50, kOnBar, true, false, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bar bar(0, 200, 20);
        bar.m_ctrl.SendMessage(PBM_SETBARCOLOR, 0, kBar);
        bar.m_ctrl.m_clrTextOnBar = kOnBar;
        bar.m_ctrl.m_clrTextOnBk = c.onPaper;
        bar.m_ctrl.SetTextFormat("%d%%", PBS_SHOW_PERCENT);
        bar.m_ctrl.SetPos(c.pos);
        const Canvas& canvas = bar.Paint();
        // One exactly matching pixel is enough, so smoothed glyph edges in mixed colours do not
        // matter.
        EXPECT_EQ(c.onBarLeft, canvas.Count(kOnBar, CRect(0, 0, 100, 20)) > 0);
        // With equal colours a count could not tell the two parts apart, so the background half is
        // taken as absent and the text is looked for only under kOnBar.
        EXPECT_EQ(c.onPaperLeft, c.onPaper != kOnBar && canvas.Count(c.onPaper, CRect(0, 0, 100, 20)) > 0);
        EXPECT_EQ(c.onBarRight, canvas.Count(kOnBar, CRect(100, 0, 200, 20)) > 0);
        EXPECT_EQ(c.onPaperRight, c.onPaper != kOnBar && canvas.Count(c.onPaper, CRect(100, 0, 200, 20)) > 0);
    }
}

TEST(GradientProgressCtrl, TextFormatsAndPlacement)
{
    Bar bar(0, 200, 20);
    bar.m_ctrl.SetRange32(0, 200);
    bar.m_ctrl.SetPos(50);
    bar.m_ctrl.SetTextFormat("", PBS_SHOW_PERCENT);
    EXPECT_EQ(0u, bar.m_ctrl.GetStyle() & PBS_TEXTMASK) << "an empty format switches the text off";
    // Sets the bit directly, since SetTextFormat has just cleared it. Position 50 in a range of 0
    // to 200 is 25 percent.
    bar.m_ctrl.ModifyStyle(0, PBS_SHOW_PERCENT);
    EXPECT_STREQ("25%", bar.m_ctrl.FormatText("", bar.m_ctrl.GetTextValue()));
    bar.m_ctrl.SetTextFormat("%d bytes", PBS_SHOW_POSITION);
    EXPECT_STREQ("50 bytes", bar.m_ctrl.FormatText(bar.m_ctrl.m_strTextFormat, bar.m_ctrl.GetTextValue()));

    // The window text is the format.
    bar.m_ctrl.SetWindowText("%d files");
    // Length and text are those of the raw format, 8 characters, with no number put in. The 4-byte
    // buffer below takes 3 of them and the terminating null.
    EXPECT_EQ(8, bar.m_ctrl.GetWindowTextLength());
    char small[4];
    EXPECT_EQ(3, bar.m_ctrl.GetWindowText(small, sizeof(small)));
    EXPECT_STREQ("%d ", small);

    // Text placement by the style bits: left, centred or right.
    struct Case
    {
        const char* name;
        DWORD bits;
        int minX, maxX;  // where the text's pixels lie
    };
    const Case kCases[] = {
        {"left", PBS_LEFT, 0, 60},
        {"centred", PBS_LEFT | PBS_RIGHT, 60, 140},
        {"right", PBS_RIGHT, 140, 200},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // An empty bar puts the whole text on the background, so a single colour finds all of it.
        bar.m_ctrl.SetPos(0);
        bar.m_ctrl.m_clrTextOnBk = RGB(0, 0, 255);
        // The bar is reused, so the alignment of the previous case has to be removed first; a
        // leftover PBS_LEFT would turn the right-aligned case into the centred one.
        bar.m_ctrl.ModifyStyle(PBS_CENTER, c.bits | PBS_TOP | PBS_BOTTOM);
        // The canvas is reused as well, so the bounds are right only because each painting covers
        // the previous text.
        const CRect rc = bar.Paint().Bounds(RGB(0, 0, 255));
        ASSERT_FALSE(rc.IsRectEmpty());
        EXPECT_GE(rc.left, c.minX);
        EXPECT_LE(rc.right, c.maxX);
    }
}

TEST(GradientProgressCtrl, ProgressMessages)
{
    Bar bar(0, 200, 20);
    CGradientProgressCtrl& ctrl = bar.m_ctrl;
    // The limits come in the wrong order and are swapped into 100 to 300. The position was 0,
    // below the new range, so it moves up to 100.
    EXPECT_EQ(MAKELRESULT(0, 100), ctrl.SendMessage(PBM_SETRANGE32, 300, 100)) << "previous range";
    PBRANGE range = {};
    // wParam picks the limit to return, TRUE for the low one; the structure is filled with both
    // when lParam points to one.
    EXPECT_EQ(100, ctrl.SendMessage(PBM_GETRANGE, TRUE, (LPARAM)&range));
    EXPECT_EQ(300, ctrl.SendMessage(PBM_GETRANGE, FALSE, 0));
    EXPECT_EQ(100, range.iLow);
    EXPECT_EQ(300, range.iHigh);
    EXPECT_EQ(100, ctrl.SendMessage(PBM_GETPOS)) << "clamped into the new range";

    // Position and step messages return the value from before the call. The move by 100 therefore
    // answers 250, while the position becomes 300, because 350 is clamped to the upper limit.
    EXPECT_EQ(100, ctrl.SendMessage(PBM_SETPOS, 250));
    EXPECT_EQ(250, ctrl.SendMessage(PBM_DELTAPOS, 100));
    EXPECT_EQ(300, ctrl.GetPos());
    EXPECT_EQ(10, ctrl.SendMessage(PBM_SETSTEP, (WPARAM)-20));
    EXPECT_EQ(300, ctrl.SendMessage(PBM_STEPIT));
    EXPECT_EQ(280, ctrl.GetPos());
    // The step timer does the same as PBM_STEPIT: another -20, from 280 to 260.
    ctrl.SendMessage(WM_TIMER, GRADIENT_STEP_TIMER);
    EXPECT_EQ(260, ctrl.GetPos());

    // The older message packs both limits into lParam, low word first. The position of 260 is
    // clamped down to 50.
    ctrl.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(5, 50));
    EXPECT_EQ(5, ctrl.SendMessage(PBM_GETRANGE, TRUE, 0));
    EXPECT_EQ(50, ctrl.GetPos());
    EXPECT_EQ((LRESULT)CLR_DEFAULT, ctrl.SendMessage(PBM_SETBKCOLOR, 0, RGB(1, 1, 1)));
    EXPECT_EQ(RGB(1, 1, 1), ctrl.m_clrBk);

    HFONT hFont = (HFONT)GetStockObject(ANSI_VAR_FONT);
    ctrl.SendMessage(WM_SETFONT, (WPARAM)hFont, FALSE);
    EXPECT_EQ((LRESULT)hFont, ctrl.SendMessage(WM_GETFONT));
    Canvas canvas(10, 10);
    // Claims the erasing as done without drawing. The background colour was set to RGB(1, 1, 1)
    // above, so a real erase would show on the white canvas.
    EXPECT_EQ(TRUE, ctrl.SendMessage(WM_ERASEBKGND, (WPARAM)canvas.dc()));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(5, 5)) << "nothing erased";
}

TEST(GradientProgressCtrl, AnimationScrollsTheGradientAndRepeats)
{
    // Range 0..100, full bar, 2 units a tick: 2 % of the bar, back after 50 ticks.
    Bar bar(0, 200, 20);
    bar.m_ctrl.SetPos(100);
    bar.m_ctrl.SetAnimationStep(2);
    // Sent directly instead of waiting for a timer. The test runs no message loop, so a real timer
    // could not add a tick of its own.
    bar.m_ctrl.SendMessage(WM_TIMER, GRADIENT_ANIMATION_TIMER);
    EXPECT_EQ(2, bar.m_ctrl.m_nAnimOffset);
    EXPECT_EQ(RGB(4, 0, 0), bar.Paint().Pixel(0, 5)) << "4 of 200 pixels in";
    EXPECT_EQ(kBlack, bar.Paint().Pixel(196, 5)) << "wrapped to the start";
    // Starts at 1 because one tick has already been sent: 50 ticks of 2 make 100, which wraps to
    // 0.
    for (int i = 1; i < 50; ++i)
        bar.m_ctrl.SendMessage(WM_TIMER, GRADIENT_ANIMATION_TIMER);
    EXPECT_EQ(0, bar.m_ctrl.m_nAnimOffset);
    EXPECT_EQ(kBlack, bar.Paint().Pixel(0, 5));
}

TEST(GradientProgressCtrl, SnakeRunsOutAndComesBackReversed)
{
    Bar bar(PBS_SNAKE, 200, 20);
    CGradientProgressCtrl& ctrl = bar.m_ctrl;
    // With 0 as the other colour the bar is plain red instead of a gradient, as the probes at
    // pixels 40 and 119 need.
    ctrl.SendMessage(PBM_SETBARCOLOR, 0, kRed);
    struct Step
    {
        int pos, tail;
        bool reversed;
    };
    std::vector<Step> seen;
    // The step is 10, so the head is at 10 * (i + 1). The tail follows 40 units behind and does
    // not go below 0: at i = 5 the head is at 60 and the tail at 20. Fourteen steps bring the head
    // to 140 and the tail to the end; the fifteenth starts the next run.
    for (int i = 0; i < 15; ++i) {
        ctrl.SendMessage(PBM_STEPIT);
        seen.push_back({ctrl.GetPos(), ctrl.m_nTail, (ctrl.GetStyle() & PBS_REVERSE) != 0});
    }
    EXPECT_EQ(10, seen[0].pos);
    EXPECT_EQ(0, seen[0].tail);
    EXPECT_EQ(60, seen[5].pos);
    EXPECT_EQ(20, seen[5].tail);
    EXPECT_EQ(100, seen[9].pos);
    EXPECT_EQ(60, seen[9].tail);
    // The head runs on beyond the end while the tail follows...
    EXPECT_EQ(100, seen[13].pos);
    EXPECT_EQ(100, seen[13].tail) << "head at 140: the block has left";
    EXPECT_FALSE(seen[13].reversed);
    // ...and comes back from the other side.
    EXPECT_EQ(10, seen[14].pos);
    EXPECT_EQ(0, seen[14].tail);
    EXPECT_TRUE(seen[14].reversed);

    // Forward again: a block from 20 to 60 covers pixels 40 to 120.
    ctrl.ModifyStyle(PBS_REVERSE, 0);
    ctrl.SetPos(60);
    // SetPos moves the tail along with the head, 60 - 40 = 20, without any step in between.
    EXPECT_EQ(20, ctrl.m_nTail);
    const Canvas& canvas = bar.Paint();
    EXPECT_EQ(kPaper, canvas.Pixel(39, 5));
    EXPECT_EQ(kRed, canvas.Pixel(40, 5));
    EXPECT_EQ(kRed, canvas.Pixel(119, 5));
    EXPECT_EQ(kPaper, canvas.Pixel(120, 5));
}
