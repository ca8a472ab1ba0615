/*
 * Checks how a lazily filled tree loads an item's children when it is expanded or refreshed, and
 * what it shows meanwhile. A subclass of the control overrides its load hooks: a plan per item
 * says what a fill adds and returns, and each hook except the progress one appends a word to a
 * call list that the tests compare as one string. A completed fill runs in the order start,
 * populate, end, populated, with a question about reloading in front when an item with content is
 * opened again. Progress arrives on a second thread, so that record has its own lock, and two
 * events let the fill wait for that thread. The fixture puts the tree into a recording parent,
 * which shows the notifications that leave the control.
 */
#include "CLazyTreeCtrl.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ShellTestSupport.h"

namespace {

// A folder record as the shell tree keeps one: its elements are content.
class CFolderRecord : public CObArray
{
};

// The arguments of one OnLoadProgress call, kept in order of arrival.
struct ProgressCall
{
    BOOL fromStart;
    int total;
    int done;
};

// The hooks look plans up with operator[], so an item without an entry gets the default one: no
// children added, TRUE returned, no reload.
class CTestLazyTree : public CLazyTreeCtrl
{
public:
    // What a fill of each item adds and answers.
    struct Plan
    {
        int children = 0;
        BOOL result = TRUE;
        bool reload = false;
    };
    std::map<HTREEITEM, Plan> plans;
    std::vector<std::string> calls;
    std::vector<ProgressCall> progress;
    // Guards the progress list and loadingThread while OnLoadProgress writes them, since that hook
    // runs on a different thread from the test.
    std::mutex progressLock;
    CString placeholderText;
    bool placeholderIsLastChild = false;
    DWORD loadingThread = 0;
    // Owns the records whose raw addresses the items carry in lParam. Each is allocated
    // separately, so the addresses stay valid when the vector grows, and deleting an item does not
    // free its record here.
    std::vector<std::unique_ptr<CFolderRecord>> records;
    // Both events are NULL except in the first test. A non-null hSeenReport turns PopulateItem
    // into an exchange with the loading thread.
    HANDLE hSeenReport = NULL;
    HANDLE hSeenWakeUps = NULL;
    COLORREF iconAreaWhileFilling = CLR_INVALID;
    bool textShownWhileFilling = false;
    bool probePlaceholder = false;
    CPoint iconProbe;
    CRect textProbe;

    HTREEITEM AddFolder(const char* text, HTREEITEM hParent)
    {
        records.push_back(std::make_unique<CFolderRecord>());
        TVINSERTSTRUCTA ins = {};
        ins.hParent = hParent;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM | TVIF_STATE;
        ins.item.pszText = const_cast<char*>(text);
        // Claims children before there are any: this gives the item its button and lets a first
        // expansion reach the control's fill.
        ins.item.cChildren = 1;
        ins.item.lParam = reinterpret_cast<LPARAM>(records.back().get());
        ins.item.state = INDEXTOSTATEIMAGEMASK(1);
        ins.item.stateMask = TVIS_STATEIMAGEMASK;
        return InsertItem(&ins);
    }

