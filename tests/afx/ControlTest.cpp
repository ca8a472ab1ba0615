/*
 * Exercises the MFC control wrappers, device context classes and CFileDialog against real windows.
 * The ControlDialog fixture creates a dialog from a resource under a shared host window,
 * subclasses it and then attaches a wrapper to each listed control, so a test body starts with
 * live controls. Calls go through the wrapper to the control and are checked by reading the state
 * back. The file dialog tests mostly inspect the OPENFILENAME data or use scripted answers; the
 * last one opens the system dialog and lets a timer callback read and cancel it, passing its
 * findings back in two globals.
 */
#include <afxwin.h>
#include <afxcmn.h>
#include <afxdlgs.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "test_controls_res.h"

namespace {

// Hiding a top-level window costs Wine about two seconds here, so the test
// dialogs are children of one host that lives as long as the program.
HWND TestHost()
{
    // The static is initialized on the first call, so later fixtures share the same window. It is
    // visible because children of a hidden window would get no paint messages, which some tests
    // wait for.
    static HWND hHost = ::CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                          0, 0, 640, 480, NULL, NULL, NULL, NULL);
    return hHost;
}

// Returning TRUE for WM_INITDIALOG lets the system set the default focus. FALSE for the rest
// leaves those messages to the default dialog handling.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// An owner-drawn button that counts its paints.
class CCountingButton : public CButton
{
public:
    int m_nDrawn = 0;
    UINT m_nLastAction = 0;
    // Records the request without drawing. The action is overwritten by each call, while the count
    // adds up until a test resets it.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        ++m_nDrawn;
        m_nLastAction = lpDrawItemStruct->itemAction;
    }
};

// A window that paints through CPaintDC and remembers what it was asked to paint.
class CPaintProbe : public CWnd
{
public:
    int m_nPaints = 0;
    CRect m_rcPaint;
    // Kept to show that a context existed. The handle is no longer valid once the paint is over,
    // so it may be compared with null but not drawn on.
    HDC m_hPaintDC = NULL;

protected:
    // Catches WM_PAINT ahead of the normal dispatch. Other messages go on to CWnd, including the
    // WM_DRAWITEM that must be reflected to the owner-drawn button.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message != WM_PAINT)
            return CWnd::OnWndMsg(message, wParam, lParam, pResult);
        // The constructor calls BeginPaint, which validates the update region, and the destructor
        // calls EndPaint. Without this pair Windows would keep sending WM_PAINT.
        CPaintDC dc(this);
        ++m_nPaints;
        m_rcPaint = dc.m_ps.rcPaint;
        m_hPaintDC = dc.GetSafeHdc();
        *pResult = 0;
        // Tells the caller that the message is handled, so the default painting does not run as
        // well.
        return TRUE;
    }
};

// The test dialog, made without the dialog class, with its controls
// subclassed by the wrappers.
class ControlDialog : public ::testing::Test
{
protected:
    // Declared first, so it is constructed before the window wrappers and destroyed after them.
    qxtest::AllowDialogs m_allow;
    // Stands before the controls in the class, so their wrappers are destroyed before the
    // dialog's.
    CPaintProbe m_dlg;
    CTreeCtrl m_tree;
    CListCtrl m_list;
    CComboBox m_combo;
    CListBox m_listBox;
    CEdit m_edit;
    CProgressCtrl m_progress;
    CEdit m_buddy;
    CSpinButtonCtrl m_spin;
    CDateTimeCtrl m_date;
    CTabCtrl m_tab;
    CButton m_check;
    CCountingButton m_ownerDraw;
    CStatic m_static;

    void SetUp() override
    {
        // The window classes must be registered before the dialog is created, because creation
        // fails on a template that names an unknown class. The date picker needs its own flag
        // beside the Windows 95 set.
        AfxInitCommonControls(ICC_WIN95_CLASSES | ICC_DATE_CLASSES);
        HWND hDlg = ::CreateDialogParamA(::GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_TEST_CONTROLS), TestHost(),
                                         PlainDialogProc, 0);
        ASSERT_NE(nullptr, hDlg);
        // The dialog is subclassed before its controls because it is their parent: SubclassDlgItem
        // looks the controls up through it, and notifications to be reflected arrive there.
        ASSERT_TRUE(m_dlg.SubclassWindow(hDlg));
        struct Item { CWnd* pWnd; UINT id; } const kItems[] = {
            {&m_tree, IDC_TEST_TREE}, {&m_list, IDC_TEST_LIST}, {&m_combo, IDC_TEST_COMBO},
            {&m_listBox, IDC_TEST_LISTBOX}, {&m_edit, IDC_TEST_EDIT}, {&m_progress, IDC_TEST_PROGRESS},
            {&m_buddy, IDC_TEST_BUDDY}, {&m_spin, IDC_TEST_SPIN}, {&m_date, IDC_TEST_DATE},
            {&m_tab, IDC_TEST_TAB}, {&m_check, IDC_TEST_CHECK}, {&m_ownerDraw, IDC_TEST_OWNERDRAW},
            {&m_static, IDC_TEST_STATIC},
        };
        // A failed assertion here returns from SetUp, and GoogleTest then skips the test body. The
        // trace shows which control id was missing.
        for (const Item& item : kItems) {
            SCOPED_TRACE(item.id);
            ASSERT_TRUE(item.pWnd->SubclassDlgItem(item.id, &m_dlg));
        }
    }

    // Lists the direct children in sibling order, without going deeper. An item with no children
    // gives an empty vector.
    std::vector<std::string> Children(HTREEITEM hParent)
    {
        std::vector<std::string> names;
        for (HTREEITEM h = m_tree.GetChildItem(hParent); h != NULL; h = m_tree.GetNextSiblingItem(h))
            names.push_back((LPCSTR)m_tree.GetItemText(h));
        return names;
    }

    // Column 0 is the item's own text; higher numbers are its subitems. The rows come in display
    // order, so this also shows the result of sorting.
    std::vector<std::string> ListColumn(int nSubItem)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            texts.push_back((LPCSTR)m_list.GetItemText(i, nSubItem));
        return texts;
    }
};

