/*
 * Checks the folder page first through its static helpers, with tables of masks, bar widths and
 * splitter positions, and then as a live window. The live tests follow one path: files, rules or
 * saved settings are put in place, AddPages and Show bring the page up, and WaitForSizeCount lets
 * the size thread finish before totals are read or rules are changed. Rules and sizes live in the
 * global theBackupManager, which page and tests share. Clicks and menu commands are sent as window
 * messages, so the page's own handlers do the work.
 */
#include <gtest/gtest.h>

#include "CFileFiltersObj.h"
#include "TestSupport.h"
#include "CFolderTreeCtrl.h"
#include "CShellListCtrl.h"
#include "DataPagesFixture.h"
#include "LaterDialogs.h"
#include "resource.h"

namespace {

// The map holds the bare pointer. Adding the same folder twice would replace the entry without
// deleting the first rule, so callers use a new folder each time.
void AddRule(const CString& folder, int mode, const char* include, const char* exclude)
{
    CFileFiltersObj* pRule = new CFileFiltersObj;
    pRule->m_nMode = mode;
    pRule->m_csIncludeMasks = include;
    pRule->m_csExcludeMasks = exclude;
    theBackupManager.m_ProjectDataManager.m_mapFileFilters.SetAt(folder, pRule);
}

// Gives NULL for a folder without a rule: pObject stays NULL when the lookup fails, and
// dynamic_cast passes NULL through. The tests dereference the result at once, so they ask only for
// folders they have added.
CFileFiltersObj* Rule(const CString& folder)
{
    CObject* pObject = NULL;
    theBackupManager.m_ProjectDataManager.m_mapFileFilters.Lookup(folder, pObject);
    return dynamic_cast<CFileFiltersObj*>(pObject);
}

// Reads by position, not by command ID, because the tests look at the order of the items. The
// buffer starts empty, so a position that does not exist gives "".
CString MenuText(CMenu* pMenu, int position)
{
    char text[MAX_PATH] = "";
    ::GetMenuStringA(pMenu->m_hMenu, position, text, MAX_PATH, MF_BYPOSITION);
    return text;
}

// GetMenuState returns all bits set for a position that does not exist, and that reads as greyed
// here. A TRUE therefore means something only for an item known to be there.
BOOL IsGreyed(CMenu* pMenu, int position)
{
    return (::GetMenuState(pMenu->m_hMenu, position, MF_BYPOSITION) & MF_GRAYED) != 0;
}

// The zero high word and zero lParam are the form of a menu command. SendMessage returns after the
// handler has run, so the effects can be checked on the next line.
void Command(CWnd* pPage, UINT nID)
{
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

// GetWindowRect answers in screen coordinates; they are turned into the parent's client
// coordinates so that positions can be compared with its client rectangle.
CRect ChildOf(CWnd* pParent, CWnd* pChild)
{
    CRect rc;
    pChild->GetWindowRect(&rc);
    pParent->ScreenToClient(&rc);
    return rc;
}

}  // namespace

TEST(MyFoldersMasks, ExtensionsJoinTheRuleMasksOnce)
{
    struct Case
    {
        const char* mask;
        const char* extension;
        BOOL include;
        const char* after;
        BOOL changed;
    };
    // The mask is edited in place and the result tells whether it changed. "*.doc;" plus ".txt"
    // gives "*.doc;*.txt" without doubling the semicolon, while an extension already in the mask,
    // or an empty one, leaves the text as it was and returns FALSE.
    const Case kCases[] = {
        {"*.*", ".txt", TRUE, "*.txt", TRUE},
        {"*.doc", ".txt", TRUE, "*.doc;*.txt", TRUE},
        {"*.doc;", ".txt", TRUE, "*.doc;*.txt", TRUE},
        {"", ".txt", TRUE, "*.txt", TRUE},
        {"*.doc;*.txt", ".txt", TRUE, "*.doc;*.txt", FALSE},
        {"*.doc", "", TRUE, "*.doc", FALSE},
        // Only an include mask gives up its "everything".
        {"*.*", ".tmp", FALSE, "*.*;*.tmp", TRUE},
        {"*.bak", ".tmp", FALSE, "*.bak;*.tmp", TRUE},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(std::string(k.mask) + " + " + k.extension);
        CString mask = k.mask;
        EXPECT_EQ(k.changed, CKPage_DataFolderView::AddExtensionToMask(mask, k.extension, k.include));
        EXPECT_STREQ(k.after, mask);
    }
    // The extension starts at the last dot and includes it, so "a.tar.gz" gives ".gz". A name
    // without a dot gives "", the same empty extension that leaves a mask alone in the table
    // above.
    EXPECT_STREQ(".txt", CKPage_DataFolderView::ExtensionOf("notes.txt"));
    EXPECT_STREQ(".gz", CKPage_DataFolderView::ExtensionOf("a.tar.gz"));
    EXPECT_STREQ("", CKPage_DataFolderView::ExtensionOf("README"));
}

TEST(MyFoldersLoadingBar, WidthsWithoutAndWithATotal)
{
    // The first argument is the total and 0 means it is unknown. The bar then grows by smaller and
    // smaller amounts per step: 8 pixels after 1, 34 after 5, 47 after 10.
    EXPECT_EQ(0, CFolderTreeCtrl::LoadingBarWidth(0, 0));
    EXPECT_EQ(8, CFolderTreeCtrl::LoadingBarWidth(0, 1));
    EXPECT_EQ(34, CFolderTreeCtrl::LoadingBarWidth(0, 5));
    EXPECT_EQ(47, CFolderTreeCtrl::LoadingBarWidth(0, 10));
    int previous = 0;
    // Single steps up to 100, where the width changes fastest, then strides of 997 to reach large
    // counts quickly. Without a total the bar may never shrink, and never reach 50, which would
    // look finished.
    for (int done = 1; done <= 100000; done += done < 100 ? 1 : 997) {
        const int width = CFolderTreeCtrl::LoadingBarWidth(0, done);
        ASSERT_GE(width, previous) << done;
        ASSERT_LT(width, 50) << done;
        previous = width;
    }
    // With a total the width is the done share of 50 pixels: 5 of 10 gives 25, and 10 of 10 fills
    // the bar.
    EXPECT_EQ(25, CFolderTreeCtrl::LoadingBarWidth(10, 5));
    EXPECT_EQ(50, CFolderTreeCtrl::LoadingBarWidth(10, 10));
}

TEST(MyFoldersSplitter, SavedPositionIsClamped)
{
    struct Case
    {
        int saved, templateX, right, expected;
    };
    // With the right edge at 700, a bar at 500 leaves the list 200 pixels and stays. At 501 only
    // 199 are left, so the bar goes to 700 - 201 = 499, one pixel further left than the limit
    // itself.
    const Case kCases[] = {
        {100, 150, 700, 150},  // left of the template's place
        {300, 150, 700, 300},
        {500, 150, 700, 500},  // exactly the list's room
        {501, 150, 700, 499},
        {5000, 150, 700, 499},
    };
    for (const Case& k : kCases)
        EXPECT_EQ(k.expected, CKPage_DataFolderView::ClampSplitterPosition(k.saved, k.templateX, k.right)) << k.saved;
}

TEST_F(DataPages, MyFoldersFirstActivationPlacesTheSplitterAndNarrowingKeepsTheListRoom)
{
    // Far beyond the right edge, so the first activation has to clamp it.
    theGlobals.m_Registry.ShellSplitter = 5000;
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    CKPage_DataFolderView* pPage = MyFolders();
    ASSERT_NE(nullptr, pPage->GetTree());
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "my_folders_page");
    CRect rcClient;
    pPage->GetClientRect(&rcClient);
    CRect split = ChildOf(pPage, &pPage->GetSplitter());
    // The same right - 201 as in the clamp table, now measured on the real window. The clamped
    // value must also replace the 5000 in the settings.
    EXPECT_EQ(rcClient.right - 201, split.left);
    EXPECT_EQ(split.left, theGlobals.m_Registry.ShellSplitter);
    CRect tree = ChildOf(pPage, pPage->GetTree());
    CRect list = ChildOf(pPage, pPage->GetList());
    EXPECT_TRUE(pPage->GetTree()->IsWindowVisible());
    EXPECT_TRUE(pPage->GetList()->IsWindowVisible());
    EXPECT_TRUE(pPage->GetSplitter().IsWindowVisible());
    EXPECT_LE(tree.right, split.left);
    EXPECT_GE(list.left, split.right);
    // The gaps are taken before the resize, so the later checks can show that both panes moved
    // with the bar and not merely that they do not overlap it.
    const int treeGap = split.left - tree.right;
    const int listGap = list.left - split.right;

