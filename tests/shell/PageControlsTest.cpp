// The small controls of the pages: splitter bar, title label, item list box
// and the plain host window, with what they paint read back from the screen.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CControlWnd.h"
#include "CItemListBox.h"
#include "CSplitterBar.h"
#include "CStaticTitle.h"
#include "TestSupport.h"

namespace {

// A visible top-level window at the screen's corner that keeps the distances
// its splitter bars report.
class ControlParent : public CWnd
{
public:
    // Topmost and without a border at (0, 0): other ordinary windows do not cover the pixels read
    // back, and client coordinates equal screen coordinates, which the splitter's paint test
    // relies on.
    ControlParent(int cx = 400, int cy = 300)
    {
        CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, NULL, (HBRUSH)::GetStockObject(WHITE_BRUSH)), "controls",
                 WS_POPUP | WS_VISIBLE, CRect(0, 0, cx, cy), NULL, 0);
        qxtest::PumpMessages();
    }
    // Destroys the window while the object is still a ControlParent, so its OnWndMsg is in force
    // for the last messages.
    ~ControlParent() override { DestroyWindow(); }
    std::vector<int> moved;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        // Only notes the distance; the notification still goes on to the base class.
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == SPN_MOVED)
            moved.push_back(reinterpret_cast<SPLITTER_NOTIFY*>(lParam)->delta);
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

// Forces any pending paint first, so the colour is that of the window's present state. The
// coordinates are client coordinates of the window.
COLORREF Pixel(HWND hWnd, int x, int y)
{
    ::UpdateWindow(hWnd);
    HDC hDC = ::GetDC(hWnd);
    COLORREF clr = ::GetPixel(hDC, x, y);
    ::ReleaseDC(hWnd, hDC);
    return clr;
}

// The window must have a parent, as its position is converted from the screen to that parent's
// client area.
CRect InParent(CWnd& wnd)
{
    CRect rc;
    wnd.GetWindowRect(&rc);
    wnd.GetParent()->ScreenToClient(&rc);
    return rc;
}

// A drag on the bar: press at its middle, move by (dx, dy) in the bar's own
// coordinates when asked, release.
void Drag(CSplitterBar& bar, int dx, int dy, bool move = true)
{
    // The messages go straight to the bar, so the real mouse pointer plays no part. Positions left
    // of the bar are negative: a middle of 2 and a dx of -90 give -88, which travels as a 16-bit
    // value in lParam.
    CRect rc;
    bar.GetClientRect(&rc);
    CPoint mid = rc.CenterPoint();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(mid.x, mid.y));
    if (move)
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(mid.x + dx, mid.y + dy));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(mid.x + dx, mid.y + dy));
}

}  // namespace

