/*
 * Checks how anchored child controls follow the size of their dialog, with the same templated
 * checks run on both a CKPageDlg and a CResizableDialog. The fixture creates a dialog from a
 * template in memory and brings its client area to 300x200; a test then adds controls, anchors
 * them, resizes the dialog and compares the rectangles. The order matters, because an anchor takes
 * its margins from the client size and the control's place at the time it is added. Further tests
 * cover the move flags, clipping, repainting, size grip, minimum size and the saved placement.
 */
#include "CKPageDlg.h"
#include "CResizableDialog.h"

#include <gtest/gtest.h>

#include "Canvas.h"
#include "TestDialogs.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

const UINT kTemplateId = 4001;  // not in any module: the tests create from memory

// Redeclares the anchor methods of the base in a public section, so that the tests and the
// templated checks can call them from outside.
class TestPage : public CKPageDlg
{
public:
    TestPage() : CKPageDlg(kTemplateId) {}
    using CKPageDlgBase::AddAnchor;
    using CKPageDlgBase::AddAnchorCallback;
    using CKPageDlgBase::ClipChildren;
    using CKPageDlgBase::RemoveAnchor;
    // Adding the anchor again after its removal makes the layout compute the margins from the
    // control's present rectangle.
    void Reanchor(HWND hWnd, CSize tl, CSize br)
    {
        RemoveAnchor(hWnd);
        AddAnchor(hWnd, tl, br);
    }

    // Callback entry 7 puts m_hCallbackCtrl in the right half; entry 8 is skipped.
    HWND m_hCallbackCtrl = NULL;
    // The window, anchors and margins are filled in at the time of arranging. With zero margins
    // the control spans exactly from the top centre to the bottom right corner; returning FALSE
    // leaves an entry out of the layout.
    BOOL ArrangeLayoutCallback(LayoutInfo& li) override
    {
        if (li.nCallbackID != 7)
            return FALSE;
        li.hWnd = m_hCallbackCtrl;
        li.sizeTypeTL = ANCHOR_TOP_CENTER;
        li.sizeTypeBR = ANCHOR_BOTTOM_RIGHT;
        li.sizeMarginTL = CSize(0, 0);
        li.sizeMarginBR = CSize(0, 0);
        return TRUE;
    }
};

class TestResizableDlg : public CResizableDialog
{
public:
    TestResizableDlg() : CResizableDialog(kTemplateId) {}
    // Takes the two sizes only to match TestPage::Reanchor, so that CheckReanchor can call either
    // class. ReAddAnchor needs just the window and keeps the anchors it already has.
    void Reanchor(HWND hWnd, CSize, CSize) { ReAddAnchor(hWnd); }
};

// The members are built in the order of their declaration and destroyed in reverse, so the dialog
// goes before its template, and allow is in force for the dialog's whole life.
template <class Dlg>
struct DialogFixture
{
    DialogFixture()
    {
        EXPECT_TRUE(dlg.CreateIndirect(tmpl.Get(), NULL));
        // Taken before the client area is resized: this is the size the dialog had at
        // initialisation, which the minimum size test compares with.
        GetWindowRect(dlg.m_hWnd, &initialWindow);
        SetClientSize(dlg.m_hWnd, 300, 200);
    }
    ~DialogFixture()
    {
        // A test may already have destroyed the window itself, as the placement test does.
        if (::IsWindow(dlg.m_hWnd))
            dlg.DestroyWindow();
    }
    HWND Add(LPCSTR cls, DWORD style, RECT rc) { return AddChild(dlg.m_hWnd, cls, style, rc); }

    qxtest::AllowDialogs allow;
    EmptyDialogTemplate tmpl;
    Dlg dlg;
    RECT initialWindow;
};

// One control: where it starts in a 300x200 client area, its two anchors, and where it must be at
// 400x260. Anchors are percentages of the client size, and the distance of each corner from its
// anchor point stays constant.
struct AnchorCase
{
    const char* name;
    RECT start;
    CSize tl, br;
    RECT grown;  // client 300x200 -> 400x260
};