    // Narrower by 150: the bar moves left so that the list keeps 200 pixels,
    // and both panes follow it.
    m_wnd.host.MoveWindow(0, 0, kClientWidth - 150, kClientHeight);
    pPage->GetClientRect(&rcClient);
    split = ChildOf(pPage, &pPage->GetSplitter());
    // After a resize it is the bar's right edge that stands 200 from the client edge, whereas the
    // first placement is measured from its left edge.
    EXPECT_EQ(rcClient.right - 200, split.right);
    tree = ChildOf(pPage, pPage->GetTree());
    list = ChildOf(pPage, pPage->GetList());
    EXPECT_EQ(treeGap, split.left - tree.right);
    EXPECT_EQ(listGap, list.left - split.right);
    // The drag limits must follow the new width too, or the user could pull the bar back into the
    // list's 200 pixels.
    EXPECT_EQ(CKPage_DataFolderView::kMinTreeWidth, pPage->GetSplitter().m_nMin);
    EXPECT_EQ(rcClient.right - CKPage_DataFolderView::kMinListWidth, pPage->GetSplitter().m_nMax);

    // The page remembers where the bar stood when it goes.
    const int left = split.left;
    // The position is copied beforehand because pPage must not be used once its page is destroyed.
    // The second argument is the fresh page handed to the host in its place.
    m_wnd.host.DestroyPage(CKPage_DataFolderView::kPageId, new CKPage_DataFolderView);
    EXPECT_EQ(left, theGlobals.m_Registry.ShellSplitter);
}

