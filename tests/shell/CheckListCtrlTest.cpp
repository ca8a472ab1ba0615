/*
 * Drives a CCheckListCtrl in a real window under a parent that records messages from it. The
 * fixture makes the parent, the list and two columns for each test; AddRow puts in rows with a
 * chosen check state, and Click and ClickHeader send mouse messages. Results are read back from
 * the list, from parent.seen, or as pixels of the painted window. A state number is one less than
 * the row's state image index: 1 and 3 are unchecked, 2 and 4 checked, 0 and 5 stay as they are,
 * and -1 means no image.
 */
#include "CCheckListCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ShellTestSupport.h"

namespace {

const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED | WS_BORDER;

class CheckList : public ::testing::Test
{
protected:
    CheckList() : parent(CLN_CHECKCHANGED, WM_CHECKLIST_RCLICK) {}

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTop(420, 320));
        ASSERT_TRUE(list.Create(&parent, CRect(0, 0, 400, 300), kListStyle, 5005));
        list.AddColumn("Name", 150);
        list.AddColumn("Size", 100);
        list.EnableCheckBoxes(TRUE);
    }
    void TearDown() override { parent.DestroyWindow(); }

    // A row with a check box in the given state (-1: none).
    int AddRow(const char* name, int state, const char* size = "")
    {
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = list.GetItemCount();
        item.pszText = const_cast<char*>(name);
        // State images count from 1 and index 0 means none, so state -1 becomes 0 and state 2
        // becomes index 3, stored as 0x3000 in the item's state bits.
        item.state = INDEXTOSTATEIMAGEMASK(state + 1);
        item.stateMask = LVIS_STATEIMAGEMASK;
        int row = list.InsertItem(&item);
        EXPECT_EQ(0, list.SetItemText(size, row, 1));
        return row;
    }
    CRect LabelRect(int row)
    {
        CRect rc;
        EXPECT_TRUE(list.GetItemRect(row, &rc, LVIR_LABEL));
        return rc;
    }
    void Click(UINT message, CPoint pt)
    {
        // The list view's own handling may wait for the button to come up.
        UINT up = message == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP;
        // The button-up is posted before the button-down is sent, since SendMessage does not
        // return while the list waits for it. A double click gets no button-up here.
        if (message != WM_LBUTTONDBLCLK)
            list.PostMessage(up, 0, MAKELPARAM(pt.x, pt.y));
        list.SendMessage(message, message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        MSG msg;
        // Takes out a button-up that the list did not consume, or it would reach the next click.
        while (PeekMessageA(&msg, list.GetSafeHwnd(), 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    void ClickHeader(int column)
    {
        HWND hHeader = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
        RECT rc;
        // The header reports a column click at the button-up, and both messages have to fall on
        // the same column, so its centre is used. A failed ASSERT here leaves this helper, not the
        // test that called it.
        ASSERT_TRUE(Header_GetItemRect(hHeader, column, &rc));
        LPARAM pt = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        ::SendMessageA(hHeader, WM_LBUTTONDOWN, MK_LBUTTON, pt);
        ::SendMessageA(hHeader, WM_LBUTTONUP, 0, pt);
    }
    std::string Order()
    {
        std::string s;
        for (int i = 0; i < list.GetItemCount(); ++i)
            s += list.GetItemText(i, 0).GetString();
        return s;
    }

    CRecordingParent parent;
    CCheckListCtrl list;
};

TEST_F(CheckList, SetCheckTransitions)
{
    struct Case
    {
        int before;  // -1: no check box
        int op;      // 0 check, 1 uncheck, 2 toggle
        int after;
    } const kCases[] = {
        {1, 0, 2}, {2, 0, 2}, {3, 0, 4}, {4, 0, 4},
        {1, 1, 1}, {2, 1, 1}, {3, 1, 3}, {4, 1, 3},
        {1, 2, 2}, {2, 2, 1}, {3, 2, 4}, {4, 2, 3},
        {0, 0, 0}, {0, 1, 0}, {0, 2, 0},
        {5, 0, 5}, {5, 1, 5}, {5, 2, 5},
        {-1, 0, -1}, {-1, 2, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "state " << c.before << " op " << c.op);
        list.DeleteAllItems();
        int row = c.before < 0 ? list.AddItem("row", 7) : AddRow("row", c.before);
        ASSERT_EQ(0, row);
        EXPECT_EQ(c.before, list.GetCheck(row));
        // Check moves 1 to 2 and 3 to 4, uncheck moves them back, and toggle does whichever
        // applies; the other states ignore the request.
        list.SetCheck(row, c.op);
        EXPECT_EQ(c.after, list.GetCheck(row));
    }
    EXPECT_TRUE(parent.seen.empty()) << "SetCheck tells nobody";
}

TEST_F(CheckList, ClicksOnTheBox)
{
    struct Case
    {
        const char* name;
        int before;
        bool onBox;
        int after;
        bool notified;
    } const kCases[] = {
        {"unchecked box", 1, true, 2, true},
        {"checked box", 2, true, 1, true},
        {"partial box", 3, true, 4, true},
        {"checked-partial box", 4, true, 3, true},
        {"no box keeps its state but notifies", 0, true, 0, true},
        {"fixed box keeps its state but notifies", 5, true, 5, true},
        {"the label is not the box", 1, false, 1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        list.DeleteAllItems();
        AddRow("first", 1);
        int row = AddRow("second", c.before);
        parent.seen.clear();
        CRect label = LabelRect(row);
        // The box is drawn left of the label, so 10 pixels before the label's left edge falls on
        // it.
        CPoint pt = c.onBox ? CPoint(label.left - 10, label.CenterPoint().y) : label.CenterPoint();
        Click(WM_LBUTTONDOWN, pt);
        EXPECT_EQ(c.after, list.GetCheck(row));
        EXPECT_TRUE(list.IsItemSelected(row));
        EXPECT_EQ(row, list.GetSelectedItem());
        // A click on the box notifies even when the state stays at 0 or 5, so a receiver has to
        // read the state instead of assuming a change.
        if (c.notified) {
            ASSERT_EQ(1u, parent.seen.size());
            EXPECT_EQ((UINT)WM_NOTIFY, parent.seen[0].message);
            EXPECT_EQ((UINT)CLN_CHECKCHANGED, parent.seen[0].code);
            // wParam carries the notification code, where WM_NOTIFY usually has the control's id,
            // and idFrom is 0 instead of 5005. A parent has to tell lists apart by hwndFrom.
            EXPECT_EQ((WPARAM)CLN_CHECKCHANGED, parent.seen[0].wParam);
            EXPECT_EQ(list.GetSafeHwnd(), parent.seen[0].hwndFrom);
            EXPECT_EQ(0u, parent.seen[0].idFrom);
        } else {
            EXPECT_TRUE(parent.seen.empty());
        }
    }
    // The keyboard never changes a mark.
    list.SetFocus();
    // The last case left row 1 selected in state 1, so a space key that toggled it would give 2.
    list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    list.SendMessage(WM_CHAR, ' ', 0);
    EXPECT_EQ(1, list.GetCheck(1));
}

TEST_F(CheckList, AllAndCounted)
{
    for (int state : {0, 1, 2, 3, 4, 5})
        AddRow("r", state);
    EXPECT_EQ(1, list.GetCheckedCount()) << "only state 2 counts";
    list.SetCheckAll(0);
    const int kAfterCheck[] = {0, 2, 2, 4, 4, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(kAfterCheck[i], list.GetCheck(i)) << i;
    // Rows 1 and 2 now hold state 2. Rows 3 and 4 hold 4, a checked mark that the count leaves
    // out.
    EXPECT_EQ(2, list.GetCheckedCount());
    list.SetCheckAll(1);
    const int kAfterUncheck[] = {0, 1, 1, 3, 3, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(kAfterUncheck[i], list.GetCheck(i)) << i;
    list.DeleteAllItems();
    EXPECT_EQ(0, list.GetCheckedCount());
}

TEST_F(CheckList, RowsKeepTheirRecords)
{
    EXPECT_EQ(0, list.AddItem("alpha", 0x11));
    EXPECT_EQ(1, list.AddItem("beta", 0x22));
    EXPECT_EQ(-1, list.GetCheck(0)) << "AddItem gives no check box";
    EXPECT_EQ(0x22u, list.GetItemValue(1));
    EXPECT_TRUE(list.SetItemValue(1, 0x33));
    EXPECT_EQ(0x33u, list.GetItemValue(1));
    EXPECT_FALSE(list.SetItemValue(2, 1));
    EXPECT_EQ(0u, list.GetItemValue(2));
    EXPECT_EQ(nullptr, list.GetRowTexts(2));

    EXPECT_EQ(0, list.SetItemText("12 KB", 0, 1));
    // The list has two columns, yet column 4 is accepted and the record grows to 4 + 1 = 5 texts.
    EXPECT_EQ(0, list.SetItemText("far", 0, 4));  // the record grows
    EXPECT_EQ(-1, list.SetItemText("x", 2, 0)) << "the row after the last";
    EXPECT_EQ(2, list.GetItemCount());
    CStringArray* texts = list.GetRowTexts(0);
    ASSERT_NE(nullptr, texts);
    ASSERT_EQ(5, texts->GetSize());
    EXPECT_STREQ("alpha", texts->GetAt(0));
    EXPECT_STREQ("12 KB", texts->GetAt(1));
    EXPECT_STREQ("far", texts->GetAt(4));
    EXPECT_STREQ("12 KB", list.GetItemText(0, 1));

    list.SetRowText(1, "gamma");
    EXPECT_STREQ("gamma", list.GetItemText(1, 0));
    EXPECT_STREQ("gamma", list.GetRowTexts(1)->GetAt(0));

    const std::string longText(300, 'x');
    list.SetItemText(longText.c_str(), 1, 1);
    // 259 characters plus the terminator fill a 260-character buffer; a caller that needs the full
    // text takes it from GetRowTexts.
    EXPECT_EQ(259, list.GetItemText(1, 1).GetLength());
    EXPECT_EQ(300, list.GetRowTexts(1)->GetAt(1).GetLength()) << "the record keeps it whole";

    list.SelectItem(1);
    EXPECT_EQ(1, list.GetSelectedItem());
    EXPECT_FALSE(list.IsItemSelected(0));

    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(0x33u, list.GetItemValue(0));
    list.DeleteAllColumns();
    HWND hHeader = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    EXPECT_EQ(0, Header_GetItemCount(hHeader));
    list.AddColumn("Again", 0);
    // Two columns from SetUp and this one make 3, though the header had been emptied;
    // m_nColumnCount is not the number of columns shown.
    EXPECT_EQ(3, list.m_nColumnCount) << "the count goes on";
}

TEST_F(CheckList, ColumnClicksAlternateTheOrder)
{
    AddRow("b", 1, "2");
    AddRow("C", 1, "1");
    AddRow("a", 1, "3");
    struct Step
    {
        const char* name;
        int column;
        const char* order;
    } const kSteps[] = {
        {"first click sorts descending", 0, "Cba"},
        {"second click ascending, case ignored", 0, "abC"},
        {"another column goes on alternating", 1, "abC"},
        {"and back again", 1, "Cba"},
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.name);
        // A click turns the direction over and then sorts, whatever the column. The third click is
        // descending by size, 3, 2, 1, which is a, b, C; the fourth is ascending and gives C, b,
        // a. Comparing with case would put C before a in the second step.
        ClickHeader(s.column);
        EXPECT_EQ(s.order, Order());
    }
    // A new list resets the direction for every list.
    CCheckListCtrl other;
    // The direction is a static member, so creating one list affects what the next click does in
    // another: from FALSE it turns to descending.
    EXPECT_FALSE(CCheckListCtrl::m_bSortDescending);
    ClickHeader(0);
    EXPECT_EQ("Cba", Order());

    // With sorting off a click changes neither the rows nor the direction; an ascending sort would
    // have given abC.
    list.m_bSortEnabled = FALSE;
    ClickHeader(0);
    EXPECT_EQ("Cba", Order());
    EXPECT_TRUE(CCheckListCtrl::m_bSortDescending);
}

LPARAM g_comparedColumn = -1;

// Numbers in column 1, in the direction the list asks for.
int CALLBACK CompareSizes(LPARAM l1, LPARAM l2, LPARAM column)
{
    g_comparedColumn = column;
    // The list passes the rows' records, the arrays GetRowTexts returns, so a compare function can
    // read any column. atol gives 0 for an empty text.
    long n1 = atol(reinterpret_cast<CStringArray*>(l1)->GetAt(1));
    long n2 = atol(reinterpret_cast<CStringArray*>(l2)->GetAt(1));
    int r = n1 < n2 ? -1 : (n1 > n2 ? 1 : 0);
    return CCheckListCtrl::m_bSortDescending ? -r : r;
}

TEST_F(CheckList, InstalledCompareFunctionGetsRecordsAndColumn)
{
    AddRow("one", 1, "10");
    AddRow("two", 1, "9");
    AddRow("six", 1, "100");
    list.SetCompareFunc(&CompareSizes);
    list.Sort(1);
    EXPECT_EQ(1, g_comparedColumn);
    // Sort turned the direction to descending: 100, 10, 9. Compared as text, 9 would come first
    // and give twosixone.
    EXPECT_EQ("sixonetwo", Order());
}

TEST_F(CheckList, DoubleAndRightClicksReachTheParent)
{
    AddRow("first", 1);
    AddRow("second", 1);
    list.SetItemValue(1, 0x77);
    CPoint onSecond = LabelRect(1).CenterPoint();
    Click(WM_LBUTTONDBLCLK, onSecond);
    ASSERT_EQ(1u, parent.seen.size());
    EXPECT_EQ((UINT)WM_CHECKLIST_DBLCLK, parent.seen[0].message);
    EXPECT_EQ(0u, parent.seen[0].wParam);
    EXPECT_EQ(1, parent.seen[0].lParam);

    parent.seen.clear();
    Click(WM_RBUTTONDOWN, onSecond);
    ASSERT_EQ(1u, parent.seen.size());
    EXPECT_EQ((UINT)WM_CHECKLIST_RCLICK, parent.seen[0].message);
    // Here lParam is a pointer to the row's record, where the double click passed the row index.
    EXPECT_EQ(reinterpret_cast<LPARAM>(list.GetRowTexts(1)), parent.seen[0].lParam);
    EXPECT_EQ(1, list.GetSelectedItem()) << "receivers take the selected row";

    parent.seen.clear();
    // Two rows end far above y = 280, so this point is in the list but on no row.
    CPoint below(onSecond.x, 280);
    Click(WM_LBUTTONDBLCLK, below);
    Click(WM_RBUTTONDOWN, below);
    EXPECT_TRUE(parent.seen.empty());
}

// Reads back what the window shows.
COLORREF PixelAt(CWnd& wnd, int x, int y)
{
    HDC hdc = ::GetDC(wnd.GetSafeHwnd());
    COLORREF c = GetPixel(hdc, x, y);
    ::ReleaseDC(wnd.GetSafeHwnd(), hdc);
    return c;
}

bool AnyPixel(CWnd& wnd, const CRect& rc, COLORREF want)
{
    HDC hdc = ::GetDC(wnd.GetSafeHwnd());
    bool found = false;
    for (int y = rc.top; y < rc.bottom && !found; ++y)
        for (int x = rc.left; x < rc.right && !found; ++x)
            found = GetPixel(hdc, x, y) == want;
    ::ReleaseDC(wnd.GetSafeHwnd(), hdc);
    return found;
}

TEST_F(CheckList, EmptyListShowsItsTextBelowTheHeader)
{
    list.Invalidate();
    list.UpdateWindow();
    HWND hHeader = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    RECT rcHeader;
    ASSERT_TRUE(Header_GetItemRect(hHeader, 0, &rcHeader));
    CRect client;
    list.GetClientRect(&client);
    // The header's coordinates serve for the list as well because the header lies at the top of
    // the client area.
    CRect band(client.left, rcHeader.bottom + 10, client.right, rcHeader.bottom + 30);
    EXPECT_TRUE(AnyPixel(list, band, GetSysColor(COLOR_WINDOWTEXT)));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), PixelAt(list, client.CenterPoint().x, rcHeader.bottom + 5));

    list.AddItem("x", 0);
    list.Invalidate();
    list.UpdateWindow();
    // The row's own text stands at the left, so looking within 60 pixels of the centre can find
    // just the empty-list text.
    CRect centre(client.CenterPoint().x - 60, band.top, client.CenterPoint().x + 60, band.bottom);
    EXPECT_FALSE(AnyPixel(list, centre, GetSysColor(COLOR_WINDOWTEXT)));
}

TEST_F(CheckList, RowsAreDrawnWithTheirBoxes)
{
    AddRow("checked", 2, "1 KB");
    list.Invalidate();
    list.UpdateWindow();
    CRect label = LabelRect(0);
    CRect box(label.left - 20, label.top, label.left, label.bottom);
    EXPECT_TRUE(AnyPixel(list, box, RGB(0, 0, 200))) << "the blue tick of image 2";
    CRect size(150, label.top, 250, label.bottom);
    EXPECT_TRUE(AnyPixel(list, size, GetSysColor(COLOR_WINDOWTEXT))) << "the second column's text";

    list.EnableCheckBoxes(FALSE);
    EXPECT_EQ(nullptr, list.GetImageList(LVSIL_STATE));
    // No Invalidate comes before this: EnableCheckBoxes has to mark the list for repainting
    // itself, or the tick would still be there.
    list.UpdateWindow();
    EXPECT_FALSE(AnyPixel(list, box, RGB(0, 0, 200)));
}

// The update program's list: "1. name" rows and no text when empty.
TEST_F(CheckList, NumberedRowsWithoutEmptyText)
{
    list.m_bShowEmptyText = FALSE;
    list.Invalidate();
    list.UpdateWindow();
    HWND hHeader = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    RECT rcHeader;
    ASSERT_TRUE(Header_GetItemRect(hHeader, 0, &rcHeader));
    CRect client;
    list.GetClientRect(&client);
    EXPECT_FALSE(AnyPixel(list, CRect(client.left, rcHeader.bottom + 10, client.right, rcHeader.bottom + 30),
                          GetSysColor(COLOR_WINDOWTEXT)));

    list.AddItem("HI", 0);  // upright strokes: whole pixels in the text colour
    list.Invalidate();
    list.UpdateWindow();
    CRect label = LabelRect(0);
    // How far the row's text reaches: "1. HI" further than "HI".
    auto inkWidth = [&]() {
        HDC hdc = ::GetDC(list.GetSafeHwnd());
        // first and last stay -1 if no pixel has the text colour; the width is then 0, which the
        // ASSERT below catches.
        int first = -1;
        for (int x = label.left; x < label.right && first < 0; ++x)
            for (int y = label.top; y < label.bottom && first < 0; ++y)
                if (GetPixel(hdc, x, y) == GetSysColor(COLOR_WINDOWTEXT))
                    first = x;
        int last = -1;
        for (int x = label.right - 1; x >= label.left && last < 0; --x)
            for (int y = label.top; y < label.bottom && last < 0; ++y)
                if (GetPixel(hdc, x, y) == GetSysColor(COLOR_WINDOWTEXT))
                    last = x;
        ::ReleaseDC(list.GetSafeHwnd(), hdc);
        return last - first;
    };
    const int plain = inkWidth();
    list.m_bNumberedRows = TRUE;
    // m_bNumberedRows is a plain field, so setting it repaints nothing.
    list.Invalidate();
    list.UpdateWindow();
    const int numbered = inkWidth();
    ASSERT_GT(plain, 0);
    EXPECT_GT(numbered, plain + 5) << "\"1. HI\" is wider than \"HI\"";
}

}  // namespace
