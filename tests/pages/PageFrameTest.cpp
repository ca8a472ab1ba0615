/*
 * Runs real pages in a FrameFixture host and compares their colours, rectangles, pixels and window
 * handles with the shared palette and the pages' own client areas. A test adds pages, makes them
 * current with SetPage so that they can be measured, then resizes, recolours or sends keys and
 * looks again. theColors and theGlobals are shared by the whole program, so tests that change them
 * reset or restore them before they end. The tip test watches a blocking call through a thread
 * hook and a timer, and the trace test swaps its own sink into theGlobals.
 */
#include <gtest/gtest.h>

#include "CBitmapBandPanel.h"
#include "CGradientFillPanel.h"
#include "CGlobals.h"
#include "CLogSink.h"
#include "CLogger.h"
#include "COutsideActions.h"
#include "CXHelpTip.h"
#include "FrameFixture.h"

namespace {

// Reads the palette at the moment of the call, so an expectation written with it follows a colour
// change instead of holding a fixed colour.
COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

// Returns a copy, so a rectangle taken before a resize can be compared with the one the panel
// holds afterwards.
CRect Outer(CKPageFrame* pPage)
{
    return pPage->GetCaptionPanel().m_rcOuter;
}

}  // namespace

TEST(PageFrame, StartUpGivesEachCaptionLookItsColoursAndPlace)
{
    FrameFixture f;
    FrameTopPage* pTop = f.Add(IDD_FRAME_TOP, new FrameTopPage);
    FrameItemPage* pItem = f.Add(IDD_FRAME_ITEM, new FrameItemPage, KPAGE_HIDEBAR);
    // The checks below measure both pages, so both are made current once; the last call returns to
    // the top page.
    ASSERT_TRUE(f.host.SetPage(0));
    ASSERT_TRUE(f.host.SetPage(1));
    ASSERT_TRUE(f.host.SetPage(0));

    // Top-level: slot 2 behind everything, a bitmap band 33 high whose
    // strip repeats, the title in Verdana.
    EXPECT_EQ(Slot(2), pTop->m_clrBackground);
    EXPECT_EQ(Slot(3), pTop->m_clrText);
    EXPECT_FALSE(pTop->m_bEraseBackground);
    // The cast is not checked at run time: the lines below are valid only while the top page's
    // caption panel really is a CBitmapBandPanel.
    auto& band = static_cast<CBitmapBandPanel&>(pTop->GetCaptionPanel());
    EXPECT_EQ(2005u, band.m_nBitmapId);
    EXPECT_TRUE(band.m_bExtend);
    EXPECT_EQ(515, band.m_nSourceX);
    EXPECT_EQ(45, band.m_nSourceWidth);
    CRect rcTop;
    pTop->GetClientRect(&rcTop);
    EXPECT_EQ(CRect(0, 0, rcTop.right, 33), Outer(pTop));
    // The title keeps the place start-up gave it (its right edge as wide as the template).
    EXPECT_EQ(20, band.m_rcTitle.left);
    EXPECT_EQ(7, band.m_rcTitle.top);
    EXPECT_EQ(26, band.m_rcTitle.bottom);
    EXPECT_STREQ("Microsoft Office Outlook", band.GetTitle());
    EXPECT_EQ(Slot(15), band.m_clrText);
    EXPECT_EQ(RGB(255, 255, 255), band.m_clrBackground);

    // The heading takes the page's colours.
    EXPECT_EQ(Slot(2), pTop->m_heading.m_clrFace);
    EXPECT_EQ(Slot(13), pTop->m_heading.m_clrHighlight);
    EXPECT_EQ(Slot(14), pTop->m_heading.m_clrText);

    // The inner host stands over the placeholder, without its bar, and
    // holds the sub-pages with their own look.
    CKPropertiesPages* pInner = pTop->GetInnerHost();
    // An ASSERT, because the lines that follow dereference the pointer.
    ASSERT_NE(nullptr, pInner);
    EXPECT_EQ(ChildRect(pTop->GetDlgItem(IDC_KPAGE_HOST_PLACEHOLDER)->m_hWnd), ChildRect(pInner->m_hWnd));
    EXPECT_FALSE(pInner->IsControlVisible());
    EXPECT_EQ(Slot(4), pInner->GetBtnColor());
    EXPECT_EQ(Slot(5), pInner->GetBtnColorHot());
    EXPECT_EQ(2, pInner->GetPageCount());
    EXPECT_EQ(Slot(1), pTop->m_pSubA->m_clrBackground);
    CRect rcSub;
    pTop->m_pSubA->GetClientRect(&rcSub);
    // The sub-page's panel covers its whole client area except the bottom two rows: in a client
    // area 200 high it ends at 198.
    EXPECT_EQ(CRect(0, 0, rcSub.right, rcSub.bottom - 2), Outer(pTop->m_pSubA));
    EXPECT_EQ(Slot(7), pTop->m_pSubA->GetCaptionPanel().m_clrText);
    EXPECT_EQ(Slot(10), pTop->m_pSubA->GetCaptionPanel().m_clrFrame);

    // Item page: slot 1, a gradient band along the top.
    EXPECT_EQ(Slot(1), pItem->m_clrBackground);
    CRect rcItem;
    pItem->GetClientRect(&rcItem);
    // The band begins two pixels left of the client area, where the window clips it, and the
    // title's rows 2 to 20 lie inside its 21.
    EXPECT_EQ(CRect(-2, 0, rcItem.right, 21), Outer(pItem));
    EXPECT_EQ(CRect(4, 2, rcItem.right, 20), CRect(pItem->GetCaptionPanel().m_rcTitle));
    auto& fill = static_cast<CGradientFillPanel&>(pItem->GetCaptionPanel());
    EXPECT_EQ(Slot(11), fill.m_clrGradientStart);
    EXPECT_EQ(Slot(12), fill.m_clrGradientEnd);
}