    // Looks at the placeholder while it exists; by the time Expand returns it has been removed, so
    // text and position must be noted here.
    void OnLoadStart(HTREEITEM hPlaceholder) override
    {
        calls.push_back("start");
        placeholderText = GetItemText(hPlaceholder);
        HTREEITEM hParent = GetParentItem(hPlaceholder);
        HTREEITEM hLast = NULL;
        // A top-level placeholder has no parent item, so its siblings are then walked from the
        // root item. The last one visited is the last child.
        for (HTREEITEM h = hParent ? GetChildItem(hParent) : GetRootItem(); h; h = GetNextSiblingItem(h))
            hLast = h;
        placeholderIsLastChild = hLast == hPlaceholder;
        CRect rcText;
        // GetItemRect fails for an item that is not visible, and the probes then keep their former
        // values. With TRUE it returns the text's rectangle only, so the icon is reached by going
        // left: text starting at x = 40 puts the icon probe at x = 29.
        if (probePlaceholder && GetItemRect(hPlaceholder, &rcText, TRUE)) {
            // The middle of the icon area, and the text.
            iconProbe = CPoint(rcText.left - 3 - 8, rcText.CenterPoint().y);
            textProbe = rcText;
        }
    }
    void OnLoadProgress(BOOL bFromStart, int nTotal, int nDone) override
    {
        std::lock_guard<std::mutex> lock(progressLock);
        loadingThread = GetCurrentThreadId();
        progress.push_back({bFromStart, nTotal, nDone});
        // Fires on exactly the second call, which releases the first wait in PopulateItem.
        if (hSeenWakeUps != NULL && progress.size() == 2)
            SetEvent(hSeenWakeUps);
        // Matches the state after SetProgress(3, 1) and AddProgress(2), since 1 + 2 = 3 of 3.
        if (hSeenReport != NULL && nTotal == 3 && nDone == 3)
            SetEvent(hSeenReport);
    }
    void OnLoadEnd() override { calls.push_back("end"); }
    BOOL ReloadOnExpand(HTREEITEM hItem) override
    {
        calls.push_back("reload?");
        return plans[hItem].reload;
    }
    BOOL PopulateItem(HTREEITEM hItem) override
    {
        calls.push_back("populate");
        // Reads the pixels as they stand in the middle of the fill. No repaint is asked for, so
        // the result is what the control itself had drawn by then.
        if (probePlaceholder) {
            HDC hdc = ::GetDC(m_hWnd);
            iconAreaWhileFilling = GetPixel(hdc, iconProbe.x, iconProbe.y);
            textShownWhileFilling = false;
            // One pixel of exactly the window text colour anywhere in the text's rectangle is
            // enough to count the text as shown.
            for (int y = textProbe.top; y < textProbe.bottom; ++y)
                for (int x = textProbe.left; x < textProbe.right; ++x)
                    textShownWhileFilling = textShownWhileFilling || GetPixel(hdc, x, y) == GetSysColor(COLOR_WINDOWTEXT);
            ::ReleaseDC(m_hWnd, hdc);
        }
        if (hSeenReport != NULL) {
            // The first two reports must be recorded before the numbers change, or they could
            // already carry a total of 3 where the test expects the initial 1. The second wait
            // keeps the fill from ending before the final numbers were reported. Each wait gives
            // up after five seconds and fails the test without hanging it.
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hSeenWakeUps, 5000)) << "the two first wake-ups";
            SetProgress(3, 1);
            AddProgress(2);
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hSeenReport, 5000)) << "the loading thread reports";
        }
        const Plan& plan = plans[hItem];
        for (int i = 0; i < plan.children; ++i)
            AddFolder(("child " + std::to_string(i)).c_str(), hItem == TVI_ROOT ? TVI_ROOT : hItem);
        return plan.result;
    }
    BOOL OnItemPopulated(HTREEITEM) override
    {
        calls.push_back("populated");
        return TRUE;
    }
};

// The parent window is destroyed in TearDown, and the tree's window with it, while both C++
// objects still exist and can handle their last messages.
class LazyTree : public ::testing::Test
{
protected:
    LazyTree() : parent(TVN_LAST, TVN_FIRST) {}  // TVN_* codes are negative: records them all

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTop(320, 320));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                CRect(0, 0, 300, 300), &parent, 5000));
        tree.Intilize();
    }
    void TearDown() override { parent.DestroyWindow(); }

    // Joins the recorded words with single spaces, as in "start populate end populated"; no calls
    // give an empty string.
    std::string Calls() const
    {
        std::string s;
        for (const std::string& c : tree.calls)
            s += (s.empty() ? "" : " ") + c;
        return s;
    }
    // Counts direct children only. NULL counts the top-level items.
    int ChildCount(HTREEITEM h) const
    {
        int n = 0;
        for (HTREEITEM c = tree.GetChildItem(h); c; c = tree.GetNextSiblingItem(c))
            ++n;
        return n;
    }
    // Returns the flag behind the button, which is independent of the real children: a folder
    // never filled has the flag 1 and a ChildCount of 0.
    int ChildFlag(HTREEITEM h) const
    {
        TVITEMA item = {};
        item.mask = TVIF_CHILDREN;
        item.hItem = h;
        tree.GetItem(&item);
        return item.cChildren;
    }
    bool Expanded(HTREEITEM h) const { return (tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }

    CRecordingParent parent;
    CTestLazyTree tree;
};

