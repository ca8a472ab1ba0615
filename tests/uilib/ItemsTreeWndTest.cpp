/*
 * Drives a check-box tree through real windows and compares item states, written as strings of
 * digits, with expected ones. Input reaches the tree by direct calls or by window messages, and a
 * recording parent keeps what the tree reports back. The digits are 0 no box, 1 unchecked, 2
 * checked, 3 unchecked with ticked contents, 4 checked with contents and 5 fixed. Later tests save
 * keyed states to a file, compare the bytes, and load good and damaged files again.
 */
#include "CItemsTreeWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "TreeTestSupport.h"

namespace {

// A copy of the values, because the NMHDR behind a WM_NOTIFY is only valid while the message is
// being handled. For WM_NOTIFY lParam is therefore stored as 0; for the two tree messages hwndFrom
// and idFrom stay empty.
struct Seen
{
    UINT message;  // WM_NOTIFY, WM_ITEMSTREE_RCLICK or WM_ITEMSTREE_DELETEKEY
    UINT code;     // the notification code for WM_NOTIFY
    WPARAM wParam;
    LPARAM lParam;
    HWND hwndFrom;
    UINT_PTR idFrom;
};

// A top-level window that records what the tree tells it.
class CRecordingParent : public CWnd
{
public:
    std::vector<Seen> seen;

protected:
    // Records before the message maps run and then passes the message on, so normal dispatch still
    // takes place.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_NOTIFY) {
            auto* nm = reinterpret_cast<NMHDR*>(lParam);
            // A tree view also notifies about selection, expanding and drawing. Those are left
            // out, so that a test can demand exactly one entry after an action.
            if (nm->code == ITN_CHECKCHANGED || nm->code == ITN_RCHECKCHANGED)
                seen.push_back({message, nm->code, wParam, 0, nm->hwndFrom, nm->idFrom});
        } else if (message == WM_ITEMSTREE_RCLICK || message == WM_ITEMSTREE_DELETEKEY) {
            seen.push_back({message, 0, wParam, lParam, NULL, 0});
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

// The check images come from the language module, as in the program.
class ItemsTree : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_hLang = LoadLibraryA("QXRLang.dll");
        ASSERT_NE(nullptr, s_hLang) << GetLastError();
    }
    static void TearDownTestSuite() { FreeLibrary(s_hLang); }

    void SetUp() override
    {
        // The resource handle is shared module state in MFC, so the old value is kept for
        // TearDown. The new one has to be in place before Intilize builds the images.
        m_hPrevious = AfxGetResourceHandle();
        AfxSetResourceHandle(s_hLang);
        // The window is visible because the painting test reads pixels from the tree's screen DC,
        // which has nothing to read for a hidden window.
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "tree test", WS_POPUP | WS_VISIBLE,
                                    CRect(0, 0, 320, 320), NULL, 0));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                    TVS_SHOWSELALWAYS,
                                CRect(0, 0, 300, 300), &parent, 5000));
        EXPECT_TRUE(tree.Intilize());
    }
    void TearDown() override
    {
        // Destroying the parent takes the child tree window with it, before the C++ objects are
        // destructed.
        parent.DestroyWindow();
        AfxSetResourceHandle(m_hPrevious);
    }

    HTREEITEM Add(const char* text, UINT state, HTREEITEM hParent = TVI_ROOT)
    {
        // Writes the state straight into the state-image bits, 12 bits up, so state 3 becomes
        // 0x3000. CheckItem is not involved, so nothing propagates and a test can start from any
        // combination.
        return tree.InsertItem(TVIF_TEXT | TVIF_STATE, text, 0, 0, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK,
                               0, hParent, TVI_LAST);
    }

    // R { A { a1 a2 } B { b1 } }, states given in that order as digits.
    void BuildSample(const char* states)
    {
        ASSERT_EQ(6u, strlen(states));
        // Handles from a tree that was emptied before are stale and must not stay in the list.
        items.clear();
        HTREEITEM r = Add("R", states[0] - '0');
        HTREEITEM a = Add("A", states[1] - '0', r);
        HTREEITEM a1 = Add("a1", states[2] - '0', a);
        HTREEITEM a2 = Add("a2", states[3] - '0', a);
        HTREEITEM b = Add("B", states[4] - '0', r);
        HTREEITEM b1 = Add("b1", states[5] - '0', b);
        items = {r, a, a1, a2, b, b1};
        // Expanding comes after the inserts, since an item without children cannot expand. The
        // mouse tests need it: only items under expanded parents have a rectangle to click on.
        for (HTREEITEM h : {r, a, b})
            tree.Expand(h, TVE_EXPAND);
    }
    // Gives the states in the order of items, the same form that BuildSample takes, so the two
    // strings can be compared digit by digit.
    std::string States() const
    {
        std::string s;
        for (HTREEITEM h : items)
            s += static_cast<char>('0' + tree.GetItemCheckState(h));
        return s;
    }

    CPoint StateIconPoint(HTREEITEM h) { return qxtest::StateIconPoint(tree, h); }

    // SendMessage returns after the tree has handled the click, so states and notifications can be
    // checked at once. The point is in client coordinates of the tree.
    void Click(UINT message, CPoint pt)
    {
        tree.SendMessage(message, message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    }

    static HMODULE s_hLang;
    HINSTANCE m_hPrevious = NULL;
    CRecordingParent parent;
    CItemsTreeWnd tree;
    std::vector<HTREEITEM> items;
};