TEST(PageFrame, PaintsItsBackgroundAndCaptionReadBack)
{
    FrameFixture f;
    FrameTopPage* pTop = f.Add(IDD_FRAME_TOP, new FrameTopPage);
    FrameItemPage* pItem = f.Add(IDD_FRAME_ITEM, new FrameItemPage);
    ASSERT_TRUE(f.host.SetPage(0));
    CRect rc;
    pTop->GetClientRect(&rc);
    EXPECT_EQ(Slot(2), WindowPixel(pTop->m_hWnd, rc.right - 3, rc.bottom - 3));
    // The point (5, 10) is inside the band, which is 33 high, and left of the title, which starts
    // at 20, so it shows neither background nor text.
    EXPECT_NE(Slot(2), WindowPixel(pTop->m_hWnd, 5, 10)) << "the band bitmap";
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "frame_top_level_page");

    ASSERT_TRUE(f.host.SetPage(1));
    pItem->GetClientRect(&rc);
    EXPECT_EQ(Slot(1), WindowPixel(pItem->m_hWnd, rc.right - 3, rc.bottom - 3));
    EXPECT_EQ(Slot(11), WindowPixel(pItem->m_hWnd, 0, 10)) << "the gradient starts at the left";
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "frame_item_page");
}

TEST(PageFrame, ResizingMovesTheCaptionAndTheInnerHostButNotWhileMinimised)
{
    FrameFixture f;
    FrameTopPage* pTop = f.Add(IDD_FRAME_TOP, new FrameTopPage);
    ASSERT_TRUE(f.host.SetPage(0));
    // MoveWindow delivers WM_SIZE before it returns, so the new layout can be measured without
    // pumping messages.
    f.host.MoveWindow(0, 0, 600, 450);
    CRect rc;
    pTop->GetClientRect(&rc);
    EXPECT_EQ(CRect(0, 0, rc.right, 33), Outer(pTop));
    EXPECT_EQ(ChildRect(pTop->GetDlgItem(IDC_KPAGE_HOST_PLACEHOLDER)->m_hWnd),
              ChildRect(pTop->GetInnerHost()->m_hWnd));
    CRect rcSub;
    pTop->m_pSubA->GetClientRect(&rcSub);
    EXPECT_EQ(CRect(0, 0, rcSub.right, rcSub.bottom - 2), Outer(pTop->m_pSubA)) << "the sub-page follows its host";

    CRect before = Outer(pTop);
    // The message carries a new size of 0 by 0; a page that laid itself out from it would collapse
    // its caption.
    pTop->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(before, Outer(pTop));
}