TEST_F(LazyTree, FirstExpansionFillsBehindALoadingItem)
{
    HTREEITEM folder = tree.AddFolder("folder", TVI_ROOT);
    tree.plans[folder].children = 2;
    tree.hSeenReport = CreateEventA(NULL, TRUE, FALSE, NULL);
    tree.hSeenWakeUps = CreateEventA(NULL, TRUE, FALSE, NULL);
    // Forgets what creating the tree and inserting the folder sent, so that only messages of the
    // expansion are checked.
    parent.seen.clear();

    EXPECT_TRUE(tree.Expand(folder, TVE_EXPAND));
    EXPECT_EQ("start populate end populated", Calls());
    EXPECT_STREQ("Loading...", tree.placeholderText);
    EXPECT_TRUE(tree.placeholderIsLastChild);
    EXPECT_EQ(2, ChildCount(folder)) << "the placeholder is gone";
    EXPECT_TRUE(Expanded(folder));
    EXPECT_EQ(1, ChildFlag(folder));
    for (const SeenMessage& m : parent.seen) {
        EXPECT_NE((UINT)TVN_ITEMEXPANDINGA, m.code) << "the expansion notifications stay in the control";
        EXPECT_NE((UINT)TVN_ITEMEXPANDEDA, m.code);
    }

    // Both events start signalled: the start wake-up first, then a progress
    // one; the fill's own report arrives later on the same thread.
    ASSERT_GE(tree.progress.size(), 3u);
    // The control starts a fill at 0 of 1. Only the fill's own numbers raise this to 3 of 3, which
    // is why the last entry is checked and not a fixed index.
    EXPECT_TRUE(tree.progress[0].fromStart);
    EXPECT_EQ(1, tree.progress[0].total);
    EXPECT_EQ(0, tree.progress[0].done);
    EXPECT_FALSE(tree.progress[1].fromStart);
    EXPECT_EQ(1, tree.progress[1].total);
    EXPECT_EQ(3, tree.progress.back().total);
    EXPECT_EQ(3, tree.progress.back().done);
    EXPECT_NE(GetCurrentThreadId(), tree.loadingThread);
    CloseHandle(tree.hSeenReport);
    CloseHandle(tree.hSeenWakeUps);
    tree.hSeenReport = tree.hSeenWakeUps = NULL;

    // Collapsing does nothing; expanding again with content shows it as it is.
    tree.calls.clear();
    tree.Expand(folder, TVE_COLLAPSE);
    tree.SelectItem(folder);
    // A tree view sends its expansion notifications for TVM_EXPAND only the first time an item is
    // expanded, but for the keyboard every time. The key therefore goes to the selected item,
    // where a second Expand call would not ask about reloading.
    tree.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);  // the user opens it again
    EXPECT_TRUE(Expanded(folder));
    EXPECT_EQ("reload?", Calls());
    EXPECT_EQ(2, ChildCount(folder));
}