HMODULE ItemsTree::s_hLang = NULL;

// The first four call CheckItem directly and notify nobody in the cases below; the last three go
// through window messages, where notifications arise.
enum Action { kCheck, kUncheck, kToggle, kRefresh, kLeftClickBox, kSpace, kRightClickBox };

TEST_F(ItemsTree, StatesAndPropagation)
{
    // Items: 0 R, 1 A, 2 a1, 3 a2, 4 B, 5 b1.
    struct Case
    {
        const char* name;
        // In the first case "111111" becomes "332111": a1 goes to 2, and its ancestors A and R go
        // from 1 to 3. In the fourth, "442222" becomes "431222": a2 is still ticked, so A falls
        // only from 4 to 3 and R keeps its 4.
        const char* before;
        Action action;
        int item;
        // CT_REFRESH works from the children and keeps the item's own tick: in "141111" A has no
        // set child, so 4 becomes 2, and R then becomes 3. A right click differs from a left one
        // in leaving the ancestors alone: ticking a1 in "111111" gives "112111", not "332111".
        const char* after;
        UINT notified;  // 0 = nothing
    } const kCases[] = {
        {"ticking a leaf makes every unchecked ancestor partial", "111111", kToggle, 2, "332111", 0},
        {"ticking the last unticked child of a partial parent", "332111", kCheck, 3, "342211", 0},
        {"clearing the only ticked child walks up to the root", "342111", kUncheck, 2, "111111", 0},
        {"clearing one of two ticked children stops at the parent", "442222", kUncheck, 2, "431222", 0},
        {"a checked ancestor becomes checked-with-contents", "211111", kCheck, 5, "411132", 0},
        {"a fixed parent is passed over by the upward walk", "151111", kToggle, 2, "352111", 0},
        {"a fixed parent keeps its state when its child is cleared", "152111", kUncheck, 2, "151111", 0},
        {"a fixed item is never changed", "111151", kToggle, 4, "111151", 0},
        {"check on a checked item returns at once", "112111", kCheck, 2, "112111", 0},
        {"uncheck on an unchecked item returns at once", "311111", kUncheck, 1, "311111", 0},
        {"no check box stays without one", "101111", kCheck, 1, "101111", 0},
        {"toggle swaps the partial states", "332111", kToggle, 1, "342111", 0},
        {"uncheck of checked-with-contents leaves partial", "342111", kUncheck, 1, "332111", 0},
        {"recompute with a set child", "112111", kRefresh, 1, "332111", 0},
        {"recompute with no set child", "141111", kRefresh, 1, "321111", 0},
        {"left click on the box toggles and notifies", "111111", kLeftClickBox, 5, "311132", ITN_CHECKCHANGED},
        {"left click on a fixed box changes nothing, tells nothing", "111151", kLeftClickBox, 4, "111151", 0},
        {"space toggles the selected item and notifies", "342111", kSpace, 2, "111111", ITN_CHECKCHANGED},
        {"space on a fixed item still notifies", "111151", kSpace, 4, "111151", ITN_CHECKCHANGED},
        {"right click on a partial box clears only it", "332111", kRightClickBox, 1, "312111", ITN_RCHECKCHANGED},
        {"right click on an unchecked box ticks only it", "111111", kRightClickBox, 2, "112111", ITN_RCHECKCHANGED},
        {"right click on a fixed box keeps it", "151111", kRightClickBox, 1, "151111", ITN_RCHECKCHANGED},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        tree.DeleteAllItems();
        BuildSample(c.before);
        // Cleared after the build, so that only what the action itself causes is counted.
        parent.seen.clear();
        HTREEITEM h = items[c.item];
        switch (c.action) {
        // CheckItem returns TRUE even where it changes nothing, as for a fixed item, an item
        // without a box or one already in the wanted state. FALSE is expected below for a NULL
        // item.
        case kCheck: EXPECT_TRUE(tree.CheckItem(h, CItemsTreeWnd::CT_CHECK)); break;
        case kUncheck: EXPECT_TRUE(tree.CheckItem(h, CItemsTreeWnd::CT_UNCHECK)); break;
        case kToggle: EXPECT_TRUE(tree.CheckItem(h, CItemsTreeWnd::CT_TOGGLE)); break;
        case kRefresh: EXPECT_TRUE(tree.CheckItem(h, CItemsTreeWnd::CT_REFRESH)); break;
        case kLeftClickBox: Click(WM_LBUTTONDOWN, StateIconPoint(h)); break;
        case kSpace:
            // The space key acts on the selected item, so the selection has to be set first.
            tree.SelectItem(h);
            tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
            break;
        case kRightClickBox: Click(WM_RBUTTONDOWN, StateIconPoint(h)); break;
        }
        EXPECT_EQ(c.after, States());
        if (c.action == kLeftClickBox || c.action == kRightClickBox) {
            EXPECT_EQ(h, tree.GetSelectedItem());
        }
        if (c.notified == 0) {
            EXPECT_TRUE(parent.seen.empty());
        } else {
            ASSERT_EQ(1u, parent.seen.size());
            EXPECT_EQ(c.notified, parent.seen[0].code);
            // The tree puts the notification code in wParam, where WM_NOTIFY usually carries the
            // control id, and leaves idFrom 0 although it was created with id 5000. A receiver has
            // to identify it by hwndFrom.
            EXPECT_EQ(c.notified, parent.seen[0].wParam);
            EXPECT_EQ(tree.GetSafeHwnd(), parent.seen[0].hwndFrom);
            EXPECT_EQ(0u, parent.seen[0].idFrom);
        }
    }
    EXPECT_FALSE(tree.CheckItem(NULL, CItemsTreeWnd::CT_CHECK));
    EXPECT_EQ(0u, tree.GetItemCheckState(NULL));
}