TEST(SplitterBar, DragsAsATable)
{
    struct Case
    {
        const char* name;
        RECT rect;
        // An empty function means that no range is set at all, which is the first case.
        std::function<void(CSplitterBar&)> range;
        int dx, dy;
        bool move;
        int reported;
        int left, top;  // where the bar ends, parent coordinates
    };
    // SetRangeAround takes the distances allowed before and after the present position. For a bar
    // at 100, (30, 20) allows 70 to 120, so a drag by 90 ends at 120 and reports 20, and one by
    // -90 ends at 70 and reports -30. The distance across the bar's direction is ignored, like the
    // 7 in the third case.
    const Case kCases[] = {
        {"without a range the bar cannot move", {100, 20, 130, 220}, nullptr, 50, 0, true, 0, 100, 20},
        {"a release without movement", {100, 20, 130, 220}, [](CSplitterBar& b) { b.SetRange(50, 200); }, 0, 0,
         false, 0, 100, 20},
        {"a move inside the range", {100, 20, 130, 220}, [](CSplitterBar& b) { b.SetRangeAround(60, 60); }, 40, 7,
         true, 40, 140, 20},
        {"beyond the range the line is pinned", {100, 20, 130, 220},
         [](CSplitterBar& b) { b.SetRangeAround(30, 20); }, 90, 0, true, 20, 120, 20},
        {"to the left", {100, 20, 130, 220}, [](CSplitterBar& b) { b.SetRangeAround(30, 20); }, -90, 0, true, -30,
         70, 20},
        {"a square rectangle makes a horizontal bar", {50, 100, 150, 200},
         [](CSplitterBar& b) { b.SetRangeAround(40, 40); }, 15, 25, true, 25, 50, 125},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        ControlParent parent;
        CSplitterBar bar;
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, k.rect, &parent, 3001));
        CRect rc = InParent(bar);
        // The longer side decides the direction and a tie counts as horizontal: 100 by 100 gives a
        // horizontal bar.
        bool horizontal = k.rect.right - k.rect.left >= k.rect.bottom - k.rect.top;
        EXPECT_EQ(horizontal ? CSplitterBar::kHorizontal : CSplitterBar::kVertical, bar.m_nOrientation);
        // The rectangle gives only position and length; the thickness is 5 either way, so a width
        // of 30 shrinks to 5.
        EXPECT_EQ(horizontal ? k.rect.right - k.rect.left : 5, rc.Width());
        EXPECT_EQ(horizontal ? 5 : k.rect.bottom - k.rect.top, rc.Height());
        if (k.range)
            k.range(bar);
        Drag(bar, k.dx, k.dy, k.move);
        // Each drag reports exactly once, on release, and does so with 0 even when the bar did not
        // move.
        EXPECT_EQ(std::vector<int>{k.reported}, parent.moved);
        EXPECT_EQ(CPoint(k.left, k.top), InParent(bar).TopLeft());
        EXPECT_FALSE(bar.m_bDragging);
        // Mouse capture must be given up on release, or later mouse input would still go to the
        // bar.
        EXPECT_NE(bar.m_hWnd, ::GetCapture());
    }
}

TEST(SplitterBar, PaintsItsFaceAndADoubleLineWhileDragged)
{
    ControlParent parent;
    CSplitterBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(100, 20, 110, 220), &parent, 3001));
    bar.SetRangeAround(50, 50);
    // The bar is 5 pixels wide although 10 were asked for: column 0 is the light edge and column 4
    // the dark one, with the face between.
    EXPECT_EQ(::GetSysColor(COLOR_BTNHIGHLIGHT), Pixel(bar.m_hWnd, 0, 50));
    EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), Pixel(bar.m_hWnd, 4, 50));
    EXPECT_EQ(RGB(0xC8, 0xC8, 0xC8), Pixel(bar.m_hWnd, 1, 50));
    EXPECT_EQ((COLORREF)0xDCDCC8, Pixel(bar.m_hWnd, 2, 50));

    // The line stands one pixel either side of the centre, drawn over the
    // white parent in the inverse of the pen's colour; drawing it again erases it.
    const int x = 100 + 2 - 1 - 20;  // the line after a move 20 to the left
    // x is 81. The bar's centre column 2 lies at 102 in the parent and at 82 after the move, so
    // the two lines are expected at 81 and 83 with the white gap at 82.
    EXPECT_EQ(RGB(255, 255, 255), Pixel(parent.m_hWnd, x, 100));
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 100));
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2 - 20, 100));
    // The lines fall outside the bar's own window, so they are read from the screen. The parent
    // stands at (0, 0), so x needs no conversion.
    HDC hScreen = ::GetDC(NULL);
    EXPECT_EQ(RGB(0xC8, 0xC8, 0xC8), ::GetPixel(hScreen, x, 100));
    EXPECT_EQ(RGB(0xC8, 0xC8, 0xC8), ::GetPixel(hScreen, x + 2, 100));
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(hScreen, x + 1, 100));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2 - 20, 100));
    // Lets the parent repaint the strip the bar has left. Column 103 was under the bar, which
    // covered 100 to 104, and must be white again.
    qxtest::PumpMessages();
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(hScreen, 100 + 2 + 1, 100)) << "the old place is clean";
    ::ReleaseDC(NULL, hScreen);
    EXPECT_EQ(std::vector<int>{-20}, parent.moved);
}