TEST_F(DataPages, MyFoldersSavedPositionLeftOfTheTemplateTakesTheTemplatePlace)
{
    // Zero lies left of the template's place, so the lower limit of the clamp applies; the
    // corrected position is then written back to the settings.
    theGlobals.m_Registry.ShellSplitter = 0;
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    CKPage_DataFolderView* pPage = MyFolders();
    const CRect place = ChildOf(pPage, pPage->GetDlgItem(IDC_DATA_TREE_PLACE));
    const CRect split = ChildOf(pPage, &pPage->GetSplitter());
    EXPECT_EQ(place.right, split.left) << "the bar stays where the template put it";
    EXPECT_EQ(split.left, theGlobals.m_Registry.ShellSplitter);
}

TEST_F(DataPages, MyFoldersLoadingBarIsDrawnBesideTheLoadingItem)
{
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    CFolderTreeCtrl* pTree = MyFolders()->GetTree();
    HTREEITEM hItem = pTree->GetRootItem();
    ASSERT_NE(nullptr, hItem);
    CRect text;
    // TRUE asks for the rectangle of the text alone, since the bar is placed 3 pixels after the
    // text and not after the whole row.
    ASSERT_TRUE(pTree->GetItemRect(hItem, &text, TRUE));
    pTree->OnLoadStart(hItem);
    const CRect frame = pTree->GetBarFrame();
    EXPECT_EQ(text.right + 3, frame.left);
    // A fill of at most 50 pixels with a margin of 3 on either side gives 56.
    EXPECT_EQ(56, frame.Width());
    EXPECT_LE(frame.Height(), 16);
    EXPECT_EQ(0, pTree->GetBarFill().Width());

    pTree->OnLoadProgress(TRUE, 0, 5);  // a wake-up only: nothing drawn
    EXPECT_EQ(0, pTree->GetBarFill().Width());
    // No total and 5 done give 34 pixels, the same figure as in the width test.
    pTree->OnLoadProgress(FALSE, 0, 5);
    const CRect fill = pTree->GetBarFill();
    EXPECT_EQ(frame.left + 3, fill.left);
    EXPECT_EQ(frame.top + 3, fill.top);
    EXPECT_EQ(34, fill.Width());
    // The pixels are read back from the window itself, so this proves the drawing and not just the
    // stored rectangles: red inside the fill, black on the frame's left edge.
    HDC hDC = ::GetDC(pTree->m_hWnd);
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(hDC, fill.left + 10, fill.top + 1));
    EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(hDC, frame.left, frame.top + 2));
    ::ReleaseDC(pTree->m_hWnd, hDC);
    pTree->OnLoadEnd();
    pTree->OnLoadProgress(FALSE, 0, 6);  // after the end: no brushes, no drawing
    // Still the 34 pixels of step 5, so step 6 did not touch the stored fill either.
    EXPECT_EQ(34, pTree->GetBarFill().Width());
}