typedef std::vector<std::string> Names;

// Puts larger data first and checks that the sort parameter arrives unchanged. It compares instead
// of subtracting, since the difference of two LPARAMs may not fit into an int.
int CALLBACK ByDataDescending(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    EXPECT_EQ(77, lParamSort);
    return lParam1 < lParam2 ? 1 : lParam1 > lParam2 ? -1 : 0;
}

}  // namespace

TEST_F(ControlDialog, TreeItemsAndWalking)
{
    HTREEITEM hRoot = m_tree.InsertItem("C:");
    HTREEITEM hUsers = m_tree.InsertItem("Users", hRoot);
    // Inserted after "Users" but placed in front of it by TVI_FIRST. The 1 and 2 are the normal
    // and the selected image, read back further down.
    HTREEITEM hWindows = m_tree.InsertItem("Windows", 1, 2, hRoot, TVI_FIRST);
    HTREEITEM hAnna = m_tree.InsertItem("anna", hUsers);
    TVINSERTSTRUCT tvis = {};
    tvis.hParent = hUsers;
    tvis.hInsertAfter = TVI_LAST;
    // The mask names the fields that count. Without TVIF_PARAM the 42 would be ignored.
    tvis.item.mask = TVIF_TEXT | TVIF_PARAM;
    tvis.item.pszText = const_cast<LPSTR>("bert");
    tvis.item.lParam = 42;
    HTREEITEM hBert = m_tree.InsertItem(&tvis);
    ASSERT_TRUE(hRoot && hUsers && hWindows && hAnna && hBert);

    EXPECT_EQ(5u, m_tree.GetCount());
    EXPECT_EQ(hRoot, m_tree.GetRootItem());
    EXPECT_EQ(Names({"Windows", "Users"}), Children(hRoot));
    EXPECT_EQ(Names({"anna", "bert"}), Children(hUsers));
    EXPECT_EQ(hUsers, m_tree.GetParentItem(hBert));
    EXPECT_EQ(hAnna, m_tree.GetPrevSiblingItem(hBert));
    EXPECT_EQ(nullptr, m_tree.GetNextSiblingItem(hBert));
    EXPECT_EQ(hUsers, m_tree.GetNextItem(hWindows, TVGN_NEXT));
    EXPECT_TRUE(m_tree.ItemHasChildren(hUsers));
    EXPECT_FALSE(m_tree.ItemHasChildren(hAnna));

    EXPECT_EQ(42u, m_tree.GetItemData(hBert));
    // A negative value fills the upper bits too, so a cut to 32 bits on the way would show in a
    // 64-bit build.
    EXPECT_TRUE(m_tree.SetItemData(hAnna, (DWORD_PTR)-7));
    EXPECT_EQ((DWORD_PTR)-7, m_tree.GetItemData(hAnna));
    // Starting from -1 proves that the call wrote both values.
    int nImage = -1, nSelected = -1;
    EXPECT_TRUE(m_tree.GetItemImage(hWindows, nImage, nSelected));
    EXPECT_EQ(1, nImage);
    EXPECT_EQ(2, nSelected);

    // Texts longer than the first buffer come back whole.
    std::string longName(700, 'x');
    // The different ending makes a shortened text visible; the whole is 704 characters.
    longName += "-end";
    EXPECT_TRUE(m_tree.SetItemText(hAnna, longName.c_str()));
    EXPECT_EQ(longName, (LPCSTR)m_tree.GetItemText(hAnna));
    // A null item yields an empty string instead of an error.
    EXPECT_STREQ("", m_tree.GetItemText(NULL));

    EXPECT_TRUE(m_tree.Expand(hRoot, TVE_EXPAND));
    EXPECT_EQ(UINT(TVIS_EXPANDED), m_tree.GetItemState(hRoot, TVIS_EXPANDED));
    EXPECT_TRUE(m_tree.SelectItem(hUsers));
    EXPECT_EQ(hUsers, m_tree.GetSelectedItem());
    m_tree.EnsureVisible(hBert);  // expands its parent
    EXPECT_EQ(UINT(TVIS_EXPANDED), m_tree.GetItemState(hUsers, TVIS_EXPANDED));

    // A point inside an item's rectangle hits that item.
    CRect rc;
    // TRUE asks for the rectangle of the text alone, so its center lies on the label and the hit
    // test can report TVHT_ONITEMLABEL.
    ASSERT_TRUE(m_tree.GetItemRect(hUsers, &rc, TRUE));
    UINT flags = 0;
    EXPECT_EQ(hUsers, m_tree.HitTest(rc.CenterPoint(), &flags));
    EXPECT_NE(0u, flags & TVHT_ONITEMLABEL);

    // Deleting an item takes its children with it. "Users", "anna" and "bert" go, and 5 items
    // become 2.
    EXPECT_TRUE(m_tree.DeleteItem(hUsers));
    EXPECT_EQ(2u, m_tree.GetCount());
    EXPECT_TRUE(m_tree.DeleteAllItems());
    EXPECT_EQ(0u, m_tree.GetCount());
}