TEST(SplitterBar, ChangeWidthMovesOneEdgeOfANeighbour)
{
    ControlParent parent;
    CStatic left, right;
    left.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 100), &parent, 1);
    right.Create("", WS_CHILD | WS_VISIBLE, CRect(110, 10, 200, 100), &parent, 2);
    // The number is added to the width, and the side says which edge gives way. Side 1 moves the
    // right edge from 100 to 115. Side 2 moves the left edge: -15 narrows the window from 90 to
    // 75, so it goes from 110 to 125 and the right edge stays at 200.
    CSplitterBar::ChangeWidth(&left, 15, 1);
    CSplitterBar::ChangeWidth(&right, -15, 2);
    EXPECT_EQ(CRect(10, 10, 115, 100), InParent(left));
    EXPECT_EQ(CRect(125, 10, 200, 100), InParent(right));
    CSplitterBar::ChangeWidth(&right, 30, 3);
    EXPECT_EQ(CRect(125, 10, 200, 100), InParent(right)) << "other sides change nothing";
}

namespace {

// A title in three colours that differ from each other, so a pixel's colour alone tells face, line
// and text apart. The parent is declared first and therefore outlives the title.
struct TitleFixture
{
    TitleFixture(DWORD style, const char* text, CRect rc = CRect(10, 10, 210, 30))
    {
        title.Create(text, WS_CHILD | WS_VISIBLE | style, rc, &parent, 3002);
        title.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
        title.m_clrFace = kFace;
        title.m_clrHighlight = kLine;
        title.m_clrText = kText;
        title.Invalidate();
    }
    // Columns of the middle line that show the line colour.
    std::vector<int> LineColumns()
    {
        // Looks at one row only, at half the height: y = 10 for the default title, which is 20
        // high.
        CRect rc;
        title.GetClientRect(&rc);
        std::vector<int> xs;
        for (int x = 0; x < rc.right; ++x)
            if (Pixel(title.m_hWnd, x, rc.Height() / 2) == kLine)
                xs.push_back(x);
        return xs;
    }
    // The rightmost column with a pixel of the colour, -1 without one.
    int RightmostOf(COLORREF clr)
    {
        CRect rc;
        title.GetClientRect(&rc);
        ::UpdateWindow(title.m_hWnd);
        HDC hDC = ::GetDC(title.m_hWnd);
        // Columns are visited from left to right and each match overwrites the last, so the final
        // value is the rightmost. Only exact matches count, so blended edge pixels of the letters
        // are passed over.
        int found = -1;
        for (int x = 0; x < rc.right; ++x)
            for (int y = 0; y < rc.bottom; ++y)
                if (::GetPixel(hDC, x, y) == clr)
                    found = x;
        ::ReleaseDC(title.m_hWnd, hDC);
        return found;
    }

    static constexpr COLORREF kFace = RGB(240, 240, 200);
    static constexpr COLORREF kLine = RGB(0, 120, 0);
    static constexpr COLORREF kText = RGB(200, 0, 0);
    ControlParent parent;
    CStaticTitle title;
};

}  // namespace