TEST_F(ItemsTree, RightClickWithCheckingOffOnlySelects)
{
    BuildSample("111111");
    tree.EnableRightClickCheckBox(FALSE);
    Click(WM_RBUTTONDOWN, StateIconPoint(items[2]));
    EXPECT_EQ("111111", States());
    EXPECT_EQ(items[2], tree.GetSelectedItem());
    // Not even WM_ITEMSTREE_RCLICK arrives for a click on the box; selection and focus still move.
    EXPECT_TRUE(parent.seen.empty());
    EXPECT_EQ(tree.GetSafeHwnd(), ::GetFocus());
}

TEST_F(ItemsTree, RightClickOnLabelAndDeleteKeyReachTheParent)
{
    BuildSample("111111");
    tree.SetItemData(items[3], 0x1234);
    CRect rc;
    // TRUE asks for the rectangle of the text alone, so its centre lies clear of the state icon
    // and the click counts as one on the label.
    ASSERT_TRUE(tree.GetItemRect(items[3], &rc, TRUE));
    Click(WM_RBUTTONDOWN, rc.CenterPoint());
    ASSERT_EQ(1u, parent.seen.size());
    EXPECT_EQ((UINT)WM_ITEMSTREE_RCLICK, parent.seen[0].message);
    EXPECT_EQ(reinterpret_cast<WPARAM>(items[3]), parent.seen[0].wParam);
    EXPECT_EQ(0x1234, parent.seen[0].lParam);
    EXPECT_EQ(items[3], tree.GetSelectedItem());
    EXPECT_EQ(tree.GetSafeHwnd(), ::GetFocus());

    parent.seen.clear();
    MSG msg = {tree.GetSafeHwnd(), WM_KEYDOWN, VK_DELETE, 0};
    // The walk offers the key to PreTranslateMessage of the tree and then of its parents, a stage
    // that SendMessage would bypass. TRUE means the key was consumed there.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(parent.GetSafeHwnd(), &msg));
    ASSERT_EQ(1u, parent.seen.size());
    EXPECT_EQ((UINT)WM_ITEMSTREE_DELETEKEY, parent.seen[0].message);
    EXPECT_EQ(6u, tree.GetCount()) << "the tree itself deletes nothing";
}