// For "quarter to three quarters" the anchor points move from 75 to 100 and from 225 to 300, so
// the left edge goes from 60 to 85 and the right edge from 200 to 275. ANCHOR_NONE as the second
// anchor ties both corners to the first, which keeps the size.
const AnchorCase kAnchorCases[] = {
    {"stretches with the window", {10, 10, 110, 40}, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT, {10, 10, 210, 100}},
    {"moves with the corner at constant size", {200, 150, 280, 180}, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE,
     {300, 210, 380, 240}},
    {"top centre", {100, 10, 140, 30}, ANCHOR_TOP_CENTER, ANCHOR_NONE, {150, 10, 190, 30}},
    {"middle right to bottom right", {250, 100, 290, 190}, ANCHOR_MIDDLE_RIGHT, ANCHOR_BOTTOM_RIGHT,
     {350, 130, 390, 250}},
    {"quarter to three quarters", {60, 10, 200, 30}, ANCHOR_TOP_QUARTER, ANCHOR_TOP_THREE_QUARTERS,
     {85, 10, 275, 30}},
    {"bottom quarters", {60, 170, 200, 190}, ANCHOR_BOTTOM_QUARTER, ANCHOR_BOTTOM_THREE_QUARTERS,
     {85, 230, 275, 250}},
    {"middle left and centre", {0, 90, 100, 110}, ANCHOR_MIDDLE_LEFT, ANCHOR_MIDDLE_CENTER, {0, 120, 150, 140}},
    {"bottom left and centre", {0, 170, 100, 190}, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_CENTER, {0, 230, 150, 250}},
    {"top left stays", {10, 150, 50, 170}, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT, {10, 150, 50, 170}},
};

// Places all the controls in one dialog, grows it and shrinks it again. The way back must end at
// the exact starting rectangles, so no rounding error may build up from one layout to the next.
template <class Dlg>
void CheckAnchorTable()
{
    DialogFixture<Dlg> f;
    std::vector<HWND> controls;
    for (const AnchorCase& c : kAnchorCases) {
        controls.push_back(f.Add("Button", BS_PUSHBUTTON, c.start));
        f.dlg.AddAnchor(controls.back(), c.tl, c.br);
    }
    SetClientSize(f.dlg.m_hWnd, 400, 260);
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(kAnchorCases[i].name);
        EXPECT_EQ(kAnchorCases[i].grown, ChildRect(controls[i]));
    }
    SetClientSize(f.dlg.m_hWnd, 300, 200);
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(kAnchorCases[i].name);
        EXPECT_EQ(kAnchorCases[i].start, ChildRect(controls[i]));
    }
}

// Percentages of the width are truncated: 301 * 50 / 100 is still 150.
template <class Dlg>
void CheckTruncation()
{
    DialogFixture<Dlg> f;
    HWND h = f.Add("Edit", 0, {150, 10, 200, 30});
    // At width 300 the anchor point is 150, equal to the left edge, so the margin is 0 and the
    // edge shows the computed anchor point directly.
    f.dlg.AddAnchor(h, ANCHOR_TOP_CENTER, ANCHOR_NONE);
    SetClientSize(f.dlg.m_hWnd, 301, 200);
    EXPECT_EQ(150, ChildRect(h).left);
    // 302 * 50 / 100 is 151, the first width at which the control moves.
    SetClientSize(f.dlg.m_hWnd, 302, 200);
    EXPECT_EQ(151, ChildRect(h).left);
}