TEST(StaticTitle, ALineInterruptedByTheText)
{
    {
        SCOPED_TRACE("empty text: only the line");
        TitleFixture f(SS_LEFT, "");
        // The title runs from x = 10 to 210, so an unbroken line has 200 columns, 0 to 199.
        EXPECT_EQ(200u, f.LineColumns().size());
        EXPECT_EQ(-1, f.RightmostOf(TitleFixture::kText));
    }
    {
        SCOPED_TRACE("left-aligned: the line starts after the text");
        TitleFixture f(SS_LEFT, "Heading");
        std::vector<int> xs = f.LineColumns();
        ASSERT_FALSE(xs.empty());
        // The bounds on the text's width are loose because it depends on the font. The firm rule
        // is the last check of this block: all text pixels lie before the line's first column.
        EXPECT_GT(xs.front(), 30);
        EXPECT_EQ(199, xs.back());
        EXPECT_LT(f.RightmostOf(TitleFixture::kText), xs.front());
    }
    {
        SCOPED_TRACE("right-aligned: the text ends at the right edge");
        TitleFixture f(SS_RIGHT, "Heading");
        std::vector<int> xs = f.LineColumns();
        ASSERT_FALSE(xs.empty());
        EXPECT_EQ(0, xs.front());
        EXPECT_LT(xs.back(), 160);
        int textEnd = f.RightmostOf(TitleFixture::kText);
        EXPECT_GT(textEnd, 185);
        EXPECT_LE(textEnd, 199);
    }
    {
        SCOPED_TRACE("taller than wide: text, no line");
        // 30 wide and 50 high, which leaves out the line but not the text.
        TitleFixture f(SS_LEFT, "H", CRect(10, 10, 40, 60));
        EXPECT_TRUE(f.LineColumns().empty());
        EXPECT_NE(-1, f.RightmostOf(TitleFixture::kText));
    }
}

TEST(StaticTitle, DisabledIsEmbossedAndComesBackWhole)
{
    TitleFixture f(SS_LEFT, "Heading");
    // A disabled title is drawn in the system's shadow and highlight colours in place of its own
    // text colour.
    f.title.EnableWindow(FALSE);
    EXPECT_EQ(-1, f.RightmostOf(TitleFixture::kText));
    EXPECT_NE(-1, f.RightmostOf(::GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_NE(-1, f.RightmostOf(::GetSysColor(COLOR_BTNHIGHLIGHT)));
    f.title.EnableWindow(TRUE);
    EXPECT_NE(-1, f.RightmostOf(TitleFixture::kText));
    // No shadow pixel may stay behind once the title is enabled, so the face has to be repainted
    // beneath the new text.
    EXPECT_EQ(-1, f.RightmostOf(::GetSysColor(COLOR_BTNSHADOW)));
}

namespace {

const COLORREF kListBk = RGB(255, 255, 255);
const COLORREF kSelBk = RGB(0, 0, 160);
const COLORREF kSelFrame = RGB(200, 0, 0);

struct ListFixture
{
    ListFixture()
    {
        // A bare Windows list box made without LBS_NOTIFY, so that the style test can see what
        // subclassing adds.
        HWND hList = ::CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                                       10, 10, 300, 200, parent.m_hWnd, (HMENU)3003, NULL, NULL);
        EXPECT_TRUE(list.SubclassListBox(hList));
        list.SetItemHeight(0, 40);
        // The colours are set after subclassing, which fills them from the system colours and
        // would overwrite earlier values.
        list.m_clrBk = kListBk;
        list.m_clrSelBk = kSelBk;
        list.m_clrSelFrame = kSelFrame;
    }
    // Appends a row, as index -1 stands for the end. Only fields named in the mask count: dwParam
    // is always filled in but offered only with ILBIF_PARAM, and a sub text, even an empty one,
    // adds its own bit.
    int Add(const char* text, UINT style, UINT mask = ILBIF_TEXT | ILBIF_STYLE, const char* sub = nullptr)
    {
        ITEMLISTBOX_ITEM item = {};
        item.nIndex = -1;
        item.nMask = mask | (sub != nullptr ? ILBIF_SUBTEXT : 0);
        item.nStyle = style;
        item.pszText = const_cast<char*>(text);
        item.pszSubText = const_cast<char*>(sub);
        item.dwParam = 0x1234;
        return list.InsertItem(&item);
    }
    ControlParent parent;
    CItemListBox list;
};

}  // namespace

TEST(ItemListBox, StylesAndColoursAfterSubclassing)
{
    ListFixture f;
    DWORD style = f.list.GetStyle();
    EXPECT_FALSE(style & (LBS_SORT | LBS_MULTIPLESEL));
    EXPECT_TRUE(style & LBS_NOTIFY);
    ListFixture g;
    // The fixture has already put its own colours over the defaults. Its wrapper is detached so
    // that a second one can take over the same window, and its fields are read untouched.
    g.list.Detach();
    CItemListBox fresh;
    ASSERT_TRUE(fresh.SubclassListBox(::GetDlgItem(g.parent.m_hWnd, 3003)));
    EXPECT_EQ(::GetSysColor(COLOR_HIGHLIGHT), fresh.m_clrSelBk);
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), fresh.m_clrText);
    EXPECT_EQ(8, fresh.m_cxCorner);
}