TEST_F(ItemsTree, WalksAndAllOperations)
{
    BuildSample("111151");
    tree.CheckAll();
    EXPECT_EQ("442252", States()) << "leaves 2, parents 4, the fixed item kept";

    std::vector<HTREEITEM> walked;
    // The fixed item B is not counted as checked and is skipped, yet the walk still goes down into
    // it and finds b1.
    for (HTREEITEM h = tree.GetFirstCheckedItem(); h != NULL; h = tree.GetNextCheckedItem(h))
        walked.push_back(h);
    std::vector<HTREEITEM> want = {items[0], items[1], items[2], items[3], items[5]};
    EXPECT_EQ(want, walked) << "parent, its subtree, then the next sibling";

    tree.UnCheckAll();
    EXPECT_EQ("111151", States());
    EXPECT_EQ(nullptr, tree.GetFirstCheckedItem());

    // Starting at "111151", the toggle sets A to 2 and R to 3. Ticking A's children then turns a1
    // and a2 to 2 and A to 4, while B and b1 are untouched: "342251".
    tree.CheckItem(items[1], CItemsTreeWnd::CT_TOGGLE);
    tree.CheckItemChildern(items[1]);
    EXPECT_EQ("342251", States());
    // b1 is last in walking order, so NULL follows it. After a2 the walk climbs to A and goes on
    // with its sibling B.
    EXPECT_EQ(nullptr, tree.GetNextItemEx(items[5]));
    EXPECT_EQ(items[4], tree.GetNextItemEx(items[3]));
}

TEST_F(ItemsTree, StateImagesComeFromTheLanguageModule)
{
    CImageList* pStates = tree.GetImageList(TVSIL_STATE);
    ASSERT_NE(nullptr, pStates);
    // State image indexes start at 1, as index 0 means no image, so six images reach up to state
    // 5.
    EXPECT_EQ(6, pStates->GetImageCount());

    CItemsTreeWnd plain;
    // Check boxes are switched off before Intilize, which then succeeds without attaching a state
    // image list.
    plain.EnableCheckBoxs(FALSE);
    ASSERT_TRUE(plain.Create(WS_CHILD, CRect(0, 0, 50, 50), &parent, 5001));
    EXPECT_TRUE(plain.Intilize());
    EXPECT_EQ(nullptr, plain.GetImageList(TVSIL_STATE));
}