// The check state is kept in the item's state image: index 1 is unchecked and 2 is checked.
// GetCheck returns the index minus one, so it is not limited to 0 and 1.
TEST_F(ControlDialog, TreeCheckBoxesAreStateImages)
{
    HTREEITEM hRoot = m_tree.InsertItem("root");
    HTREEITEM hChild = m_tree.InsertItem("child", hRoot);

    EXPECT_FALSE(m_tree.GetCheck(hChild));
    EXPECT_EQ(INDEXTOSTATEIMAGEMASK(1), m_tree.GetItemState(hChild, TVIS_STATEIMAGEMASK));
    EXPECT_TRUE(m_tree.SetCheck(hChild));
    EXPECT_TRUE(m_tree.GetCheck(hChild));
    EXPECT_EQ(INDEXTOSTATEIMAGEMASK(2), m_tree.GetItemState(hChild, TVIS_STATEIMAGEMASK));
    EXPECT_FALSE(m_tree.GetCheck(hRoot));
    m_tree.SetCheck(hChild, FALSE);
    EXPECT_FALSE(m_tree.GetCheck(hChild));

    // A program's own state images: a third state (say, partly checked) is index 3.
    CImageList states;
    ASSERT_TRUE(states.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 1));
    CBitmap strip;
    ASSERT_TRUE(strip.LoadBitmap(IDB_TEST_STRIP));
    // Magenta is the mask color, so those pixels become transparent.
    states.Add(&strip, RGB(255, 0, 255));
    states.Add(&strip, RGB(255, 0, 255));  // state image 0 is never shown
    m_tree.SetImageList(&states, TVSIL_STATE);
    // The same wrapper object comes back, not merely one with an equal handle.
    EXPECT_EQ(&states, m_tree.GetImageList(TVSIL_STATE));
    EXPECT_TRUE(m_tree.SetItemState(hRoot, INDEXTOSTATEIMAGEMASK(3), TVIS_STATEIMAGEMASK));
    EXPECT_EQ(INDEXTOSTATEIMAGEMASK(3), m_tree.GetItemState(hRoot, TVIS_STATEIMAGEMASK));
    // State image 3 minus one gives 2, which is neither FALSE nor TRUE.
    EXPECT_EQ(2, m_tree.GetCheck(hRoot));
    // The list is taken out of the tree before the local CImageList is destroyed, so the control
    // does not keep a dead handle.
    m_tree.SetImageList(NULL, TVSIL_STATE);
    m_tree.DeleteAllItems();
}

TEST_F(ControlDialog, TreeSorting)
{
    HTREEITEM hRoot = m_tree.InsertItem("root");
    const struct { const char* name; LPARAM data; } kItems[] = {{"pear", 2}, {"apple", 3}, {"fig", 1}};
    // TVI_LAST keeps the order pear, apple, fig, which matches neither of the sorted orders tested
    // below.
    for (const auto& item : kItems)
        m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, item.name, 0, 0, 0, 0, item.data, hRoot, TVI_LAST);

    EXPECT_TRUE(m_tree.SortChildren(hRoot));
    EXPECT_EQ(Names({"apple", "fig", "pear"}), Children(hRoot));

    // By falling data: apple has 3, pear 2 and fig 1. The 77 is handed to the callback as its
    // third argument.
    TVSORTCB sort = {hRoot, ByDataDescending, 77};
    EXPECT_TRUE(m_tree.SortChildrenCB(&sort));
    EXPECT_EQ(Names({"apple", "pear", "fig"}), Children(hRoot));
}

TEST_F(ControlDialog, ListColumnsItemsAndText)
{
    EXPECT_EQ(0, m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 80));
    EXPECT_EQ(1, m_list.InsertColumn(1, "Size", LVCFMT_RIGHT, 50, 1));
    EXPECT_EQ(80, m_list.GetColumnWidth(0));
    EXPECT_TRUE(m_list.SetColumnWidth(1, 60));
    EXPECT_EQ(60, m_list.GetColumnWidth(1));

    const struct { const char* name; const char* size; DWORD_PTR data; } kRows[] = {
        {"b.txt", "10", 2}, {"a.txt", "20", 1}, {"c.txt", "30", 3}};
    for (const auto& row : kRows) {
        // Inserting at the current count appends the row. The returned index is used for the
        // subitem and the data, so they belong to the row just made.
        int n = m_list.InsertItem(m_list.GetItemCount(), row.name);
        ASSERT_GE(n, 0);
        EXPECT_TRUE(m_list.SetItemText(n, 1, row.size));
        EXPECT_TRUE(m_list.SetItemData(n, row.data));
    }
    EXPECT_EQ(3, m_list.GetItemCount());
    EXPECT_EQ(Names({"b.txt", "a.txt", "c.txt"}), ListColumn(0));
    EXPECT_EQ(Names({"10", "20", "30"}), ListColumn(1));
    EXPECT_EQ(3u, m_list.GetItemData(2));
    char buf[16];
    // The returned length leaves out the final NUL, so "b.txt" gives 5.
    EXPECT_EQ(5, m_list.GetItemText(0, 0, buf, sizeof(buf)));
    EXPECT_STREQ("b.txt", buf);

    std::string longText(600, 'y');
    // Longer than a small fixed buffer, so the CString version has to enlarge its buffer until the
    // text fits.
    m_list.SetItemText(1, 1, longText.c_str());
    EXPECT_EQ(longText, (LPCSTR)m_list.GetItemText(1, 1));

    // Sorting hands the callback the items' data.
    EXPECT_TRUE(m_list.SortItems(ByDataDescending, 77));
    // The data 3, 2, 1 belongs to c, b and a. These values, not the row numbers, reach the
    // callback.
    EXPECT_EQ(Names({"c.txt", "b.txt", "a.txt"}), ListColumn(0));

    LVITEM item = {};
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    item.iSubItem = 1;
    item.pszText = buf;
    // The control writes into the caller's buffer, so it needs both the pointer and the size.
    item.cchTextMax = sizeof(buf);
    ASSERT_TRUE(m_list.GetItem(&item));
    // After sorting, row 0 is "c.txt", and its size "30" has moved along with it.
    EXPECT_STREQ("30", buf);
    EXPECT_TRUE(m_list.SetItem(0, 0, LVIF_TEXT, "z.txt", 0, 0, 0, 0));
    EXPECT_EQ("z.txt", m_list.GetItemText(0, 0));

    CRect rc;
    ASSERT_TRUE(m_list.GetItemRect(1, &rc, LVIR_LABEL));
    EXPECT_EQ(1, m_list.HitTest(rc.CenterPoint()));
    EXPECT_TRUE(m_list.EnsureVisible(2, FALSE));

    EXPECT_TRUE(m_list.DeleteItem(0));
    // Row 0 was renamed to "z.txt" above, so deleting it leaves the other two in sorted order.
    EXPECT_EQ(Names({"b.txt", "a.txt"}), ListColumn(0));
    EXPECT_TRUE(m_list.DeleteAllItems());
    EXPECT_EQ(0, m_list.GetItemCount());
}