TEST_F(DataPages, MyFoldersDamagedSelectionIsReportedAndTheCountStillRuns)
{
    // A good selection file to damage: one ticked folder.
    const std::string root = MakeTree();
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    TickWithSpace(Reach(root));
    WaitForSizeCount();
    ASSERT_EQ(0, theBackupManager.SaveSelections());
    const std::string path = JobFile("ShellV2.xsel").GetString();
    const std::string good = qxtest::ReadFileBytes(path);
    // The cuts below need a file of some length, so that half of it is neither empty nor next to
    // nothing.
    ASSERT_GT(good.size(), 8u);

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The length 11 is given explicitly because the bytes contain zeros: 4 for the count and 7 for
    // "garbage". Without it the string would end after the first byte.
    const Case kCases[] = {
        {"empty", std::string()},
        {"garbage after a count", std::string("\x05\x00\x00\x00garbage", 11)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last byte missing", good.substr(0, good.size() - 1)},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        qxtest::WriteFileBytes(path, k.bytes);
        // A stale value that no count would give here. Finding 0 afterwards proves that the count
        // ran and stored its result despite the damaged file.
        theBackupManager.SetItemSize(999, CDataShellFolders::kSizeSlot, CString());
        qxtest::ScriptedPrompts prompts;
        // One answer for the one expected box.
        prompts.Answer(IDOK);
        // New pages make the selection file be read again; the old tree would still have its ticks
        // in memory.
        RebuildPages();
        ASSERT_TRUE(Show(CKPage_DataView::kPageId));
        ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
        WaitForSizeCount();
        // Checked with ASSERT because the next line indexes the first entry.
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ("Failed to build tree, please try again", prompts.Seen()[0].text);
        EXPECT_EQ(0u, theBackupManager.GetItemSize(CDataShellFolders::kSizeSlot, CString())) << "the count ran";
        CFolderTreeCtrl* pTree = MyFolders()->GetTree();
        // Neither ticked nor partly ticked: what could be read before the damage must not leave
        // half a selection behind.
        EXPECT_FALSE(pTree->IsItemCheckedOrSubChecked(Reach(root)));
    }

    // The good file again: the tick comes back and nobody is asked anything.
    qxtest::WriteFileBytes(path, good);
    // No answers are scripted this time, as a whole file must load without a box.
    qxtest::ScriptedPrompts prompts;
    RebuildPages();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    EXPECT_TRUE(prompts.Seen().empty());
    EXPECT_TRUE(MyFolders()->GetTree()->IsItemChecked(Reach(root)));
    EXPECT_EQ(19u, theBackupManager.GetItemSize(CDataShellFolders::kSizeSlot, CString()));
}

TEST_F(DataPages, MyFoldersMissingSelectionLeavesTheTreeUntickedWithoutAWord)
{
    qxtest::ScriptedPrompts prompts;  // any box fails the test
    // A job converted from the previous version: its marks are worked out
    // on the first activation, once.
    theBackupManager.m_ProjectDataManager.m_bImportedSelection = TRUE;
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    EXPECT_TRUE(prompts.Seen().empty());
    EXPECT_FALSE(theBackupManager.m_ProjectDataManager.m_bImportedSelection);
    EXPECT_EQ(CKPage_DataFolderView::kPageId, (UINT)theBackupManager.m_nCurrentDataPage);
    // Activation also steers the host: it records the current page, sets both the next and the
    // previous override and adds the page's own entry to the side bar.
    EXPECT_EQ((UINT)2033, m_wnd.host.GetNextOverride());
    EXPECT_EQ((UINT)2174, m_wnd.host.GetPreviousOverride());
    ASSERT_FALSE(m_wnd.sideBar.empty());
    EXPECT_EQ(std::make_pair(1, (UINT)CKPage_DataFolderView::kPageId), m_wnd.sideBar.back());
}

TEST_F(DataPages, MyFoldersTickedFolderIsCountedSavedAndReadBack)
{
    const std::string root = MakeTree();
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    HTREEITEM hRoot = Reach(root);
    ASSERT_NE(nullptr, hRoot);
    TickWithSpace(hRoot);
    CFolderTreeCtrl* pTree = MyFolders()->GetTree();
    // The folder ticked with the space key takes its contents along, while its parent becomes
    // partial because only part of it is selected.
    EXPECT_EQ((UINT)CItemsTreeWnd::CHECK_CHECKEDPARTIAL, pTree->GetItemCheckState(hRoot)) << "with its contents";
    EXPECT_EQ((UINT)CItemsTreeWnd::CHECK_PARTIAL, pTree->GetItemCheckState(pTree->GetParentItem(hRoot)));
    WaitForSizeCount();
    CDataShellFolders& folders = theBackupManager.m_DataShellFolders;
    // MakeTree's four files come to 19 bytes. The handler's own total and the size stored in the
    // manager must agree.
    EXPECT_EQ(19u, folders.GetCountedSize());
    EXPECT_EQ(4u, folders.GetCountedFiles());
    EXPECT_EQ(19u, theBackupManager.GetItemSize(CDataShellFolders::kSizeSlot, CString()));

    // The list shows the folder's rows ticked; unticking one file recounts.
    pTree->SelectItem(hRoot);
    const int row = Row("f2.doc");
    ASSERT_GE(row, 0);
    CShellListCtrl* pList = MyFolders()->GetList();
    // GetCheck gives 2 for a ticked row; the unticked row gives 1 at the end of this test.
    EXPECT_EQ(2, pList->GetCheck(row));
    pList->SelectItem(row);
    pList->SetCheck(row, CCheckListCtrl::CHECK_OP_UNCHECK);
    // The change notification is sent to the page by hand. Its handler carries the row's new state
    // into the tree and starts the recount that the next wait is for.
    NMHDR nm = {pList->m_hWnd, 0, CLN_CHECKCHANGED};
    MyFolders()->SendMessage(WM_NOTIFY, CLN_CHECKCHANGED, (LPARAM)&nm);
    WaitForSizeCount();
    // f2.doc holds 3 bytes, so 19 - 3 = 16. With one file missing, the folder itself drops from
    // ticked to partial.
    EXPECT_EQ(16u, folders.GetCountedSize());
    EXPECT_EQ((UINT)CItemsTreeWnd::CHECK_PARTIAL, pTree->GetItemCheckState(hRoot));

    // Saving the job writes the selection; a new page reads it back.
    ASSERT_EQ(0, theBackupManager.SaveSelections());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(JobFile("ShellV2.xsel")));
    RebuildPages();
    // The handler must not keep a pointer to a tree whose window is gone. For the same reason
    // pTree and hRoot are fetched again below before use.
    EXPECT_EQ(nullptr, folders.GetShellTree()) << "the handler let go of the old tree";
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    hRoot = Reach(root);
    ASSERT_NE(nullptr, hRoot);
    pTree = MyFolders()->GetTree();
    EXPECT_EQ((UINT)CItemsTreeWnd::CHECK_PARTIAL, pTree->GetItemCheckState(hRoot));
    EXPECT_EQ(16u, folders.GetCountedSize());
    pTree->SelectItem(hRoot);
    // The unticked file must come back unticked beside its ticked neighbour, so the selection is
    // stored per file and not just per folder.
    EXPECT_EQ(1, MyFolders()->GetList()->GetCheck(Row("f2.doc")));
    EXPECT_EQ(2, MyFolders()->GetList()->GetCheck(Row("f1.txt")));
}