TEST_F(ItemsTree, PaintsThroughAnOffscreenBitmap)
{
    BuildSample("121111");
    tree.SetBkColor(RGB(0x20, 0x60, 0xA0));
    tree.Invalidate();
    // Paints at once, so that the pixels read below are already up to date.
    tree.UpdateWindow();
    CRect rc;
    tree.GetClientRect(&rc);
    HDC hdc = ::GetDC(tree.GetSafeHwnd());
    // The lower right corner is background; the checked box shows its tick.
    EXPECT_EQ(RGB(0x20, 0x60, 0xA0), GetPixel(hdc, rc.right - 5, rc.bottom - 5));
    CPoint box = StateIconPoint(items[1]);
    CRect rcItem;
    tree.GetItemRect(items[1], &rcItem, FALSE);
    // The tick's exact position is not assumed: the search covers 16 pixels to each side of the
    // box over the full row height and stops at the first pixel in the tick colour.
    bool bTick = false;
    for (int x = box.x - 16; x <= box.x + 16 && !bTick; ++x)
        for (int y = rcItem.top; y < rcItem.bottom && !bTick; ++y)
            bTick = GetPixel(hdc, x, y) == RGB(0, 0, 200);
    ::ReleaseDC(tree.GetSafeHwnd(), hdc);
    EXPECT_TRUE(bTick);
}

// Pages map the tree's notification by code and control id, although the
// tree sends idFrom 0.
class CPageWithTree : public CWnd
{
public:
    int nChanges = 0;

protected:
    afx_msg void OnTreeCheckChanged(NMHDR*, LRESULT*) { ++nChanges; }
    DECLARE_MESSAGE_MAP()
};

// MFC takes the control id from the window in hwndFrom and not from idFrom, which is why the entry
// for 5000 matches.
BEGIN_MESSAGE_MAP(CPageWithTree, CWnd)
    ON_NOTIFY(ITN_CHECKCHANGED, 5000, &CPageWithTree::OnTreeCheckChanged)
END_MESSAGE_MAP()

TEST(ItemsTreeOnAPage, NotifyMapEntryMatchesTheTreesControlId)
{
    CPageWithTree page;
    ASSERT_TRUE(page.CreateEx(0, AfxRegisterWndClass(0), "page", WS_POPUP, CRect(0, 0, 200, 200), NULL, 0));
    CItemsTreeWnd tree;
    // Intilize is not called here: toggling needs only the state bits, not the images.
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 180, 180), &page, 5000));
    HTREEITEM h = tree.InsertItem(TVIF_TEXT | TVIF_STATE, "item", 0, 0, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK,
                                  0, TVI_ROOT, TVI_LAST);
    tree.SelectItem(h);
    tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(2u, tree.GetItemCheckState(h));
    EXPECT_EQ(1, page.nChanges);
    page.DestroyWindow();
}

// The saved file: an object array of CCheckStateString records.
const unsigned char kSavedStates[] = {
    0x02, 0x00,                                      // record count (16 bits)
    0xFF, 0xFF,                                      // new class tag
    0x00, 0x00,                                      // schema 0
    0x11, 0x00,                                      // class name length 17
    'C', 'C', 'h', 'e', 'c', 'k', 'S', 't', 'a', 't', 'e', 'S', 't', 'r', 'i', 'n', 'g',
    0x08, 'C', ':', '\\', 'M', 'a', 'i', 'l', 's',  // key: length byte, text
    0x03, 0x00, 0x00, 0x00,                          // state 3 (32 bits)
    0x01, 0x80,                                      // class tag 0x8000 | index 1
    0x05, 'I', 'n', 'b', 'o', 'x',                   // key
    0x02, 0x00, 0x00, 0x00,                          // state 2
};