TEST_F(ControlDialog, ListSelectionAndCheckBoxes)
{
    m_list.InsertColumn(0, "Name");
    for (const char* name : {"zero", "one", "two", "three", "four"})
        m_list.InsertItem(m_list.GetItemCount(), name);
    // An item without a state image has index 0, and GetCheck subtracts one from it.
    EXPECT_EQ(-1, m_list.GetCheck(0));  // no check boxes yet

    // The new flags are added to the current style, since the call replaces the whole set. It
    // returns the style from before, which must not contain the check box flag yet.
    DWORD old = m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(0u, old & LVS_EX_CHECKBOXES);
    EXPECT_EQ(DWORD(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT),
              m_list.GetExtendedStyle() & (LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT));
    EXPECT_FALSE(m_list.GetCheck(3));
    EXPECT_TRUE(m_list.SetCheck(3));
    EXPECT_TRUE(m_list.GetCheck(3));
    EXPECT_EQ(INDEXTOSTATEIMAGEMASK(2), m_list.GetItemState(3, LVIS_STATEIMAGEMASK));
    m_list.SetCheck(3, FALSE);
    EXPECT_FALSE(m_list.GetCheck(3));

    EXPECT_EQ(nullptr, m_list.GetFirstSelectedItemPosition());
    m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    // Item 4 is first selected and focused. The next call uses a mask of LVIS_SELECTED alone, so
    // the selection is cleared and the focus remains.
    m_list.SetItemState(4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetItemState(4, 0, LVIS_SELECTED);
    EXPECT_EQ(2u, m_list.GetSelectedCount());
    EXPECT_EQ(UINT(LVIS_FOCUSED), m_list.GetItemState(4, LVIS_SELECTED | LVIS_FOCUSED));
    std::vector<int> selected;
    // GetNextSelectedItem returns the index at pos and moves pos on, to NULL after the last
    // selected item.
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    while (pos != NULL)
        selected.push_back(m_list.GetNextSelectedItem(pos));
    EXPECT_EQ((std::vector<int>{1, 3}), selected);
    // The search begins after the given item, so from 1 it finds 3. Starting at -1 includes item
    // 0.
    EXPECT_EQ(3, m_list.GetNextItem(1, LVNI_SELECTED));
    EXPECT_EQ(4, m_list.GetNextItem(-1, LVNI_FOCUSED));

    LVFINDINFO find = {};
    find.flags = LVFI_STRING;
    find.psz = "two";
    EXPECT_EQ(2, m_list.FindItem(&find));

    CImageList images;
    images.Create(16, 16, ILC_COLOR24, 1, 1);
    // SetImageList returns the list that was there before, which is none.
    EXPECT_EQ(nullptr, m_list.SetImageList(&images, LVSIL_SMALL));
    EXPECT_EQ(&images, m_list.GetImageList(LVSIL_SMALL));
    // Detached before the local image list goes out of scope.
    m_list.SetImageList(NULL, LVSIL_SMALL);
}

TEST_F(ControlDialog, ComboAndListBoxStrings)
{
    int dataA = 1, dataB = 2;
    EXPECT_EQ(0, m_combo.AddString("alpha"));
    EXPECT_EQ(1, m_combo.AddString("gamma"));
    // Inserting at 1 moves "gamma" to index 2, where the later calls expect it.
    EXPECT_EQ(1, m_combo.InsertString(1, "beta"));
    EXPECT_EQ(3, m_combo.GetCount());
    EXPECT_NE(CB_ERR, m_combo.SetItemDataPtr(0, &dataA));
    EXPECT_NE(CB_ERR, m_combo.SetItemData(2, 99));
    EXPECT_EQ(&dataA, m_combo.GetItemDataPtr(0));
    EXPECT_EQ(99u, m_combo.GetItemData(2));
    EXPECT_EQ(CB_ERR, m_combo.GetCurSel());
    EXPECT_EQ(2, m_combo.SetCurSel(2));
    EXPECT_EQ(2, m_combo.GetCurSel());
    CString text;
    m_combo.GetLBText(1, text);
    EXPECT_EQ("beta", text);
    char buf[16];
    // This version takes no buffer size. The caller's buffer must hold the text and its NUL, which
    // is GetLBTextLen plus one.
    EXPECT_EQ(5, m_combo.GetLBText(2, buf));
    EXPECT_STREQ("gamma", buf);
    EXPECT_EQ(4, m_combo.GetLBTextLen(1));
    EXPECT_EQ(2, m_combo.FindStringExact(-1, "GAMMA"));  // case does not matter
    // FindString accepts a prefix, while FindStringExact wants the whole text: "be" finds "beta"
    // with the first and nothing with the second. A start of -1 searches from the beginning.
    EXPECT_EQ(1, m_combo.FindString(-1, "be"));
    EXPECT_EQ(CB_ERR, m_combo.FindStringExact(-1, "be"));
    EXPECT_EQ(0, m_combo.SelectString(-1, "al"));
    EXPECT_EQ(0, m_combo.GetCurSel());
    EXPECT_EQ(2, m_combo.DeleteString(1));  // the count left
    // The data belongs to the string, so 99 moves with "gamma" from index 2 to 1.
    EXPECT_EQ(99u, m_combo.GetItemData(1));
    EXPECT_FALSE(m_combo.GetDroppedState());
    m_combo.ResetContent();
    EXPECT_EQ(0, m_combo.GetCount());

    // The strings keep the order in which they are added; an alphabetical list box would put
    // "four" first and upset the indexes below.
    for (const char* s : {"one", "two", "three", "four"})
        m_listBox.AddString(s);
    EXPECT_NE(LB_ERR, m_listBox.SetItemDataPtr(3, &dataB));
    EXPECT_EQ(&dataB, m_listBox.GetItemDataPtr(3));
    m_listBox.GetText(2, text);
    EXPECT_EQ("three", text);
    EXPECT_EQ(5, m_listBox.GetTextLen(2));
    // SetSel changes one item without clearing the others, so both selections add up. That needs a
    // list box with multiple selection.
    m_listBox.SetSel(1);
    m_listBox.SetSel(3);
    EXPECT_EQ(2, m_listBox.GetSelCount());
    EXPECT_GT(m_listBox.GetSel(3), 0);
    EXPECT_EQ(0, m_listBox.GetSel(2));
    int items[4] = {};
    // Returns how many indexes were written, at most the 4 that fit in the array.
    ASSERT_EQ(2, m_listBox.GetSelItems(4, items));
    EXPECT_EQ(1, items[0]);
    EXPECT_EQ(3, items[1]);
    EXPECT_EQ(3, m_listBox.FindStringExact(-1, "four"));

    CRect rc;
    ASSERT_NE(LB_ERR, m_listBox.GetItemRect(1, &rc));
    // Starts as TRUE so that the FALSE below proves the call has set it.
    BOOL bOutside = TRUE;
    EXPECT_EQ(1u, m_listBox.ItemFromPoint(rc.CenterPoint(), bOutside));
    EXPECT_FALSE(bOutside);
}

TEST_F(ControlDialog, EditLinesAndSelection)
{
    m_edit.SetWindowText("first\r\nsecond line\r\nthird");
    EXPECT_EQ(3, m_edit.GetLineCount());
    // LineLength takes a character index, not a line number. LineIndex(1) is 7: five letters of
    // "first" plus the CR and LF.
    EXPECT_EQ(11, m_edit.LineLength(m_edit.LineIndex(1)));
    char buf[32] = {};
    EXPECT_EQ(11, m_edit.GetLine(1, buf, sizeof(buf)));
    // The copied line has no final NUL, so the length is given explicitly.
    EXPECT_EQ("second line", std::string(buf, 11));
    // The last argument limits the copy, so just "sec" of the 11 characters is written.
    EXPECT_EQ(3, m_edit.GetLine(1, buf, 3));
    EXPECT_EQ("sec", std::string(buf, 3));

    m_edit.SetSel(0, 5);
    int nStart = -1, nEnd = -1;
    m_edit.GetSel(nStart, nEnd);
    EXPECT_EQ(0, nStart);
    EXPECT_EQ(5, nEnd);
    // The version without arguments packs the start into the low word and the end into the high
    // word.
    EXPECT_EQ(MAKELONG(0, 5), (LONG)m_edit.GetSel());
    // Replaces the selected characters 0 to 4, which are "first", and leaves the line break alone.
    m_edit.ReplaceSel("1st");
    CString text;
    m_edit.GetWindowText(text);
    EXPECT_EQ("1st\r\nsecond line\r\nthird", text);

    m_edit.SetReadOnly();
    EXPECT_NE(0u, m_edit.GetStyle() & ES_READONLY);
    m_edit.SetReadOnly(FALSE);
    EXPECT_EQ(0u, m_edit.GetStyle() & ES_READONLY);
    m_edit.LimitText(4);
    EXPECT_EQ(4u, m_edit.GetLimitText());
}

TEST_F(ControlDialog, ButtonsAndOwnerDraw)
{
    EXPECT_EQ(BST_UNCHECKED, m_check.GetCheck());
    m_check.SetCheck(BST_CHECKED);
    EXPECT_EQ(BST_CHECKED, m_check.GetCheck());
    // The low four bits hold the button type; the other style bits are masked out.
    EXPECT_EQ(UINT(BS_AUTOCHECKBOX), m_check.GetButtonStyle() & 0x0F);
    EXPECT_EQ(UINT(BS_OWNERDRAW), m_ownerDraw.GetButtonStyle() & 0x0F);

    // The parent reflects WM_DRAWITEM back to the button's DrawItem.
    m_ownerDraw.m_nDrawn = 0;
    m_ownerDraw.Invalidate();
    // Sends the paint message directly, so the test needs no message loop. At least one drawing is
    // expected, not exactly one, since a control may draw more than once.
    m_ownerDraw.UpdateWindow();
    EXPECT_GE(m_ownerDraw.m_nDrawn, 1);
    EXPECT_NE(0u, m_ownerDraw.m_nLastAction & ODA_DRAWENTIRE);

    HICON hIcon = ::LoadIcon(NULL, IDI_APPLICATION);
    // A static control accepts an icon only with the SS_ICON style, so the style has to be set
    // first.
    m_static.ModifyStyle(0, SS_ICON);
    m_static.SetIcon(hIcon);
    EXPECT_EQ(hIcon, m_static.GetIcon());
}

TEST_F(ControlDialog, ProgressSpinTabAndDate)
{
    m_progress.SetRange32(0, 200);
    int nLower = -1, nUpper = -1;
    m_progress.GetRange(nLower, nUpper);
    EXPECT_EQ(0, nLower);
    EXPECT_EQ(200, nUpper);
    // SetPos, OffsetPos and StepIt return the position from before the change. It runs 0, 50, 75,
    // 95, and GetPos shows the last one.
    EXPECT_EQ(0, m_progress.SetPos(50));
    EXPECT_EQ(50, m_progress.OffsetPos(25));
    EXPECT_EQ(10, m_progress.SetStep(20));  // 10 is the control's default step
    EXPECT_EQ(75, m_progress.StepIt());
    EXPECT_EQ(95, m_progress.GetPos());

    m_spin.SetBuddy(&m_buddy);
    // Compares the handles, so it does not matter which wrapper object GetBuddy returns.
    EXPECT_EQ(m_buddy.m_hWnd, m_spin.GetBuddy()->m_hWnd);
    m_spin.SetRange32(-5, 500);
    m_spin.GetRange32(nLower, nUpper);
    EXPECT_EQ(-5, nLower);
    EXPECT_EQ(500, nUpper);
    m_spin.SetPos32(321);
    // Starts as TRUE, so FALSE afterwards shows that the position was read without an error.
    BOOL bError = TRUE;
    EXPECT_EQ(321, m_spin.GetPos32(&bError));
    EXPECT_FALSE(bError);
    CString text;
    m_buddy.GetWindowText(text);
    EXPECT_EQ("321", text);  // UDS_SETBUDDYINT
    m_spin.SetRange(0, 10);
    m_spin.GetRange(nLower, nUpper);
    EXPECT_EQ(0, nLower);
    EXPECT_EQ(10, nUpper);
    // SetBase returns the previous base, which is decimal.
    EXPECT_EQ(10, m_spin.SetBase(16));

    EXPECT_EQ(0, m_tab.InsertItem(0, "General"));
    EXPECT_EQ(1, m_tab.InsertItem(1, "Advanced"));
    EXPECT_EQ(2, m_tab.GetItemCount());
    // SetCurSel returns the previous selection. The first inserted tab had become current by
    // itself, so that is 0.
    EXPECT_EQ(0, m_tab.SetCurSel(1));
    EXPECT_EQ(1, m_tab.GetCurSel());
    CRect rcTab, rcPage;
    m_tab.GetClientRect(&rcTab);
    rcPage = rcTab;
    // FALSE turns the control's rectangle into the page area, which is smaller by the row of tabs.
    // The tabs must still exist at this point.
    m_tab.AdjustRect(FALSE, &rcPage);
    EXPECT_LT(rcPage.Height(), rcTab.Height());
    EXPECT_TRUE(m_tab.DeleteAllItems());
    EXPECT_EQ(0, m_tab.GetItemCount());

    // The third field is the day of the week, left at 0; the 14 after it is the day of the month.
    SYSTEMTIME st = {2007, 3, 0, 14, 0, 0, 0, 0};
    EXPECT_TRUE(m_date.SetTime(&st));
    SYSTEMTIME got = {};
    EXPECT_EQ(DWORD(GDT_VALID), m_date.GetTime(&got));
    EXPECT_EQ(2007, got.wYear);
    EXPECT_EQ(3, got.wMonth);
    EXPECT_EQ(14, got.wDay);
    // The quotes mark the hyphens as literal text.
    EXPECT_TRUE(m_date.SetFormat("yyyy'-'MM'-'dd"));
    m_date.GetWindowText(text);
    EXPECT_EQ("2007-03-14", text);

    // The seconds must survive the round trip although the format set above displays only the
    // date.
    CTime when(2011, 12, 31, 23, 59, 58);
    EXPECT_TRUE(m_date.SetTime(when));
    CTime back;
    EXPECT_EQ(DWORD(GDT_VALID), m_date.GetTime(back));
    EXPECT_EQ(when.GetTime(), back.GetTime());
}

TEST_F(ControlDialog, ToolTipTools)
{
    // A local object, so the tip is destroyed before the fixture's dialog.
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&m_dlg));
    ASSERT_TRUE(tip.AddTool(&m_check, "Turns it on"));
    CRect rc(0, 0, 20, 20);
    // A tool that is an area of the dialog rather than a window of its own. It is known by the
    // window and the id 7 together, so GetText below has to pass both.
    ASSERT_TRUE(tip.AddTool(&m_dlg, "A corner", &rc, 7));
    EXPECT_EQ(2, tip.GetToolCount());
    CString text;
    tip.GetText(text, &m_check);
    EXPECT_EQ("Turns it on", text);
    tip.UpdateTipText("Turns it off", &m_check);
    tip.GetText(text, &m_check);
    EXPECT_EQ("Turns it off", text);
    tip.GetText(text, &m_dlg, 7);
    EXPECT_EQ("A corner", text);
    tip.SetMaxTipWidth(200);
    EXPECT_EQ(200, tip.GetMaxTipWidth());
    tip.SetDelayTime(TTDT_INITIAL, 10);
    EXPECT_EQ(10, tip.GetDelayTime(TTDT_INITIAL));
    // Removes the check box's tool and leaves the area tool in place.
    tip.DelTool(&m_check);
    EXPECT_EQ(1, tip.GetToolCount());
}