TEST(PageFrame, AColourChangeRecoloursEveryCreatedPageWithoutRecreatingIt)
{
    SavedColors saved;
    FrameFixture f;
    FrameTopPage* pTop = f.Add(IDD_FRAME_TOP, new FrameTopPage);
    FrameItemPage* pItem = f.Add(IDD_FRAME_ITEM, new FrameItemPage);
    ASSERT_TRUE(f.host.SetPage(1));
    ASSERT_TRUE(f.host.SetPage(0));  // the item page is hidden now
    pTop->GetInnerHost()->SetPage(1);  // sub-page A hidden, B current
    // A page built again would normally get another handle, so these are compared with a second
    // list after both colour rounds.
    std::vector<HWND> before = {pTop->m_hWnd, pItem->m_hWnd, pTop->m_pSubA->m_hWnd, pTop->m_pSubB->m_hWnd};

    // The second round has other values in the first two slots, so a page that took over just the
    // first change fails here.
    for (bool highContrast : {true, false}) {
        SCOPED_TRACE(highContrast ? "high contrast on" : "high contrast off");
        theColors.SetSlots(highContrast);
        // Distinct values, so that every page shows where its colour came from.
        theColors.m_Slots[0] = highContrast ? RGB(10, 200, 30) : RGB(30, 10, 200);
        // The indexes written are one below the slot numbers checked: 0, 1 and 12 here, Slot(1),
        // Slot(2) and Slot(13) below.
        theColors.m_Slots[1] = highContrast ? RGB(200, 10, 30) : RGB(200, 200, 10);
        theColors.m_Slots[12] = RGB(1, 2, 3);
        CColorScheme::NotifyColorsChanged(f.wnd.m_hWnd);
        qxtest::PumpMessages();

        EXPECT_EQ(Slot(2), pTop->m_clrBackground);
        EXPECT_EQ(Slot(1), pItem->m_clrBackground) << "hidden item page";
        EXPECT_EQ(Slot(1), pTop->m_pSubA->m_clrBackground) << "hidden sub-page of the inner host";
        EXPECT_EQ(Slot(1), pTop->m_pSubB->m_clrBackground);
        EXPECT_EQ(Slot(13), pTop->m_heading.m_clrHighlight);
        EXPECT_EQ(Slot(2), pTop->m_heading.m_clrFace);
        // At start-up this panel has m_bExtend set; after a colour change it must be clear, so the
        // two states have different expectations.
        auto& band = static_cast<CBitmapBandPanel&>(pTop->GetCaptionPanel());
        EXPECT_TRUE(band.m_bTile) << "after a colour change the band repeats the whole bitmap";
        EXPECT_FALSE(band.m_bExtend);

        CRect rc;
        pTop->GetClientRect(&rc);
        EXPECT_EQ(Slot(2), WindowPixel(pTop->m_hWnd, rc.right - 3, rc.bottom - 3));
        ASSERT_TRUE(f.host.SetPage(1));
        pItem->GetClientRect(&rc);
        EXPECT_EQ(Slot(1), WindowPixel(pItem->m_hWnd, rc.right - 3, rc.bottom - 3));
        // Hides the item page again, so the next round also notifies it while it is hidden.
        ASSERT_TRUE(f.host.SetPage(0));
    }
    std::vector<HWND> after = {pTop->m_hWnd, pItem->m_hWnd, pTop->m_pSubA->m_hWnd, pTop->m_pSubB->m_hWnd};
    EXPECT_EQ(before, after);
    // Windows may reuse a handle value, so the counters back up the comparison of handles.
    EXPECT_EQ(1, pTop->m_nInits);
    EXPECT_EQ(1, pTop->m_pSubA->m_nInits);
    theColors.SetSlots(FALSE);
}

TEST(PageFrame, EnterAndEscInAPageControlCloseNothing)
{
    FrameFixture f;
    FrameTopPage* pTop = f.Add(IDD_FRAME_TOP, new FrameTopPage);
    ASSERT_TRUE(f.host.SetPage(0));
    // One edit sits directly on a page of the host, the other on a sub-page one host deeper, so
    // the keys have a longer way up from the second.
    HWND hEdits[] = {pTop->GetDlgItem(IDC_FRAME_EDIT)->m_hWnd, pTop->m_pSubA->GetDlgItem(IDC_FRAME_EDIT)->m_hWnd};
    for (HWND hEdit : hEdits) {
        ::SetFocus(hEdit);
        for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
            MSG msg = {hEdit, WM_KEYDOWN, key, 1};
            // Does what a message loop does: the windows from the edit up to the frame may take
            // the key first, and it is dispatched if none did. MFC dialogs usually turn Enter and
            // Esc into OK and Cancel on this path.
            if (!CWnd::WalkPreTranslateTree(f.wnd.m_hWnd, &msg))
                ::DispatchMessageA(&msg);
        }
    }
    qxtest::PumpMessages();
    EXPECT_EQ(0, f.wnd.m_nEnded);
    EXPECT_TRUE(pTop->IsWindowVisible());
    EXPECT_TRUE(pTop->m_pSubA->IsWindowVisible());
}