TEST_F(LazyTree, WhatAFillLeavesBehind)
{
    // The result matters only when nothing was added. FALSE then leaves the folder collapsed with
    // its flag at 1, so it can be tried again, while TRUE clears the flag. With two children both
    // results end the same way.
    struct Case
    {
        const char* name;
        int children;
        BOOL result;
        bool expanded;
        int childFlag;
    } const kCases[] = {
        {"nothing added, FALSE: shown collapsed, button kept", 0, FALSE, false, 1},
        {"nothing added, TRUE: loses its button", 0, TRUE, true, 0},
        {"children added, TRUE", 2, TRUE, true, 1},
        {"children added, FALSE: left as it is", 2, FALSE, true, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        tree.DeleteAllItems();
        HTREEITEM folder = tree.AddFolder("folder", TVI_ROOT);
        // Assigns the whole plan, since a new item may receive the handle of a deleted one and
        // would otherwise inherit its entry.
        tree.plans[folder] = {c.children, c.result, false};
        tree.Expand(folder, TVE_EXPAND);
        EXPECT_EQ(c.children, ChildCount(folder));
        EXPECT_EQ(c.expanded, Expanded(folder));
        EXPECT_EQ(c.childFlag, ChildFlag(folder));
    }
}

TEST_F(LazyTree, ReloadOnExpandRefillsContent)
{
    HTREEITEM folder = tree.AddFolder("folder", TVI_ROOT);
    tree.plans[folder] = {3, TRUE, true};
    tree.Expand(folder, TVE_EXPAND);
    ASSERT_EQ(3, ChildCount(folder));
    HTREEITEM first = tree.GetChildItem(folder);
    tree.SetCheckStringState(first, "C:\\first");

    tree.calls.clear();
    tree.Expand(folder, TVE_COLLAPSE);
    tree.SelectItem(folder);
    tree.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    // The question comes first, and only its TRUE starts a new fill. A count of 3 and not 6 shows
    // that the old children were removed.
    EXPECT_EQ("reload? start populate end populated", Calls());
    EXPECT_EQ(3, ChildCount(folder)) << "deleted, then filled again";
}

TEST_F(LazyTree, RefreshItemAndRoot)
{
    tree.plans[TVI_ROOT].children = 2;
    tree.RefreshRoot();
    EXPECT_EQ("start populate end populated", Calls());
    HTREEITEM top = tree.GetRootItem();
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(2, ChildCount(NULL));
    // After a refill of the root the view stands at its first item.
    EXPECT_EQ(top, tree.GetFirstVisibleItem());

    // Without a child flag nothing happens, filled or not.
    TVITEMA item = {};
    item.mask = TVIF_CHILDREN;
    item.hItem = top;
    item.cChildren = 0;
    tree.SetItem(&item);
    tree.calls.clear();
    tree.RefreshItem(top);
    EXPECT_EQ("", Calls());

    HTREEITEM second = tree.GetNextSiblingItem(top);
    tree.plans[second].children = 1;
    tree.Expand(second, TVE_EXPAND);
    ASSERT_EQ(1, ChildCount(second));
    // The plan grows from one child to four, so a refresh that kept the old child would count 5.
    tree.plans[second].children = 4;
    tree.calls.clear();
    tree.RefreshItem(second);
    EXPECT_EQ("start populate end populated", Calls());
    EXPECT_EQ(4, ChildCount(second));

    // TVI_ROOT passed to RefreshItem refills the top level too: the two items there are replaced
    // by one.
    tree.plans[TVI_ROOT].children = 1;
    tree.RefreshItem(TVI_ROOT);
    EXPECT_EQ(1, ChildCount(NULL));
}

// An item has content if it has child items or if the record in its item data has elements; either
// is enough.
TEST_F(LazyTree, EmptyItems)
{
    EXPECT_TRUE(tree.IsItemEmpty(TVI_ROOT));
    HTREEITEM folder = tree.AddFolder("folder", TVI_ROOT);
    // This overload of InsertItem sets only the text, so the item data stays 0 and there is no
    // record to look into.
    HTREEITEM bare = tree.InsertItem("no record", folder);
    struct Case
    {
        const char* name;
        HTREEITEM item;
        bool empty;
    } const kCases[] = {
        {"root with an item", TVI_ROOT, false},
        {"TVI_LAST stands for the root", TVI_LAST, false},
        {"record without elements, with a child", folder, false},
        {"no record", bare, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.empty, tree.IsItemEmpty(c.item) != FALSE);
    }
    tree.DeleteChildren(folder);
    EXPECT_TRUE(tree.IsItemEmpty(folder));
    // The null pointer raises the record's element count from 0 to 1. What the element is does not
    // matter, only that it is there.
    reinterpret_cast<CObArray*>(tree.GetItemData(folder))->Add(nullptr);
    EXPECT_FALSE(tree.IsItemEmpty(folder)) << "elements count as content";
}

TEST_F(LazyTree, ShowLoadingCoversThePlaceholderIcon)
{
    // A normal image list whose only image is solid red.
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24, 1, 1));
    HDC hScreen = ::GetDC(NULL);
    HDC hMem = CreateCompatibleDC(hScreen);
    HBITMAP hRed = CreateCompatibleBitmap(hScreen, 16, 16);
    HGDIOBJ hOld = SelectObject(hMem, hRed);
    RECT all = {0, 0, 16, 16};
    HBRUSH hBrush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(hMem, &all, hBrush);
    DeleteObject(hBrush);
    // The bitmap has to leave the memory DC before it is handed to ImageList_Add, which cannot use
    // one that is still selected.
    SelectObject(hMem, hOld);
    DeleteDC(hMem);
    ::ReleaseDC(NULL, hScreen);
    // The image list copies the pixels, so the bitmap can be deleted right after; the first image
    // gets index 0.
    ASSERT_EQ(0, ImageList_Add(images.GetSafeHandle(), hRed, NULL));
    DeleteObject(hRed);
    tree.SetImageList(&images, TVSIL_NORMAL);
    // A background unlike the red image and the usual window colours, so the icon probe tells
    // painted-over from both.
    tree.SetBkColor(RGB(0x10, 0x80, 0x40));

    struct Case
    {
        const char* name;
        BOOL showLoading;
        bool textShown;
    } const kCases[] = {
        {"with show loading the text shows and the icon area is painted over", TRUE, true},
        {"without it the placeholder never shows", FALSE, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        tree.DeleteAllItems();
        tree.m_bShowLoading = c.showLoading;
        HTREEITEM folder = tree.AddFolder("folder", TVI_ROOT);
        tree.plans[folder].children = 1;
        // Draws the folder before the expansion, so no older pending paint is mixed into what the
        // probes read.
        tree.UpdateWindow();
        tree.probePlaceholder = true;
        tree.Expand(folder, TVE_EXPAND);
        EXPECT_EQ(RGB(0x10, 0x80, 0x40), tree.iconAreaWhileFilling) << "never the red image";
        EXPECT_EQ(c.textShown, tree.textShownWhileFilling);
        tree.SetImageList(&images, TVSIL_NORMAL);
    }
    // The tree belongs to the fixture and outlives the local image list, so it must let go of the
    // list first.
    tree.SetImageList(NULL, TVSIL_NORMAL);
}

}  // namespace