TEST_F(ControlDialog, WindowContexts)
{
    // CPaintDC paints the invalid part and validates it.
    CRect rc(2, 3, 40, 30);
    m_dlg.InvalidateRect(&rc, FALSE);
    // Reset just before UpdateWindow, so paints from creating and showing the dialog do not count.
    m_dlg.m_nPaints = 0;
    m_dlg.UpdateWindow();
    EXPECT_EQ(1, m_dlg.m_nPaints);
    EXPECT_NE(nullptr, m_dlg.m_hPaintDC);
    // Asks for an overlap rather than equal rectangles, because the painted part may be clipped or
    // joined with other invalid areas.
    EXPECT_TRUE(::IntersectRect(&rc, &rc, &m_dlg.m_rcPaint));
    // Nothing is left to paint, which shows that the CPaintDC validated the region.
    EXPECT_FALSE(::GetUpdateRect(m_dlg, NULL, FALSE));

    {
        CClientDC dc(&m_dlg);
        ASSERT_NE(nullptr, dc.GetSafeHdc());
        EXPECT_EQ(&m_dlg, dc.GetWindow());
        // While the handle is attached, looking it up gives this very object and not a temporary
        // wrapper.
        EXPECT_EQ(&dc, CDC::FromHandle(dc));
    }
    {
        CWindowDC dc(&m_dlg);
        ASSERT_NE(nullptr, dc.GetSafeHdc());
        // The handle converts from the CWindowDC, and Windows itself confirms which window it
        // belongs to.
        EXPECT_EQ(m_dlg.m_hWnd, ::WindowFromDC(dc));
    }
}

