/*
 * Drives a side bar of folding panels and checks where the panels end up, which notifications come
 * out and what is painted. The tests build a PanelColumn, start a fold through ExpandPanel or a
 * mouse message, and read the result from GetPanelRect and from the panel windows themselves.
 * Notifications land in the recording parent, where Codes picks out those of the bar. The fixture
 * clears that record last in its constructor, so a test sees just the codes its own actions cause.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <vector>

#include "CCollapsiblePanelWnd.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

namespace {

const UINT kBarId = 100;

// A side bar of two panels (80 and 40 pixels high) in a recording parent;
// folds take "forever" unless a test says otherwise, so every timer tick is
// one the test sends.
struct PanelColumn
{
    // Declared before the bar, so it is constructed first and destroyed last; the bar's window is
    // a child of this one.
    CRecordingParent parent{WM_COMMAND, WM_COMMAND};
    CCollapsiblePanelWnd bar;
    HWND panels[2] = {NULL, NULL};

    PanelColumn()
    {
        // EXPECT rather than ASSERT: the fatal form returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(parent.CreateTop(220, 400));
        EXPECT_TRUE(bar.Create(AfxRegisterWndClass(0, ::LoadCursorA(NULL, MAKEINTRESOURCEA(32512))), "",
                               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 48, 170, 400), &parent, kBarId));
        bar.SetStyle(CCollapsiblePanelWnd::StyleNoScrollBar);
        const int heights[2] = {80, 40};
        for (int i = 0; i < 2; i++) {
            // The panels start as hidden children of the parent, not of the bar, so the first test
            // can tell that AddPanel moves and shows them.
            panels[i] = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 150, heights[i], parent.m_hWnd, NULL,
                                          NULL, NULL);
            EXPECT_EQ(i, bar.AddPanel(panels[i], i == 0 ? "First" : "Second", -1, (COLORREF)-1));
        }
        bar.m_nAnimationTime = 3600 * 1000;
        parent.seen.clear();
    }
    int Height(int index) { return bar.GetPanelRect(index, FALSE).Height(); }
    // SendMessage calls the window procedure directly on this thread, so the step is complete when
    // Tick returns.
    void Tick() { bar.SendMessage(WM_TIMER, CCollapsiblePanelWnd::AnimationTimer); }
    // WM_COMMAND carries the control id in the low word of wParam, the notification code in the
    // high word and the sender's handle in lParam. Both id and handle must match the bar.
    std::vector<int> Codes()
    {
        std::vector<int> codes;
        for (const SeenMessage& m : parent.seen) {
            if (LOWORD(m.wParam) == kBarId && (HWND)m.lParam == bar.m_hWnd)
                codes.push_back(HIWORD(m.wParam));
        }
        return codes;
    }
};

}  // namespace

TEST(CollapsiblePanelWnd, PanelsStackUnderTheirCaptionsAndAreReparented)
{
    PanelColumn c;
    const int header = c.bar.GetHeaderHeight();
    EXPECT_GE(header, 22);
    // Margins 10 and 12, gap 10: the second body starts below the first panel,
    // the gap and its own caption.
    CRect first = c.bar.GetPanelRect(0, FALSE);
    CRect second = c.bar.GetPanelRect(1, FALSE);
    // With a header of 22 the first body is (10, 34, 160, 114), and the second starts at 114 + 10
    // + 22 = 146.
    EXPECT_EQ(CRect(10, 12 + header, 160, 12 + header + 80), first);
    EXPECT_EQ(first.bottom + 10 + header, second.top);
    EXPECT_EQ(CRect(10, first.top - header, 160, first.bottom), c.bar.GetPanelRect(0, TRUE));
    // An index outside the two panels, on either side, gives an empty rectangle instead of a
    // failure.
    EXPECT_TRUE(c.bar.GetPanelRect(2, FALSE).IsRectEmpty());
    EXPECT_TRUE(c.bar.GetPanelRect(-1, TRUE).IsRectEmpty());
    EXPECT_EQ(c.bar.m_hWnd, ::GetParent(c.panels[0]));
    EXPECT_TRUE(::IsWindowVisible(c.panels[1]));
    EXPECT_FALSE(c.bar.IsPanelExpanded(5));
    EXPECT_FALSE(c.bar.ExpandPanel(5, FALSE, TRUE));
}

TEST(CollapsiblePanelWnd, AFoldHalvesTheDistanceEachTickAndReversesFromWhereItIs)
{
    PanelColumn c;
    ASSERT_TRUE(c.bar.ExpandPanel(0, FALSE, TRUE));
    // The first tick comes at once.
    EXPECT_EQ(40, c.Height(0));
    // The expanded state is the one the fold is heading to: it is already FALSE while 40 pixels
    // still show.
    EXPECT_FALSE(c.bar.IsPanelExpanded(0));
    c.Tick();
    EXPECT_EQ(20, c.Height(0));
    c.Tick();
    EXPECT_EQ(10, c.Height(0));
    // The second panel follows the first one up.
    EXPECT_EQ(c.bar.GetPanelRect(0, FALSE).bottom + 10 + c.bar.GetHeaderHeight(), c.bar.GetPanelRect(1, FALSE).top);
    // GetPanelRect could be right while the child window stayed behind, so the real window
    // position is compared too, converted from screen to client coordinates.
    CRect moved;
    ::GetWindowRect(c.panels[1], &moved);
    c.bar.ScreenToClient(&moved);
    EXPECT_EQ(c.bar.GetPanelRect(1, FALSE), moved);

    // Clicked again half-way: back towards 80 from 10.
    ASSERT_TRUE(c.bar.ExpandPanel(0, TRUE, TRUE));
    // 70 pixels remain from 10 to 80, and half of them gives 10 + 35 = 45. The next tick leaves 35
    // / 2 = 17 in whole pixels, so the height is 80 - 17 = 63.
    EXPECT_EQ(45, c.Height(0));
    c.Tick();
    EXPECT_EQ(63, c.Height(0));
    // Code 1 marks the start of a fold and code 2 its end; here two folds have started and neither
    // has finished.
    EXPECT_EQ((std::vector<int>{1, 1}), c.Codes());

    // Asking for the state it is heading to changes nothing.
    EXPECT_TRUE(c.bar.ExpandPanel(0, TRUE, TRUE));
    EXPECT_EQ((std::vector<int>{1, 1}), c.Codes());
}

TEST(CollapsiblePanelWnd, WithoutAnimationTheFoldEndsOnTheFirstTick)
{
    PanelColumn c;
    ASSERT_TRUE(c.bar.ExpandPanel(1, FALSE, FALSE));
    EXPECT_EQ(0, c.Height(1));
    EXPECT_FALSE(::IsWindowVisible(c.panels[1]));
    // Both codes are there as soon as ExpandPanel returns; no timer message was sent or pumped in
    // between.
    EXPECT_EQ((std::vector<int>{1, 2}), c.Codes());
    ASSERT_TRUE(c.bar.ExpandPanel(1, TRUE, FALSE));
    EXPECT_EQ(40, c.Height(1));
    EXPECT_TRUE(::IsWindowVisible(c.panels[1]));
    EXPECT_EQ((std::vector<int>{1, 2, 1, 2}), c.Codes());
}

TEST(CollapsiblePanelWnd, AnAnimatedFoldEndsOnItsOwnTimer)
{
    PanelColumn c;
    c.bar.m_nAnimationTime = 200;
    const DWORD start = ::GetTickCount();
    c.bar.ExpandPanel(0, FALSE, TRUE);
    // Here the bar's real timer must run, so messages are pumped until the end code arrives. The
    // 5000 ms limit stops a fold that never ends from hanging the test, and the unsigned
    // subtraction stays right when the tick count wraps.
    while (c.Codes().size() < 2 && ::GetTickCount() - start < 5000)
        qxtest::PumpMessages(20);
    EXPECT_EQ((std::vector<int>{1, 2}), c.Codes());
    EXPECT_EQ(0, c.Height(0));
    EXPECT_FALSE(::IsWindowVisible(c.panels[0]));
}

TEST(CollapsiblePanelWnd, AClickOnACaptionFoldsThatPanel)
{
    PanelColumn c;
    c.bar.m_nAnimationTime = 0;
    // Read before the click, while the second panel is still open.
    CRect second = c.bar.GetPanelRect(1, FALSE);
    // Just above the second body: its caption band.
    c.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 5, second.top - 3));
    EXPECT_TRUE(c.bar.IsPanelExpanded(0));
    EXPECT_FALSE(c.bar.IsPanelExpanded(1));
    // Inside a body: nothing.
    c.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 5, c.bar.GetPanelRect(0, FALSE).top + 5));
    // The x of the second body also fits the first, since both start at the left margin.
    EXPECT_TRUE(c.bar.IsPanelExpanded(0));
}

TEST(CollapsiblePanelWnd, TheHeaderIsAtLeast22PixelsHighWhateverTheFont)
{
    for (int height : {6, 12, 40}) {
        PanelColumn c;
        CFont font;
        font.CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
        c.bar.SendMessage(WM_SETFONT, (WPARAM)(HFONT)font, FALSE);
        c.bar.SetMargins(10, 12);  // recomputes the metrics
        // The expected height comes from the font as Windows realises it. A negative height in
        // CreateFont asks for the character height, so tmHeight can be larger than the loop value.
        CClientDC dc(&c.bar);
        CFont* pOld = dc.SelectObject(&font);
        TEXTMETRICA tm;
        dc.GetTextMetrics(&tm);
        dc.SelectObject(pOld);
        // A tmHeight of 14 gives 20 and is raised to 22, while 48 gives 54.
        EXPECT_EQ(std::max<int>(22, tm.tmHeight + 6), c.bar.GetHeaderHeight()) << height;
        // The font is destroyed before the bar at the end of the round, so the bar has to let go
        // of it first.
        c.bar.SendMessage(WM_SETFONT, 0, FALSE);
    }
}

TEST(CollapsiblePanelWnd, PaintsTheBackgroundTheEdgeAndTheCaptionBands)
{
    PanelColumn c;
    // A new width puts the panels in place.
    c.bar.SetWindowPos(NULL, 0, 0, 171, 352, SWP_NOMOVE | SWP_NOZORDER);
    // A COLORREF holds red in its low byte: 0x0000FF is red and 0x00FF00 green.
    c.bar.SetColors(0x00FF00, 0x800000, 0, 0, 0x0000FF, 0x0000FF, 0, 0, 0, 0, 0, 0);
    // RDW_UPDATENOW paints before the call returns, so GetPixel reads the finished picture.
    c.bar.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    CClientDC dc(&c.bar);
    CRect client;
    c.bar.GetClientRect(&client);
    // Eight pixels from the right and three from the top lies in the margins, outside both panels.
    EXPECT_EQ(0x00FF00u, dc.GetPixel(client.right - 8, 3));
    // The two outermost columns have colours of their own that are not among those passed to
    // SetColors.
    EXPECT_EQ(0xE1E1E1u, dc.GetPixel(client.right - 1, 5));
    EXPECT_EQ(0xDFC7B9u, dc.GetPixel(client.right - 2, 5));
    CRect caption = c.bar.GetPanelRect(1, TRUE);
    // Corner radius 0: the band is one colour from edge to edge.
    EXPECT_EQ(0x0000FFu, dc.GetPixel(caption.left + 1, caption.top + 1));
    EXPECT_EQ(0x0000FFu, dc.GetPixel(caption.right - 3, caption.top + c.bar.GetHeaderHeight() - 2));
    qxtest::SaveWindowShot(c.parent.m_hWnd, "collapsible_panels");
}