TEST(ItemListBox, TheSelectionIsAFilledRowOrARoundedFrame)
{
    ListFixture f;
    f.Add("Plain job", 0);
    f.Add("Rounded job", ILBS_SELROUND);
    f.list.SetCurSel(0);
    CRect row;
    f.list.GetItemRect(0, &row);
    // A row without ILBS_SELROUND is filled up to its corners, so pixels next to two opposite
    // corners must show the selection colour.
    EXPECT_EQ(kSelBk, Pixel(f.list.m_hWnd, row.left + 1, row.top + 1)) << "a filled rectangle to its corner";
    EXPECT_EQ(kSelBk, Pixel(f.list.m_hWnd, row.right - 1, row.bottom - 1));

    f.list.SetCurSel(1);
    f.list.GetItemRect(1, &row);
    // The corner pixel lies outside the rounding, while 20 pixels further right is past it and on
    // the straight part of the frame.
    EXPECT_EQ(kListBk, Pixel(f.list.m_hWnd, row.left, row.top)) << "the rounded corner shows the list";
    EXPECT_EQ(kSelFrame, Pixel(f.list.m_hWnd, row.left + 20, row.top)) << "the frame's top edge";
    EXPECT_EQ(kSelBk, Pixel(f.list.m_hWnd, row.right - 20, row.top + 20)) << "inside the frame, clear of the text";
    f.list.GetItemRect(0, &row);
    // Rows are 40 high, so 35 down is near the bottom edge of the row and well below its line of
    // text.
    EXPECT_EQ(kListBk, Pixel(f.list.m_hWnd, row.left + 150, row.top + 35)) << "the row left is plain again";
    qxtest::SaveWindowShot(f.parent.m_hWnd, "item_list_box");
}

TEST(ItemListBox, GetItemCopiesWithinTheCallersBuffers)
{
    ListFixture f;
    f.Add("A job with a long name", 0, ILBIF_TEXT | ILBIF_PARAM, "created today");
    // Sent as a plain message, the string bypasses InsertItem, so the row has text but no record
    // of its own. The index -1 appends it.
    f.list.SendMessage(LB_INSERTSTRING, (WPARAM)-1, (LPARAM) "no record");  // a row without a record

    char text[8], sub[64];
    // A known filling makes any write to the buffer visible, here and again before the failing
    // call below.
    memset(text, 'x', sizeof(text));
    ITEMLISTBOX_ITEM item = {};
    item.nIndex = 0;
    item.nMask = ILBIF_TEXT | ILBIF_SUBTEXT | ILBIF_PARAM | ILBIF_IMAGE;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    item.pszSubText = sub;
    item.cchSubTextMax = sizeof(sub);
    item.nImage = 77;
    ASSERT_TRUE(f.list.GetItem(&item));
    // Eight bytes hold seven characters and the NUL.
    EXPECT_STREQ("A job w", text) << "cut to the buffer, the NUL included";
    EXPECT_STREQ("created today", sub);
    EXPECT_EQ(0x1234u, item.dwParam);
    // The mask asks for an image, but the row was added without one, so the caller's 77 must
    // survive.
    EXPECT_EQ(77, item.nImage) << "a field the row does not have is left alone";

    memset(text, 'x', sizeof(text));
    item.nIndex = 1;
    // A row without a record makes GetItem fail before it writes anything, and so does index 5 in
    // a list of two rows.
    EXPECT_FALSE(f.list.GetItem(&item));
    EXPECT_EQ('x', text[0]) << "untouched";
    item.nIndex = 5;
    EXPECT_FALSE(f.list.GetItem(&item));
}