TEST_F(DataPages, MyFoldersExtensionMenusListTheRuleFoldersUpToTheirRanges)
{
    const std::string root = MakeTree();
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    HTREEITEM hRoot = Reach(root);
    ASSERT_NE(nullptr, hRoot);
    // The list shows the contents of the selected tree folder, so the rows can be looked up only
    // after this.
    MyFolders()->GetTree()->SelectItem(hRoot);
    const int fileRow = Row("f1.txt");
    const int folderRow = Row("Sub");
    ASSERT_GE(fileRow, 0);
    ASSERT_GE(folderRow, 0);

    // Loads a fresh menu for each use, so items from an earlier preparation cannot be counted
    // again. An ASSERT inside the lambda leaves the lambda only, not the test.
    auto prepare = [&](CMenu& menu, int row) {
        ASSERT_TRUE(menu.LoadMenu(IDR_FOLDERS_MENU));
        MyFolders()->PrepareListMenu(*menu.GetSubMenu(0), row);
    };
    {
        // No rules: both sub-menus offer "(Empty)" only.
        CMenu menu;
        prepare(menu, fileRow);
        CMenu* pPopup = menu.GetSubMenu(0);
        for (int sub = 0; sub < 2; ++sub) {
            ASSERT_EQ(1u, pPopup->GetSubMenu(sub)->GetMenuItemCount());
            EXPECT_STREQ("(Empty)", MenuText(pPopup->GetSubMenu(sub), 0));
        }
        EXPECT_FALSE(IsGreyed(pPopup, 4)) << "Run... on a file";
    }

    // More rule folders than a range holds: each menu lists the first 401,
    // with commands that stay inside its own range.
    for (int i = 0; i < 405; ++i) {
        CString folder;
        folder.Format("C:\\Rules\\%03d", i);
        AddRule(folder, CFileFiltersObj::MODE_EXCLUDE, "*.*", "");
    }
    {
        CMenu menu;
        prepare(menu, fileRow);
        CMenu* pInclude = menu.GetSubMenu(0)->GetSubMenu(0);
        CMenu* pExclude = menu.GetSubMenu(0)->GetSubMenu(1);
        ASSERT_EQ(401u, pInclude->GetMenuItemCount());
        ASSERT_EQ(401u, pExclude->GetMenuItemCount());
        EXPECT_EQ((UINT)ID_FOLDERS_INCLUDE_FIRST, pInclude->GetMenuItemID(0));
        EXPECT_EQ((UINT)ID_FOLDERS_INCLUDE_LAST, pInclude->GetMenuItemID(400));
        EXPECT_EQ((UINT)ID_FOLDERS_EXCLUDE_FIRST, pExclude->GetMenuItemID(0));
        EXPECT_EQ((UINT)ID_FOLDERS_EXCLUDE_LAST, pExclude->GetMenuItemID(400));
        // The include range ends before the exclude range starts, so a command ID tells on its own
        // which mask it edits.
        EXPECT_LT((UINT)ID_FOLDERS_INCLUDE_LAST, (UINT)ID_FOLDERS_EXCLUDE_FIRST);
        // The same position must name the same rule folder in both menus, since the position is
        // what picks the rule. Position 7 is a sample.
        EXPECT_EQ(MenuText(pInclude, 7), MenuText(pExclude, 7));
        EXPECT_FALSE(IsGreyed(pInclude, 0));
    }
    {
        // On a folder row: Run... and every rule item greyed.
        CMenu menu;
        prepare(menu, folderRow);
        CMenu* pPopup = menu.GetSubMenu(0);
        EXPECT_TRUE(IsGreyed(pPopup, 4));
        for (int sub = 0; sub < 2; ++sub) {
            // Steps of 100 visit 0, 100, 200, 300 and 400, so the first and the last item are both
            // covered.
            for (int i = 0; i < 401; i += 100)
                EXPECT_TRUE(IsGreyed(pPopup->GetSubMenu(sub), i)) << sub << " " << i;
        }
    }
}