// After the program moves a control itself (a splitter), re-anchoring takes
// its margins afresh.
template <class Dlg>
void CheckReanchor()
{
    DialogFixture<Dlg> f;
    // Without LBS_NOINTEGRALHEIGHT a list box rounds its height to whole items and would not keep
    // the rectangle it is given.
    HWND h = f.Add("ListBox", LBS_NOINTEGRALHEIGHT, {10, 10, 110, 100});
    f.dlg.AddAnchor(h, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    ::MoveWindow(h, 10, 10, 140, 90, TRUE);
    // The right edge is now at 150, a margin of -150 from the client width of 300, so at width 400
    // it lands on 250. The margin of -190 from the first anchoring would give 210.
    f.dlg.Reanchor(h, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    SetClientSize(f.dlg.m_hWnd, 400, 200);
    EXPECT_EQ(RECT({10, 10, 250, 100}), ChildRect(h));
}

}  // namespace

TEST(ResizableLayout, AnchorsFollowTheClientArea)
{
    CheckAnchorTable<TestPage>();
    CheckTruncation<TestPage>();
    CheckReanchor<TestPage>();
}

TEST(ResizableDialog, AnchorsFollowTheClientArea)
{
    CheckAnchorTable<TestResizableDlg>();
    CheckTruncation<TestResizableDlg>();
    CheckReanchor<TestResizableDlg>();
}

// The four controls stand for the possible outcomes of a resize: nothing changes, only the
// position changes, only the size changes, and a text static moves. Each log must show exactly the
// calls that the outcome needs.
TEST(ResizableLayout, MovesOnlyWhatChangesWithTheFlagsOfTheChange)
{
    DialogFixture<TestPage> f;
    HWND hFixed = f.Add("Edit", 0, {10, 10, 60, 30});
    HWND hMoved = f.Add("Edit", 0, {200, 150, 280, 180});
    HWND hStretched = f.Add("Edit", 0, {10, 50, 100, 70});
    HWND hText = f.Add("Static", SS_LEFT, {200, 10, 280, 30});
    f.dlg.AddAnchor(hFixed, ANCHOR_TOP_LEFT, ANCHOR_NONE);
    f.dlg.AddAnchor(hMoved, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE);
    f.dlg.AddAnchor(hStretched, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    f.dlg.AddAnchor(hText, ANCHOR_TOP_RIGHT, ANCHOR_NONE);
    WindowLog fixed(hFixed), moved(hMoved), stretched(hStretched), text(hText);
    qxtest::PumpMessages();
    // The client area grows by 50 and 40. The moved edit goes to 250, 190, the stretched one gets
    // its right edge at 150, and the text goes to 250, 10.
    SetClientSize(f.dlg.m_hWnd, 350, 240);

    EXPECT_TRUE(fixed.moves.empty()) << "an unchanged control is not touched";
    const UINT kAlways = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    ASSERT_EQ(1u, moved.moves.size());
    // The mask drops any other flags the system adds. SWP_NOCOPYBITS is in the mask but not in the
    // expected value, so an edit box must keep its pixels when it moves.
    EXPECT_EQ(kAlways | SWP_NOSIZE, moved.moves[0] & (kAlways | SWP_NOSIZE | SWP_NOMOVE | SWP_NOCOPYBITS));
    ASSERT_EQ(1u, stretched.moves.size());
    // The top left corner stays, so only the size may be applied.
    EXPECT_EQ(kAlways | SWP_NOMOVE, stretched.moves[0] & (kAlways | SWP_NOSIZE | SWP_NOMOVE | SWP_NOCOPYBITS));
    ASSERT_EQ(1u, text.moves.size());
    EXPECT_EQ(kAlways | SWP_NOSIZE | SWP_NOCOPYBITS,
              text.moves[0] & (kAlways | SWP_NOSIZE | SWP_NOMOVE | SWP_NOCOPYBITS))
        << "a text static is repainted whole after it moves";

    // Once removed, a control stays where it is.
    f.dlg.RemoveAnchor(hMoved);
    f.dlg.RemoveAnchor(hMoved);  // no entry: no effect
    EXPECT_EQ(3, f.dlg.GetAnchorCount());
    SetClientSize(f.dlg.m_hWnd, 300, 200);
    // Still the place from the 350x240 layout, while the text static below returns to its start.
    EXPECT_EQ(RECT({250, 190, 330, 220}), ChildRect(hMoved));
    EXPECT_EQ(RECT({200, 10, 280, 30}), ChildRect(hText));
}

TEST(ResizableLayout, CallbackEntriesArePlacedByTheOwner)
{
    DialogFixture<TestPage> f;
    f.dlg.m_hCallbackCtrl = f.Add("Edit", 0, {0, 0, 10, 10});
    HWND hAnchored = f.Add("Edit", 0, {10, 10, 50, 30});
    // Added as 8, then 7, to show that callback entries keep the order in which they were added,
    // and that a skipped entry does not stop the one after it.
    f.dlg.AddAnchorCallback(8);
    f.dlg.AddAnchorCallback(7);
    // Added last, yet expected at index 0 below.
    f.dlg.AddAnchor(hAnchored, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE);
    // Plain anchors are kept before the callback entries.
    ASSERT_EQ(3, f.dlg.GetAnchorCount());
    EXPECT_EQ(hAnchored, f.dlg.GetAnchor(0).hWnd);
    EXPECT_EQ(8u, f.dlg.GetAnchor(1).nCallbackID);

    // The width grows and the height shrinks by 100. The control anchored to the bottom ends above
    // the client area with a top of -90, as positions are not limited to the visible part.
    SetClientSize(f.dlg.m_hWnd, 400, 100);
    EXPECT_EQ(RECT({200, 0, 400, 100}), ChildRect(f.dlg.m_hCallbackCtrl));
    EXPECT_EQ(RECT({10, 10 - 100, 50, 30 - 100}), ChildRect(hAnchored));
}

TEST(ResizableLayout, ClippingAndRefreshByControlKind)
{
    struct Case
    {
        const char* cls;
        DWORD style;
        BOOL likesClipping, needsRefresh;
    };
    // Text statics are left out of clipping but refreshed, SS_SIMPLE being the exception with
    // neither. Adding SS_CENTERIMAGE turns clipping off for icons and enhanced metafiles and
    // leaves their refresh as it was. CCS_NORESIZE keeps the toolbar from fitting itself to the
    // parent.
    const Case kCases[] = {
        {TOOLBARCLASSNAMEA, CCS_NORESIZE | 0x8000, FALSE, FALSE},  // transparent toolbar
        {TOOLBARCLASSNAMEA, CCS_NORESIZE, TRUE, FALSE},
        {"Button", BS_GROUPBOX, FALSE, FALSE},
        {"Button", BS_PUSHBUTTON, TRUE, FALSE},
        {"Edit", 0, TRUE, FALSE},
        {"ListBox", 0, TRUE, FALSE},
        {"Static", SS_LEFT, FALSE, TRUE},
        {"Static", SS_CENTER, FALSE, TRUE},
        {"Static", SS_RIGHT, FALSE, TRUE},
        {"Static", SS_SIMPLE, FALSE, FALSE},
        {"Static", SS_ICON, TRUE, FALSE},
        {"Static", SS_ICON | SS_CENTERIMAGE, FALSE, FALSE},
        {"Static", SS_ENHMETAFILE, TRUE, TRUE},
        {"Static", SS_ENHMETAFILE | SS_CENTERIMAGE, FALSE, TRUE},
        {"Static", SS_BITMAP, TRUE, TRUE},
        {"Static", SS_BLACKRECT, TRUE, FALSE},
        {"Static", SS_GRAYRECT, TRUE, FALSE},
        {"Static", SS_WHITERECT, TRUE, FALSE},
        {"Static", SS_ETCHEDHORZ, TRUE, FALSE},
        {"Static", SS_ETCHEDVERT, TRUE, FALSE},
        {"Static", SS_ETCHEDFRAME, FALSE, FALSE},
        {"Static", SS_BLACKFRAME | SS_CENTERIMAGE, FALSE, TRUE},
        {"Static", SS_OWNERDRAW, FALSE, FALSE},
    };
    DialogFixture<TestPage> f;
    for (const Case& c : kCases) {
        // Names the class and style in a failure message, since many rows share the class
        // "Static".
        SCOPED_TRACE(std::string(c.cls) + " style " + std::to_string(c.style));
        HWND h = f.Add(c.cls, c.style, {10, 10, 100, 40});
        ASSERT_TRUE(h != NULL);
        EXPECT_EQ(c.likesClipping, f.dlg.LikesClipping(h));
        EXPECT_EQ(c.needsRefresh, f.dlg.NeedsRefresh(h));
        ::DestroyWindow(h);
    }

    // A group box would be painted over the controls inside it.
    HWND hGroup = f.Add("Button", BS_GROUPBOX, {10, 10, 100, 100});
    // Confirms the starting state, so that the style found after AddAnchor can only come from that
    // call.
    EXPECT_FALSE(GetWindowLongA(hGroup, GWL_STYLE) & WS_CLIPSIBLINGS);
    f.dlg.AddAnchor(hGroup, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    EXPECT_TRUE(GetWindowLongA(hGroup, GWL_STYLE) & WS_CLIPSIBLINGS);
}

TEST(ResizableLayout, ClipChildrenCutsOutOnlyTheControlsThatPaintThemselves)
{
    // The controls do not overlap, so each sample point below belongs to one control at most.
    DialogFixture<TestPage> f;
    HWND hEdit = f.Add("Edit", 0, {10, 10, 60, 40});
    HWND hText = f.Add("Static", SS_LEFT, {90, 10, 140, 40});
    HWND hGroup = f.Add("Button", BS_GROUPBOX, {10, 100, 60, 140});
    // Anchored but hidden: its area has to be painted like plain background.
    HWND hHidden = f.Add("Edit", 0, {90, 100, 140, 140});
    f.Add("Edit", 0, {200, 10, 250, 40});  // not anchored
    ::ShowWindow(hHidden, SW_HIDE);
    for (HWND h : {hEdit, hText, hGroup, hHidden})
        f.dlg.AddAnchor(h, ANCHOR_TOP_LEFT, ANCHOR_NONE);

    const COLORREF kRed = RGB(255, 0, 0);
    const COLORREF kWhite = RGB(255, 255, 255);
    {
        Canvas canvas(300, 200);
        // Sets the clip region of the DC, so it has to run before the fill. What stays white
        // afterwards is what was cut out.
        f.dlg.ClipChildren(CDC::FromHandle(canvas.dc()));
        canvas.Fill(kRed);
        // The edit box covers x 10 to 60 and y 10 to 40, hence 50 * 30 pixels.
        EXPECT_EQ(50 * 30, canvas.Count(kWhite)) << "only the edit box is left unpainted";
        EXPECT_EQ(kWhite, canvas.Pixel(30, 20));
        EXPECT_EQ(kRed, canvas.Pixel(220, 20)) << "a control without an anchor is not cut out";
    }
    {
        // An existing clip region: the edit is cut from it, the text static added to it.
        Canvas canvas(300, 200);
        ::IntersectClipRect(canvas.dc(), 0, 0, 40, 200);
        // The clip region first ends at x = 40. Red at x = 100 or x = 50 therefore proves that the
        // text static and the group box were added to it, and the sample at 150, 60 shows that
        // nothing else was.
        f.dlg.ClipChildren(CDC::FromHandle(canvas.dc()));
        canvas.Fill(kRed);
        EXPECT_EQ(kWhite, canvas.Pixel(30, 20));
        EXPECT_EQ(kRed, canvas.Pixel(20, 60));
        EXPECT_EQ(kRed, canvas.Pixel(100, 20)) << "the text static is painted by the parent";
        EXPECT_EQ(kRed, canvas.Pixel(50, 120)) << "so is the group box";
        EXPECT_EQ(kWhite, canvas.Pixel(100, 120)) << "a hidden control changes nothing";
        EXPECT_EQ(kWhite, canvas.Pixel(150, 60));
    }
}

TEST(ResizableDialog, FlaggedStaticsAreRepaintedEvenWhenTheyStay)
{
    // All three controls are anchored to the top left, so the resize moves none of them. Any
    // repainting must come from the refresh flag that AddAnchor stored with the entry.
    DialogFixture<TestResizableDlg> f;
    HWND hText = f.Add("Static", SS_LEFT, {10, 10, 100, 30});
    HWND hIcon = f.Add("Static", SS_ICON, {10, 40, 100, 60});
    HWND hButton = f.Add("Button", BS_PUSHBUTTON, {10, 70, 100, 90});
    for (HWND h : {hText, hIcon, hButton})
        f.dlg.AddAnchor(h, ANCHOR_TOP_LEFT, ANCHOR_NONE);
    EXPECT_TRUE(f.dlg.GetAnchor(0).bNeedsRefresh);
    EXPECT_FALSE(f.dlg.GetAnchor(1).bNeedsRefresh);
    EXPECT_FALSE(f.dlg.GetAnchor(2).bNeedsRefresh);
    WindowLog text(hText), icon(hIcon), button(hButton);
    qxtest::PumpMessages();
    // The first paints of the new controls arrive while the messages are pumped. Clearing the logs
    // afterwards leaves only what the resize causes.
    text.Clear();
    icon.Clear();
    button.Clear();

    SetClientSize(f.dlg.m_hWnd, 350, 240);
    EXPECT_TRUE(text.moves.empty());
    EXPECT_GE(text.paints, 1) << "painted at once, before any message loop runs";
    EXPECT_EQ(0, icon.paints);
    EXPECT_EQ(0, button.paints);
    EXPECT_TRUE(button.moves.empty());
}

TEST(ResizableDialog, GripMinimumSizeAndOtherWindowsMaximised)
{
    DialogFixture<TestResizableDlg> f;
    HWND h = f.dlg.m_hWnd;
    CRect client;
    ::GetClientRect(h, &client);
    // The grip is as large as the corner between two scroll bars and sits at the bottom right of
    // the client area.
    const int gx = ::GetSystemMetrics(SM_CXVSCROLL), gy = ::GetSystemMetrics(SM_CYHSCROLL);
    EXPECT_EQ(CRect(300 - gx, 200 - gy, 300, 200), f.dlg.GetGripRect());

    // WM_NCHITTEST takes screen coordinates, so the client point is converted first.
    auto hitTest = [h](int x, int y) {
        POINT pt = {x, y};
        ::ClientToScreen(h, &pt);
        return ::SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    };
    // Probes the last client pixel, the grip's top left pixel and the pixel just left of the grip.
    // The grip rectangle includes its left and top edges.
    EXPECT_EQ(HTBOTTOMRIGHT, hitTest(299, 199));
    EXPECT_EQ(HTBOTTOMRIGHT, hitTest(300 - gx, 200 - gy));
    EXPECT_EQ(HTCLIENT, hitTest(299 - gx, 199));
    f.dlg.ShowSizeGrip(FALSE);
    EXPECT_EQ(HTCLIENT, hitTest(299, 199));
    f.dlg.ShowSizeGrip(TRUE);

    // The window never becomes smaller than it was at initialisation.
    CRect initial(f.initialWindow);
    MINMAXINFO mmi = {};
    ::SendMessageA(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    EXPECT_EQ(initial.Width(), mmi.ptMinTrackSize.x);
    EXPECT_EQ(initial.Height(), mmi.ptMinTrackSize.y);
    ::SetWindowPos(h, NULL, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // 20x20 was asked for, but the window must stop at its initial size.
    CRect now;
    ::GetWindowRect(h, &now);
    EXPECT_EQ(initial.Size(), now.Size());
    // Brings back the client area on which the rectangle and margins of the next control are
    // based.
    SetClientSize(h, 300, 200);

    // Another window maximised or restored: nothing is arranged.
    HWND hEdit = f.Add("Edit", 0, {200, 150, 280, 180});
    f.dlg.AddAnchor(hEdit, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE);
    ::MoveWindow(hEdit, 0, 0, 80, 30, TRUE);
    // Windows sends these two types when some other window is maximised or restored. The edit box
    // was moved away from its anchored place, so any arranging would show.
    for (WPARAM type : {SIZE_MAXSHOW, SIZE_MAXHIDE})
        ::SendMessageA(h, WM_SIZE, type, MAKELPARAM(300, 200));
    EXPECT_EQ(RECT({0, 0, 80, 30}), ChildRect(hEdit));
    ::SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    // A normal WM_SIZE of the same size does arrange, and puts the control back by the margins
    // taken before it was moved.
    EXPECT_EQ(RECT({200, 150, 280, 180}), ChildRect(hEdit));
}

TEST(ResizableDialog, TheGripIsDrawnUnlessMaximised)
{
    DialogFixture<TestResizableDlg> f;
    HWND h = f.dlg.m_hWnd;
    // The grip's shadow lines, read back from the window.
    auto shadowPixels = [&]() {
        ::RedrawWindow(h, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // Read on each call, because the grip moves with the client area when the window is
        // maximised.
        CRect grip = f.dlg.GetGripRect();
        HDC hdc = ::GetDC(h);
        int n = 0;
        for (int y = grip.top; y < grip.bottom; ++y)
            for (int x = grip.left; x < grip.right; ++x)
                n += ::GetPixel(hdc, x, y) == ::GetSysColor(COLOR_3DSHADOW);
        ::ReleaseDC(h, hdc);
        // The redraw above paints at once through RDW_UPDATENOW, so the pixels counted are current
        // without a message loop.
        return n;
    };
    EXPECT_GT(shadowPixels(), 0);
    ::ShowWindow(h, SW_MAXIMIZE);
    ASSERT_TRUE(::IsZoomed(h));
    EXPECT_EQ(0, shadowPixels());
    CRect client;
    ::GetClientRect(h, &client);
    POINT pt = {client.right - 1, client.bottom - 1};
    ::ClientToScreen(h, &pt);
    // Only the drawing stops when the window is maximised; the hit test still reports the corner.
    EXPECT_EQ(HTBOTTOMRIGHT, ::SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
}

TEST(ResizableDialog, PlacementIsWrittenToTheProfileOnClose)
{
    const std::string key = "HKCU\\Software\\QuillmoorTest\\QxUiPlacement";
    const std::string removeKey = "delete " + key + " /f";
    // Removes values of an earlier run, so that the text found at the end was written by this one.
    qxtest::RunReg(removeKey);
    {
        // The application name and the registry key set next form the path in key; the section
        // "Layout" becomes a subkey and the entry "Catalog" a value in it. The object is declared
        // before the fixture so that it outlives the dialog.
        CWinApp app("QxUiPlacement");
        app.SetRegistryKey("QuillmoorTest");
        DialogFixture<TestResizableDlg> f;
        f.dlg.EnableSaveRestore("Layout", "Catalog");
        ::SetWindowPos(f.dlg.m_hWnd, NULL, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The placement has to be taken while the window exists, since DestroyWindow below is what
        // writes it to the profile.
        WINDOWPLACEMENT wp = {sizeof(wp)};
        ::GetWindowPlacement(f.dlg.m_hWnd, &wp);
        f.dlg.DestroyWindow();
        EXPECT_EQ(0, f.dlg.GetAnchorCount());

        char want[128];
        // The stored text is the normal rectangle, the show command and the flags, as six decimal
        // numbers with commas.
        wsprintfA(want, "%d,%d,%d,%d,%d,%d", (int)wp.rcNormalPosition.left, (int)wp.rcNormalPosition.top,
                  (int)wp.rcNormalPosition.right, (int)wp.rcNormalPosition.bottom, (int)wp.showCmd, (int)wp.flags);
        EXPECT_EQ(30, wp.rcNormalPosition.left);
        std::map<std::string, qxtest::RegValue> values = qxtest::RegQuery(key + "\\Layout");
        EXPECT_EQ("REG_SZ", values["Catalog"].type);
        EXPECT_EQ(want, values["Catalog"].data);
    }
    qxtest::RunReg(removeKey);
}