TEST_F(ControlDialog, ControlsMadeInCode)
{
    CRect rc(0, 0, 60, 20);
    const DWORD kStyle = WS_CHILD | WS_VISIBLE;
    CButton button;
    CStatic label;
    CEdit edit;
    CListBox listBox;
    CComboBox combo;
    CScrollBar scroll;
    CListCtrl list;
    CTreeCtrl tree;
    CProgressCtrl progress;
    CSpinButtonCtrl spin;
    CDateTimeCtrl date;
    CAnimateCtrl animate;
    CTabCtrl tab;
    // The Create calls run while the table is being initialized, so the windows exist before the
    // loop checks the first one. The expected class name shows that a wrapper made the right kind
    // of control.
    struct Case { const char* className; CWnd* pWnd; BOOL bCreated; } const kCases[] = {
        {"Button", &button, button.Create("Go", kStyle | BS_PUSHBUTTON, rc, &m_dlg, 2901)},
        {"Static", &label, label.Create("Label", kStyle, rc, &m_dlg)},
        {"Edit", &edit, edit.Create(kStyle, rc, &m_dlg, 2903)},
        {"ListBox", &listBox, listBox.Create(kStyle, rc, &m_dlg, 2904)},
        {"ComboBox", &combo, combo.Create(kStyle | CBS_DROPDOWNLIST, rc, &m_dlg, 2905)},
        {"ScrollBar", &scroll, scroll.Create(kStyle | SBS_HORZ, rc, &m_dlg, 2906)},
        {"SysListView32", &list, list.Create(kStyle | LVS_REPORT, rc, &m_dlg, 2907)},
        {"SysTreeView32", &tree, tree.Create(kStyle, rc, &m_dlg, 2908)},
        {"msctls_progress32", &progress, progress.Create(kStyle, rc, &m_dlg, 2909)},
        {"msctls_updown32", &spin, spin.Create(kStyle, rc, &m_dlg, 2910)},
        {"SysDateTimePick32", &date, date.Create(kStyle, rc, &m_dlg, 2911)},
        {"SysAnimate32", &animate, animate.Create(kStyle, rc, &m_dlg, 2912)},
        {"SysTabControl32", &tab, tab.Create(kStyle, rc, &m_dlg, 2913)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.className);
        ASSERT_TRUE(c.bCreated);
        char name[64] = "";
        ::GetClassNameA(c.pWnd->m_hWnd, name, sizeof(name));
        // Window class names ignore case, so the comparison does too.
        EXPECT_STRCASEEQ(c.className, name);
        // The parent comes back as the fixture's own object, found through its handle.
        EXPECT_EQ(&m_dlg, c.pWnd->GetParent());
    }

    scroll.SetScrollRange(0, 50);
    scroll.SetScrollPos(20);
    EXPECT_EQ(20, scroll.GetScrollPos());
    EXPECT_FALSE(animate.Open(2999));  // no such clip
}