TEST_F(DataPages, MyFoldersExtensionCommandsEditTheChosenRule)
{
    const std::string root = MakeTree();
    // The two rules start in opposite modes, so each command below has to flip the mode of the
    // rule it edits.
    AddRule("C:\\Docs", CFileFiltersObj::MODE_EXCLUDE, "*.*", "*.bak");
    AddRule("C:\\Mail", CFileFiltersObj::MODE_INCLUDE, "*.doc", "");
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    HTREEITEM hRoot = Reach(root);
    ASSERT_NE(nullptr, hRoot);
    MyFolders()->GetTree()->SelectItem(hRoot);
    CShellListCtrl* pList = MyFolders()->GetList();

    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_FOLDERS_MENU));
    MyFolders()->PrepareListMenu(*menu.GetSubMenu(0), Row("f1.txt"));
    CMenu* pInclude = menu.GetSubMenu(0)->GetSubMenu(0);
    // The position of C:\Docs is looked up because the map promises no order. With two rules, the
    // other position is 1 - docs.
    int docs = -1;
    for (int i = 0; i < 2; ++i) {
        if (MenuText(pInclude, i) == "C:\\Docs")
            docs = i;
    }
    ASSERT_GE(docs, 0);
    const int mail = 1 - docs;

    pList->SelectItem(Row("f1.txt"));
    Command(MyFolders(), ID_FOLDERS_INCLUDE_FIRST + docs);
    // The include mask "*.*" gives way to "*.txt", and the rule turns from exclude to include. The
    // exclude command then does the reverse on C:\Mail, whose empty mask becomes "*.txt".
    EXPECT_STREQ("*.txt", Rule("C:\\Docs")->m_csIncludeMasks);
    EXPECT_EQ(CFileFiltersObj::MODE_INCLUDE, Rule("C:\\Docs")->m_nMode);
    Command(MyFolders(), ID_FOLDERS_EXCLUDE_FIRST + mail);
    EXPECT_STREQ("*.txt", Rule("C:\\Mail")->m_csExcludeMasks);
    EXPECT_EQ(CFileFiltersObj::MODE_EXCLUDE, Rule("C:\\Mail")->m_nMode);
    // The count reads the rules, so it must be over before the test changes one directly.
    WaitForSizeCount();

    // The same extension again changes nothing, not even the rule's type.
    Rule("C:\\Docs")->m_nMode = CFileFiltersObj::MODE_EXCLUDE;
    Command(MyFolders(), ID_FOLDERS_INCLUDE_FIRST + docs);
    EXPECT_STREQ("*.txt", Rule("C:\\Docs")->m_csIncludeMasks);
    EXPECT_EQ(CFileFiltersObj::MODE_EXCLUDE, Rule("C:\\Docs")->m_nMode);

    // A file shown without extension and a folder row change no mask.
    pList->SelectItem(Row("README"));
    Command(MyFolders(), ID_FOLDERS_INCLUDE_FIRST + mail);
    pList->SelectItem(Row("Sub"));
    Command(MyFolders(), ID_FOLDERS_INCLUDE_FIRST + mail);
    EXPECT_STREQ("*.doc", Rule("C:\\Mail")->m_csIncludeMasks);
    // A command past the rules is ignored.
    pList->SelectItem(Row("f2.doc"));
    // Two rules use offsets 0 and 1, so 2 is the first one past the end.
    Command(MyFolders(), ID_FOLDERS_INCLUDE_FIRST + 2);
    EXPECT_STREQ("*.bak", Rule("C:\\Docs")->m_csExcludeMasks);
}