namespace {

// Where the tip stood: its window is the thread's top-level window other
// than the page's, seen as it is placed, whenever its loop ends.
CRect g_tipRect;
HWND g_hTipPage = NULL;

// This hook type is called after the window procedure has handled the message, so the rectangle
// read here is the final one. A later move overwrites an earlier one, which leaves the last place
// in g_tipRect.
LRESULT CALLBACK WatchTip(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT* p = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (nCode == HC_ACTION && p->message == WM_WINDOWPOSCHANGED && p->hwnd != g_hTipPage &&
        !(::GetWindowLongA(p->hwnd, GWL_STYLE) & WS_CHILD) && ::IsWindowVisible(p->hwnd))
        ::GetWindowRect(p->hwnd, &g_tipRect);
    return ::CallNextHookEx(NULL, nCode, wParam, lParam);
}

void CALLBACK CloseTip(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(NULL, id);
    // The key is posted, not sent, so the tip's own loop takes it from the queue like a typed one.
    // The active window gets it when no window has the focus.
    HWND hActive = ::GetActiveWindow();
    ::PostMessageA(::GetFocus() != NULL ? ::GetFocus() : hActive, WM_KEYDOWN, VK_ESCAPE, 1);
}

}  // namespace

TEST(PageFrame, TheHtmlTipOpensBelowTheClickedControlAndRunsUntilItCloses)
{
    FrameFixture f;
    FrameTopPage* pTop = f.Add(IDD_FRAME_TOP, new FrameTopPage);
    ASSERT_TRUE(f.host.SetPage(0));
    CString saved = theGlobals.m_strPagesModule;
    theGlobals.m_strPagesModule = "QXRPages.dll";
    g_hTipPage = f.wnd.m_hWnd;
    g_tipRect.SetRectEmpty();
    CRect rcControl;
    pTop->GetDlgItem(IDC_FRAME_EDIT)->GetWindowRect(&rcControl);
    HHOOK hHook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, WatchTip, NULL, ::GetCurrentThreadId());
    ::SetTimer(NULL, 0, 50, &CloseTip);
    // Tip blocks until the tip closes, so the hook and the timer have to be in place before this
    // call; the timer then fires inside the tip's loop.
    int reason = pTop->Tip(IDC_FRAME_EDIT, "b_reg.html");
    ::UnhookWindowsHookEx(hHook);
    // Esc ends it; another program's window taking the activation first
    // (tests share the display) ends it as well.
    EXPECT_TRUE(reason == CXHelpTip::kEscape || reason == CXHelpTip::kDeactivated) << reason;
    EXPECT_EQ(CSize(300, 200), g_tipRect.Size());
    EXPECT_GE(g_tipRect.top, rcControl.bottom) << "below the control";
    // The gap may be 0 to 9 pixels: for a control ending at 120 the tip starts between 120 and
    // 129.
    EXPECT_LT(g_tipRect.top, rcControl.bottom + 10);
    EXPECT_EQ(CXHelpTip::kNotClosed, pTop->Tip(9999, "b_reg.html")) << "no such control: no tip";
    theGlobals.m_strPagesModule = saved;
    EXPECT_TRUE(pTop->IsWindowVisible());
}

namespace {

// The trace log's lines while one lives.
class TraceCapture : public CLogSink
{
public:
    TraceCapture() : m_pPrevious(theGlobals.m_pLogger)
    {
        theGlobals.m_pLogger = new CLogger(this, CLogger::LOG_INFO, 1);
        theGlobals.m_pLogger->m_bOwnsSink = FALSE;  // the sink lives on the test's stack
    }
    // The earlier logger goes back before the delete, so theGlobals never points at a deleted one.
    // The delete runs while this sink is still whole, in case the logger calls it on its way out.
    ~TraceCapture() override
    {
        CLogger* pMine = theGlobals.m_pLogger;
        theGlobals.m_pLogger = m_pPrevious;
        delete pMine;
    }
    int Flush() override { return 0; }
    int Write(const std::string& text) override
    {
        m_text += text;
        return 0;
    }
    int SetBufferSize(int) override { return 0; }
    void SetEnabled(BOOL) override {}
    BOOL IsEnabled() override { return TRUE; }
    std::string m_text;

private:
    CLogger* m_pPrevious;
};

}  // namespace

TEST(PageFrame, StartUpIsTracedUnderThePagesOwnClassNameButItemPagesAreNot)
{
    // Declared outside the block, so the sink outlives the fixture and also receives what the
    // pages log while they are destroyed.
    TraceCapture trace;
    {
        FrameFixture f;
        f.Add(IDD_FRAME_TOP, new FrameTopPage);
        f.Add(IDD_FRAME_ITEM, new FrameItemPage);
        ASSERT_TRUE(f.host.SetPage(0));
        ASSERT_TRUE(f.host.SetPage(1));
    }
    // The space after the method name keeps a longer name with the same beginning from matching.
    EXPECT_NE(std::string::npos, trace.m_text.find("FrameTopPage::OnInitDialog ")) << trace.m_text;
    EXPECT_NE(std::string::npos, trace.m_text.find("FrameTopPage::CreateKPages "));
    EXPECT_NE(std::string::npos, trace.m_text.find("FrameSubPage::OnInitDialog "));
    EXPECT_EQ(std::string::npos, trace.m_text.find("FrameItemPage::"));
}