namespace {

// The bytes of a literal with embedded NULs, without its final NUL.
template <size_t N>
std::string Bytes(const char (&s)[N])
{
    // N counts the final NUL, which is dropped here. Giving the length keeps the embedded NULs,
    // where a plain conversion would stop at the first.
    return std::string(s, N - 1);
}

// Reads the file-type list of the open file dialog of this thread, then
// cancels the dialog.
std::vector<std::string> g_fileTypes;
// Set by the timer callback. The test must reset it together with the list of types before it
// opens the dialog.
BOOL g_sawDialog = FALSE;

// Returns FALSE at the first match, which ends the enumeration, and leaves the handle in the HWND
// that lParam points to. "#32770" is the window class of system dialogs; hidden ones are passed
// over.
BOOL CALLBACK FindFileDialog(HWND hWnd, LPARAM lParam)
{
    char cls[16] = "";
    ::GetClassNameA(hWnd, cls, sizeof(cls));
    if (strcmp(cls, "#32770") != 0 || !::IsWindowVisible(hWnd))
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}

// Called from the message loop that the modal dialog runs on this thread. A tick that comes before
// the dialog is visible returns and leaves the timer running for another try. The cancel is posted
// rather than sent, so the dialog closes after this function has finished.
void CALLBACK CancelFileDialog(HWND, UINT, UINT_PTR nIDEvent, DWORD)
{
    HWND hDlg = NULL;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindFileDialog, (LPARAM)&hDlg);
    if (hDlg == NULL)
        return;
    ::KillTimer(NULL, nIDEvent);
    // Set once a dialog is found, so the test can tell an empty type list from a dialog that did
    // not appear.
    g_sawDialog = TRUE;
    const int kFileTypeCombo = 0x470;  // cmb1 of the explorer-style template
    HWND hTypes = ::GetDlgItem(hDlg, kFileTypeCombo);
    int n = (int)::SendMessageA(hTypes, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char text[128] = "";
        ::SendMessageA(hTypes, CB_GETLBTEXT, i, (LPARAM)text);
        g_fileTypes.push_back(text);
    }
    ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

// Bars become NULs and the list ends with two NULs, however many bars close the input. A semicolon
// between two patterns stays as it is.
TEST(FileDialog, FilterBecomesNulSeparated)
{
    struct Case { const char* name; const char* filter; std::string want; } const kCases[] = {
        {"closed list", "Text|*.txt|All|*.*||", Bytes("Text\0*.txt\0All\0*.*\0\0")},
        {"open end", "Text|*.txt", Bytes("Text\0*.txt\0\0")},
        {"one bar", "Text|*.txt|", Bytes("Text\0*.txt\0\0")},
        {"two patterns", "Pictures|*.bmp;*.jpg||", Bytes("Pictures\0*.bmp;*.jpg\0\0")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, CFileDialog::ConvertFilter(c.filter));
        CFileDialog dlg(TRUE, NULL, NULL, 0, c.filter);
        // Reads exactly the expected number of bytes, because the filter contains NULs that would
        // end an ordinary string comparison.
        EXPECT_EQ(c.want, std::string(dlg.m_ofn.lpstrFilter, c.want.size()));
    }
    // Without a filter the pointer stays null instead of pointing to an empty list.
    CFileDialog none(TRUE);
    EXPECT_EQ(nullptr, none.m_ofn.lpstrFilter);
}

TEST(FileDialog, AnsweredThroughThePromptSeam)
{
    qxtest::ScriptedPrompts prompts;
    // The answers are used in order: the first DoModal returns IDOK and the second IDCANCEL.
    prompts.Answer(IDOK);
    prompts.Answer(IDCANCEL);
    CFileDialog dlg(FALSE, "kbk", "C:\\backups\\week.1.kbk", OFN_OVERWRITEPROMPT, "Backups|*.kbk||");
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ(AFX_PROMPT::dialog, prompts.Seen()[0].kind);
    EXPECT_EQ("CFileDialog", prompts.Seen()[0].text);

    // OFN_EXPLORER was not passed in, so the class must add it while keeping the caller's flag.
    EXPECT_EQ(DWORD(OFN_OVERWRITEPROMPT | OFN_EXPLORER), dlg.m_ofn.Flags & (OFN_OVERWRITEPROMPT | OFN_EXPLORER));
    EXPECT_STREQ("kbk", dlg.m_ofn.lpstrDefExt);
    EXPECT_EQ("C:\\backups\\week.1.kbk", dlg.GetPathName());
    EXPECT_EQ("week.1.kbk", dlg.GetFileName());
    // The extension starts after the last dot, so "week.1.kbk" splits into "week.1" and "kbk".
    EXPECT_EQ("kbk", dlg.GetFileExt());
    EXPECT_EQ("week.1", dlg.GetFileTitle());

    // A name without a dot is all title and has an empty extension.
    CFileDialog bare(TRUE, NULL, "README");
    EXPECT_EQ("", bare.GetFileExt());
    EXPECT_EQ("README", bare.GetFileTitle());
}

// With multiple selection the buffer holds the folder, then the names, each ended by a NUL, with
// an empty string at the end. A single file is stored as one full path. The drive root already
// ends in a backslash, so joining must not add a second one.
TEST(FileDialog, MultipleSelectionPaths)
{
    struct Case { const char* name; DWORD flags; std::string buffer; std::vector<std::string> want; } const kCases[] = {
        {"folder and names", OFN_ALLOWMULTISELECT, Bytes("C:\\dir\0a.txt\0b c.txt\0\0"),
         {"C:\\dir\\a.txt", "C:\\dir\\b c.txt"}},
        {"drive root", OFN_ALLOWMULTISELECT, Bytes("C:\\\0x\0y\0\0"), {"C:\\x", "C:\\y"}},
        {"one file", OFN_ALLOWMULTISELECT, Bytes("C:\\dir\\one.txt\0\0"), {"C:\\dir\\one.txt"}},
        {"single selection", 0, Bytes("C:\\dir\\one.txt\0\0"), {"C:\\dir\\one.txt"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFileDialog dlg(TRUE, NULL, NULL, c.flags);
        // A writable copy, because lpstrFile is not const. It stays alive for the whole walk
        // through the names.
        std::vector<char> buffer(c.buffer.begin(), c.buffer.end());
        // Stands in for a confirmed dialog: the buffer is filled as the system would leave it, so
        // DoModal is not needed.
        dlg.m_ofn.lpstrFile = buffer.data();
        dlg.m_ofn.nMaxFile = (DWORD)buffer.size();
        std::vector<std::string> got;
        // The position is NULL after the last name, so the number of paths follows from the buffer
        // alone.
        POSITION pos = dlg.GetStartPosition();
        while (pos != NULL)
            got.push_back((LPCSTR)dlg.GetNextPathName(pos));
        EXPECT_EQ(c.want, got);
    }
}

TEST(FileDialog, ShownWhenTheSeamSaysSo)
{
    qxtest::ScriptedPrompts prompts;
    // This answer makes DoModal open the real dialog instead of returning a scripted result.
    prompts.Answer(AFX_PROMPT_SHOW);
    qxtest::AllowDialogs allow;
    g_fileTypes.clear();
    g_sawDialog = FALSE;
    // The timer has to be started first, because DoModal does not return until the dialog closes.
    // With no window Windows picks the timer id, so the returned value is needed to stop it if the
    // callback has not done so.
    UINT_PTR timer = ::SetTimer(NULL, 0, 100, CancelFileDialog);
    CFileDialog dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY, "Text files|*.txt|All files|*.*||");
    // IDCANCEL comes from the command that the timer callback posts.
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    ::KillTimer(NULL, timer);
    EXPECT_TRUE(g_sawDialog);
    // The system dialog read our filter.
    EXPECT_EQ((std::vector<std::string>{"Text files", "All files"}), g_fileTypes);
}