TEST_F(DataPages, MyFoldersFilterButtonGoesThroughTheFileFiltersHook)
{
    const std::string root = MakeTree();
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    HTREEITEM hRoot = Reach(root);
    MyFolders()->GetTree()->SelectItem(hRoot);
    CString seen;
    // The runner stands in for the dialog and notes the folder it is given. It captures "seen" by
    // reference, so the previous runner must be back in place before this function returns.
    LaterDialogRunner previous = SetLaterDialogRunner(LaterDialog::FileFilters, [&](const CString& folder) {
        seen = folder;
        return IDCANCEL;
    });
    MyFolders()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FOLDERS_FILTERS, BN_CLICKED),
                             (LPARAM)MyFolders()->GetDlgItem(IDC_FOLDERS_FILTERS)->m_hWnd);
    SetLaterDialogRunner(LaterDialog::FileFilters, previous);
    // The dialog must get the full path of the folder selected in the tree.
    EXPECT_STREQ(root.c_str(), seen);
}

TEST_F(DataPages, HighContrastGivesTheDataPagesCaptionedButtons)
{
    SavedColors colors;
    // The slot constant counts from 1 and the array from 0. It is set before AddPages, so the
    // pages are created under high contrast.
    theColors.m_Slots[CColorScheme::kHighContrastSlot - 1] = 1;
    AddPages();
    // Both pages are shown before the table is built, because it looks up buttons on each of them.
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "my_folders_high_contrast");
    struct Case
    {
        CWnd* pPage;
        UINT id;
        const char* text;
        CRect rect;
    };
    // All the buttons measure 104 by 25, and the rectangles are relative to the page that holds
    // the button.
    const Case kCases[] = {
        {DataView(), IDC_DATA_MY_FOLDERS, "My Folders", CRect(106, 0, 210, 25)},
        {DataView(), IDC_DATA_MY_PROGRAMS, "My Programs", CRect(213, 0, 317, 25)},
        {MyFolders(), IDC_DATA_MY_PROFILE, "My Profile", CRect(2, 0, 106, 25)},
        {MyFolders(), IDC_DATA_MY_PROGRAMS, "My Programs", CRect(213, 0, 317, 25)},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.text);
        CWnd* pButton = k.pPage->GetDlgItem(k.id);
        ASSERT_NE(nullptr, pButton);
        CString text;
        pButton->GetWindowText(text);
        EXPECT_STREQ(k.text, text);
        EXPECT_EQ(k.rect, ChildOf(k.pPage, pButton));
    }
}