TEST(ItemListBox, AnEmptySubTextDrawsNothing)
{
    ListFixture f;
    // The two rows differ only in the sub text: the first has an empty one, the second none at
    // all.
    f.Add("Job", 0, ILBIF_TEXT, "");
    f.Add("Job", 0, ILBIF_TEXT);
    // A selected row would differ by its colours alone, so neither is selected.
    f.list.SetCurSel(-1);
    CRect a, b;
    f.list.GetItemRect(0, &a);
    f.list.GetItemRect(1, &b);
    ::UpdateWindow(f.list.m_hWnd);
    HDC hDC = ::GetDC(f.list.m_hWnd);
    int differ = 0;
    // Both rows have the same fixed size, so the first one's measures serve for a pixel by pixel
    // comparison.
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            differ += ::GetPixel(hDC, a.left + x, a.top + y) != ::GetPixel(hDC, b.left + x, b.top + y);
    ::ReleaseDC(f.list.m_hWnd, hDC);
    EXPECT_EQ(0, differ);
}

TEST(ItemListBox, RowsAreFreedOnceWithTheWindowAndNothingIsLeftAfterTwentyRounds)
{
    qxtest::GuiCounts second = {};
    for (int round = 1; round <= 20; ++round) {
        {
            ListFixture f;
            for (int i = 0; i < 5; ++i)
                f.Add("row", i % 2 ? ILBS_SELROUND : 0, ILBIF_TEXT | ILBIF_STYLE, "second line");
            f.list.SetCurSel(1);
            ::UpdateWindow(f.list.m_hWnd);
            // One of the five rows goes this way and the other four with the window, so both ways
            // of freeing are used in each round.
            f.list.DeleteString(0);  // freed through the delete notification
        }
        qxtest::PumpMessages();
        CWinThread idle;  // the temporary wrappers go at idle time
        idle.OnIdle(0);
        // The first round may create objects that stay for the whole process, so counting starts
        // after the second. Eighteen more rounds must then leave the count unchanged; one object
        // lost per round would show as 18.
        if (round == 2)
            second = qxtest::CountGuiObjects();
    }
    EXPECT_EQ(second, qxtest::CountGuiObjects());
}

TEST(ControlWnd, APlainBlackChildThatHostsControls)
{
    ControlParent parent;
    CControlWnd host;
    ASSERT_TRUE(host.Create(&parent, CRect(20, 20, 220, 170), 3004));
    // The mask also holds WS_BORDER and WS_CAPTION, so the comparison proves their absence as well
    // as the presence of the other three.
    EXPECT_EQ(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
              host.GetStyle() & (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_CAPTION));
    EXPECT_EQ(3004, host.GetDlgCtrlID());
    EXPECT_EQ(CRect(20, 20, 220, 170), InParent(host));
    CString title;
    host.GetWindowText(title);
    EXPECT_STREQ("", title);
    EXPECT_EQ(::LoadCursor(NULL, IDC_ARROW), (HCURSOR)::GetClassLongPtrA(host.m_hWnd, GCLP_HCURSOR));
    // The class has no background brush, so the black found below comes from the window's own
    // painting.
    EXPECT_EQ(NULL, (HBRUSH)::GetClassLongPtrA(host.m_hWnd, GCLP_HBRBACKGROUND));

    CStatic child;
    child.Create("", WS_CHILD | WS_VISIBLE | SS_WHITERECT, CRect(10, 10, 60, 60), &host, 1);
    // Repaints host and child at once, before the pixels are read. The child covers 10 to 60 in
    // both directions, so (150, 100) and (0, 0) show the host and (30, 30) shows the child.
    host.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(RGB(0, 0, 0), Pixel(host.m_hWnd, 150, 100));
    EXPECT_EQ(RGB(0, 0, 0), Pixel(host.m_hWnd, 0, 0));
    EXPECT_NE(RGB(0, 0, 0), Pixel(host.m_hWnd, 30, 30)) << "the hosted control is not painted over";
}