TEST_F(ItemsTree, StateFileRoundTrip)
{
    HTREEITEM r = Add("Mails", 1);
    HTREEITEM inbox = Add("Inbox", 1, r);
    HTREEITEM sent = Add("Sent", 1, r);  // no key: not saved
    tree.SetCheckStringState(r, "C:\\Mails");
    tree.SetCheckStringState(inbox, "Inbox");
    // Ticking Inbox turns it to 2 and its parent to 3, which are the two states in the expected
    // bytes. The parent's record comes first.
    tree.CheckItem(inbox, CItemsTreeWnd::CT_TOGGLE);
    ASSERT_EQ(3u, tree.GetItemCheckState(r));

    const std::string path = qxtest::TestFolder() + "\\states.xsel";
    qxtest::WriteFileBytes(path, "an older file that is replaced");
    ASSERT_TRUE(tree.SaveCheckStateToFileEx(path.c_str()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kSavedStates), sizeof(kSavedStates)),
              qxtest::ReadFileBytes(path));

    // A fresh tree, keys first, then the file: only keyed items change.
    tree.DeleteAllItems();
    r = Add("Mails", 1);
    inbox = Add("Inbox", 1, r);
    sent = Add("Sent", 5, r);
    HTREEITEM other = Add("Other", 1, r);
    tree.SetCheckStringState(r, "C:\\Mails");
    tree.SetCheckStringState(inbox, "Inbox");
    tree.SetCheckStringState(other, "Unknown");
    // Records are matched to items by key. "Unknown" has no record and Sent has no key, so both
    // keep the states they were given.
    ASSERT_TRUE(tree.LoadCheckStateFromFile(path.c_str()));
    EXPECT_EQ(3u, tree.GetItemCheckState(r));
    EXPECT_EQ(2u, tree.GetItemCheckState(inbox));
    EXPECT_EQ(5u, tree.GetItemCheckState(sent));
    EXPECT_EQ(1u, tree.GetItemCheckState(other));

    // Deleted items take their keys with them.
    tree.DeleteAllItems();
    HTREEITEM lone = Add("Lone", 1);
    tree.CheckItem(lone, CItemsTreeWnd::CT_CHECK);
    ASSERT_TRUE(tree.SaveCheckStateToFileEx(path.c_str()));
    // With no keyed item left, the file is just a 16-bit count of 0. The explicit length is needed
    // because a plain literal would end at its first zero byte.
    EXPECT_EQ(std::string("\x00\x00", 2), qxtest::ReadFileBytes(path));
}

TEST_F(ItemsTree, DamagedStateFilesAreRefused)
{
    const std::string good(reinterpret_cast<const char*>(kSavedStates), sizeof(kSavedStates));
    std::string badState = good;
    // The last four bytes are the second record's state, low byte first, so this turns 2 into 9.
    badState[good.size() - 4] = 9;  // no such check state
    std::string otherClass = good;
    // Count, tag, schema and name length take two bytes each, so offset 8 is the first letter of
    // the class name.
    otherClass[8] = 'X';  // a class that does not exist
    struct Case
    {
        const char* name;
        // A first word of 0xFFFF announces a 32-bit count, so the huge case asks for 0x7FFFFFFF
        // records. The text case reads "[S" as the count 0x535B.
        std::string bytes;
    } const kCases[] = {
        {"empty", ""},
        {"truncated in the second record", good.substr(0, good.size() - 3)},
        {"count larger than the records", std::string("\x05\x00", 2) + good.substr(2)},
        {"unknown class", otherClass},
        {"state out of range", badState},
        {"huge count", std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6)},
        {"text instead of records", "[Settings]\r\nKey=Value\r\n"},
    };
    HTREEITEM r = Add("Mails", 1);
    HTREEITEM inbox = Add("Inbox", 1, r);
    tree.SetCheckStringState(r, "C:\\Mails");
    tree.SetCheckStringState(inbox, "Inbox");
    const std::string path = qxtest::TestFolder() + "\\damaged.xsel";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        qxtest::WriteFileBytes(path, c.bytes);
        EXPECT_FALSE(tree.LoadCheckStateFromFile(path.c_str()));
        // Loading is all or nothing. The truncated file and the one with a bad state both start
        // with a valid record giving Mails state 3, yet Mails must stay at 1.
        EXPECT_EQ(1u, tree.GetItemCheckState(r));
        EXPECT_EQ(1u, tree.GetItemCheckState(inbox));
    }
    EXPECT_FALSE(tree.LoadCheckStateFromFile((qxtest::TestFolder() + "\\missing.xsel").c_str()));
    EXPECT_FALSE(tree.SaveCheckStateToFileEx((qxtest::TestFolder() + "\\no such folder\\x.xsel").c_str()));
}

}  // namespace