namespace {

// A timer callback gets no pointer of its own to the test's data, so the results travel through
// these globals. The test resets them before it starts the timer.
std::string g_addCurrent;
bool g_countHeld = false;
// 0 waits for the rules dialog, 1 for the add dialog, and 2 for the add dialog to be gone again.
int g_stage = 0;

// The rules dialog, then its add dialog: what they show is recorded and
// both are cancelled.
void CALLBACK LookAtRulesDialogs(HWND, UINT, UINT_PTR id, DWORD)
{
    // Runs from the message loops of the open dialogs while the test itself is blocked in
    // SendMessage. Commands are posted, not sent: sending the Add click would keep this callback
    // waiting until the add dialog closed.
    HWND hAdd = qxtest::FindOwnDialog("Add Filtering Rule");
    HWND hRules = qxtest::FindOwnDialog("File Filtering Rules");
    const bool addShown = hAdd != NULL && ::IsWindowVisible(hAdd);
    const bool rulesShown = hRules != NULL && ::IsWindowVisible(hRules);
    if (g_stage == 0 && rulesShown) {
        // Sampled while the rules dialog is up, since the count may run again once it has closed.
        g_countHeld = !theBackupManager.m_DataShellFolders.IsSizeThreadRunning();
        g_stage = 1;
        ::PostMessageA(hRules, WM_COMMAND, MAKEWPARAM(IDC_FILTERS_ADD, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(hRules, IDC_FILTERS_ADD)));
    } else if (g_stage == 1 && addShown) {
        char text[MAX_PATH] = "";
        ::GetDlgItemTextA(hAdd, IDC_ADDRULE_CURRENT_PATH, text, sizeof(text));
        // The path is read before the cancel is posted, while the field still exists.
        g_addCurrent = text;
        g_stage = 2;
        ::PostMessageA(hAdd, WM_COMMAND, IDCANCEL, 0);
    } else if (g_stage == 2 && !addShown && rulesShown) {
        ::KillTimer(NULL, id);
        ::PostMessageA(hRules, WM_COMMAND, IDCANCEL, 0);
    }
}

}  // namespace

// The button opens the real rules dialog on the tree's folder; the size
// count, which reads the rules, does not run while they are edited.
TEST_F(DataPages, MyFoldersFilterButtonOpensTheRulesDialogOnTheTreeFolder)
{
    // No runner is replaced here, so the click reaches the dialog itself, and the folder is proved
    // by the path that the add dialog displays.
    const std::string root = MakeTree();
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    MyFolders()->GetTree()->SelectItem(Reach(root));
    ASSERT_TRUE(IsLaterDialogAvailable(LaterDialog::FileFilters));
    qxtest::ScriptedPrompts prompts;
    // One answer for the rules dialog and one for the add dialog, telling the prompt handler to
    // really show them. The count of 2 below confirms that both came up.
    prompts.Answer(AFX_PROMPT_SHOW);
    prompts.Answer(AFX_PROMPT_SHOW);
    g_addCurrent.clear();
    g_countHeld = false;
    g_stage = 0;
    // Must be started before the click, because SendMessage does not return until the rules dialog
    // has been closed, and this timer is what closes it.
    const UINT_PTR timer = ::SetTimer(NULL, 0, 10, LookAtRulesDialogs);
    // Started just before the click, so there is a count for the page to hold back when the dialog
    // opens.
    theBackupManager.m_DataShellFolders.StartSizeThread();
    MyFolders()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FOLDERS_FILTERS, BN_CLICKED),
                             (LPARAM)MyFolders()->GetDlgItem(IDC_FOLDERS_FILTERS)->m_hWnd);
    ::KillTimer(NULL, timer);
    EXPECT_EQ(root, g_addCurrent);
    EXPECT_TRUE(g_countHeld);
    EXPECT_EQ(2u, prompts.Seen().size());
    // Lets a count that is running after the dialog finish before the test ends.
    WaitForSizeCount();
}
