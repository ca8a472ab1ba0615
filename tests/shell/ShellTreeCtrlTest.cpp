#include "CShellTreeCtrl.h"

#include <gtest/gtest.h>

#include "COutsideActions.h"
#include "ShellTreeFixture.h"

namespace {

// The context menu's command ids as the product ships them.
enum : UINT
{
    // These numbers are sent as WM_COMMAND and compared with the menu's entries, so they must stay
    // equal to the ids the tree handles.
    ID_SHELLTREE_OPEN = 32803,
    ID_SHELLTREE_EXPLORE = 32804,
    ID_SHELLTREE_PROPERTIES = 32805,
    ID_SHELLTREE_ADDRULE = 32807,
    ID_SHELLTREE_IMPORT = 32810,
    ID_SHELLTREE_EXPORT = 32811
};

TEST_F(ShellTree, ReachesAFolderThroughItsItemIdList)
{
    EXPECT_EQ(nullptr, tree->PathToPidl((root + "\\no such folder").c_str()));

    PidlHolder pidl(tree->PathToPidl(root.c_str()));
    ASSERT_NE(nullptr, pidl.pidl);
    HTREEITEM found = NULL;
    ASSERT_TRUE(tree->SelectItemByPidl(pidl.pidl, &found));
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(found, tree->GetSelectedItem());
    EXPECT_STRCASEEQ(root.c_str(), tree->GetSelectedPath());
    EXPECT_EQ(found, tree->FindItemByPidl(pidl.pidl, FALSE, NULL));
    // Compared as pointers: the caret's id list is the item's own and not a copy.
    EXPECT_EQ(tree->GetItemPidl(found), tree->GetCaretPidl());

    // Filled on the way: folders sorted by the shell, files in the record.
    EXPECT_EQ("A B C", Children(found));
    // Each entry reads as name=state, so both files start unchecked.
    EXPECT_EQ("f1.txt=1 f2.txt=1", Files(found));
    EXPECT_TRUE(tree->GetItemRecord(found)->m_bFilesListed);
    EXPECT_EQ(1, State(found));

    CShellFileItem* f1 = tree->GetItemRecord(found)->GetFile(0);
    EXPECT_STRCASEEQ((root + "\\f1.txt").c_str(), f1->m_strPath);
    // The entry points back to its folder's item, which leads from a file to the folder it
    // affects.
    EXPECT_EQ(found, f1->m_hFolderItem);
    EXPECT_EQ(4, f1->m_nSize);
    EXPECT_NE(0, f1->m_tModified);
    EXPECT_NE(nullptr, f1->m_pidl.m_pidl);
}

TEST_F(ShellTree, FilesAndHiddenItemsAsAsked)
{
    MakeFolder(root + "\\H");
    MakeFile(root + "\\h.txt");
    ASSERT_TRUE(SetFileAttributesA((root + "\\H").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesA((root + "\\h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    struct Case
    {
        BOOL showFiles;
        BOOL showHidden;
        const char* wantChildren;
        const char* wantFiles;
    };
    const Case kCases[] = {
        {FALSE, FALSE, "A B C", ""},
        {TRUE, FALSE, "A B C", "f1.txt=1 f2.txt=1"},
        {FALSE, TRUE, "A B C H", ""},
        {TRUE, TRUE, "A B C H", "f1.txt=1 f2.txt=1 h.txt=1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.showFiles) + " " + std::to_string(c.showHidden));
        // The refresh builds the tree anew, so an item handle from the previous case must not be
        // used again; the folder is reached afresh.
        tree->RefreshShellRoot(NULL, c.showFiles, c.showHidden);
        HTREEITEM r = Reach(root);
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(c.wantChildren, Children(r));
        EXPECT_EQ(c.wantFiles, Files(r));
        // The flag records that files were asked for and listed, so it stays off when they are not
        // shown.
        EXPECT_EQ(c.wantFiles[0] != '\0', tree->GetItemRecord(r)->m_bFilesListed != FALSE);
    }
}

TEST_F(ShellTree, FoldersWithoutPathAreFixed)
{
    PidlHolder drives;
    // The folder that holds the drives exists only in the shell and has no path on disk.
    ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(NULL, CSIDL_DRIVES, &drives.pidl)));
    HTREEITEM computer = tree->FindItemByPidl(drives.pidl, FALSE, NULL);
    ASSERT_NE(nullptr, computer);
    EXPECT_EQ(5, State(computer));
    // None of the operations 0 to 3 may move the item out of state 5.
    for (int op = 0; op <= 3; ++op) {
        tree->CheckItem(computer, (CItemsTreeWnd::CheckType)op);
        EXPECT_EQ(5, State(computer));
    }
    tree->SelectItem(computer);
    EXPECT_STREQ("", tree->GetSelectedPath());
}

TEST_F(ShellTree, DeletedSubFolderFindsItsParent)
{
    // Taken while the folder still exists, since a missing path gives no id list.
    PidlHolder a1(tree->PathToPidl((root + "\\A\\A1").c_str()));
    ASSERT_NE(nullptr, a1.pidl);
    ASSERT_TRUE(RemoveDirectoryA((root + "\\A\\A1").c_str()));
    // The new tree is made after the removal, so that A is filled without A1.
    NewTree();
    HTREEITEM a = Reach(root + "\\A");
    // Starts as TRUE so that the FALSE checked below must have been written by the call.
    BOOL populated = TRUE;
    EXPECT_EQ(a, tree->FindItemByPidl(a1.pidl, TRUE, &populated));
    EXPECT_FALSE(populated) << "A was filled already";
    EXPECT_EQ("A2", Children(a));
}

TEST_F(ShellTree, FillingFollowsTheCheckMarks)
{
    HTREEITEM r = Reach(root);
    HTREEITEM a = Child(r, "A");
    HTREEITEM c = Child(r, "C");
    ASSERT_TRUE(a && c);

    // Ticked before its children were ever listed: only A changes; the
    // children take the mark when they are filled.
    EXPECT_TRUE(tree->IsItemEmpty(a));
    Click(a);
    EXPECT_EQ(2, State(a));
    // B and C are still unchecked, so the root is only partly checked.
    EXPECT_EQ(3, State(r));
    EXPECT_TRUE(tree->EnsureItemPopulated(a));
    EXPECT_EQ("A1 A2", Children(a));
    EXPECT_EQ(2, State(Child(a, "A1")));
    EXPECT_EQ(2, State(Child(a, "A2")));

    // A folder with only files: no child items, entries listed, and it is not
    // filled again.
    EXPECT_TRUE(tree->EnsureItemPopulated(c));
    EXPECT_EQ("", Children(c));
    EXPECT_EQ("c.txt=1", Files(c));
    // A folder without child items must be remembered as filled, or a second fill could list its
    // files twice.
    EXPECT_FALSE(tree->EnsureItemPopulated(c));
    EXPECT_EQ("c.txt=1", Files(c));

    // Through a real expansion, as the user does it.
    HTREEITEM b = Child(r, "B");
    tree->Expand(b, TVE_EXPAND);
    EXPECT_EQ("", Children(b));
    EXPECT_EQ(0u, tree->GetItemState(b, TVIS_EXPANDED) & TVIS_EXPANDED) << "nothing to show: shown collapsed";
}

TEST_F(ShellTree, ClickOnTheBoxTogglesAndNotifies)
{
    HTREEITEM r = Reach(root);
    HTREEITEM b = Child(r, "B");
    // The item has to be on screen for its rectangle and the click point to be usable.
    tree->EnsureVisible(b);
    CRect rc;
    ASSERT_TRUE(tree->GetItemRect(b, &rc, TRUE));
    // The state image sits left of the icon, left of the text.
    CPoint box(rc.left - GetSystemMetrics(SM_CXSMICON) - 8, rc.CenterPoint().y);
    UINT hit = 0;
    ASSERT_EQ(b, tree->HitTest(box, &hit));
    // Proves that the point is on the box, so that a failure further down is about the click and
    // not about the position.
    ASSERT_TRUE(hit & TVHT_ONITEMSTATEICON);

    // Reaching and scrolling may have been recorded already; the counts below start from zero.
    parent.seen.clear();
    tree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
    EXPECT_EQ(b, tree->GetSelectedItem());
    EXPECT_EQ(2, State(b));
    EXPECT_EQ(1, State(r)) << "the page updates the ancestors, not the click";
    ASSERT_EQ(1u, parent.seen.size());
    EXPECT_EQ((UINT)ITN_CHECKCHANGED, parent.seen[0].code);
    EXPECT_EQ(tree->m_hWnd, parent.seen[0].hwndFrom);

    // The space key acts on the caret item, which the click made b, and turns its 2 back into 1.
    tree->SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(1, State(b));
    EXPECT_EQ(2u, parent.seen.size());

    tree->CheckItem(b, CItemsTreeWnd::CT_TOGGLE);
    EXPECT_EQ(2u, parent.seen.size()) << "programmatic changes send nothing";
}

TEST_F(ShellTree, MenuCommandsOnTheCaretItem)
{
    CRecordingActions actions;
    // The recorder takes the place of the real actions, so no program is started. The previous
    // object is put back at the end, because this one lives only as long as the test.
    COutsideActions* pPrevious = SetOutsideActions(&actions);
    std::vector<std::string> rules;
    CShellTreeCtrl::s_fnAddRuleDialog = nullptr;

    HTREEITEM r = Reach(root);
    tree->SelectItem(r);
    tree->SendMessage(WM_COMMAND, ID_SHELLTREE_ADDRULE, 0);  // no dialog yet: nothing
    CShellTreeCtrl::s_fnAddRuleDialog = [&](CWnd* pOwner, const CString& folder) {
        EXPECT_EQ(tree.get(), pOwner);
        rules.push_back(std::string(folder));
    };
    // Five commands, but only open and explore start something and only the rule command calls the
    // dialog, so two calls and one rule are expected.
    const UINT kCommands[] = {ID_SHELLTREE_OPEN, ID_SHELLTREE_EXPLORE, ID_SHELLTREE_ADDRULE, ID_SHELLTREE_IMPORT,
                              ID_SHELLTREE_EXPORT};
    for (UINT id : kCommands)
        tree->SendMessage(WM_COMMAND, id, 0);
    std::string path = tree->GetSelectedPath().GetString();
    ASSERT_EQ(2u, actions.calls.size());
    EXPECT_EQ("open|explorer|" + path + "|1", actions.calls[0]);
    EXPECT_EQ("open|explorer|/e," + path + "|1", actions.calls[1]);
    ASSERT_EQ(1u, rules.size());
    EXPECT_EQ(path, rules[0]);

    // An item without a path: nothing happens.
    PidlHolder drives;
    ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(NULL, CSIDL_DRIVES, &drives.pidl)));
    // The same commands on an item with an empty path must leave both counts where they were.
    tree->SelectItem(tree->FindItemByPidl(drives.pidl, FALSE, NULL));
    for (UINT id : kCommands)
        tree->SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(2u, actions.calls.size());
    EXPECT_EQ(1u, rules.size());

    // The callback refers to local variables of this test, so it must not remain set after they
    // are gone.
    CShellTreeCtrl::s_fnAddRuleDialog = nullptr;
    SetOutsideActions(pPrevious);
}

// The menu's entries as it is shown: (id, enabled) in order, separators as 0.
struct MenuProbe
{
    // Static because a hook procedure is a plain function and is given no object to work on.
    static HHOOK hook;
    static std::vector<std::pair<UINT, bool>> entries;
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
        // Sent just before the menu appears, when its items are in place and can be read.
        if (code == HC_ACTION && cwp->message == WM_INITMENUPOPUP) {
            HMENU hMenu = reinterpret_cast<HMENU>(cwp->wParam);
            entries.clear();
            for (int i = 0; i < GetMenuItemCount(hMenu); ++i) {
                UINT id = GetMenuItemID(hMenu, i);
                UINT st = GetMenuState(hMenu, i, MF_BYPOSITION);
                entries.push_back({(st & MF_SEPARATOR) ? 0u : id, !(st & (MF_GRAYED | MF_DISABLED))});
            }
        } else if (code == HC_ACTION && cwp->message == WM_ENTERIDLE) {
            // The menu loop sends this when it has nothing to do, which means the menu is up.
            // Closing it here lets the waiting right-click return.
            EndMenu();
        }
        return CallNextHookEx(hook, code, wParam, lParam);
    }
};
HHOOK MenuProbe::hook = NULL;
std::vector<std::pair<UINT, bool>> MenuProbe::entries;

TEST_F(ShellTree, ContextMenuGreyedWithoutPath)
{
    PidlHolder drives;
    ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(NULL, CSIDL_DRIVES, &drives.pidl)));
    struct Case
    {
        const char* name;
        bool withPath;
    };
    const Case kCases[] = {{"a folder", true}, {"My Computer", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HTREEITEM h = c.withPath ? Reach(root) : tree->FindItemByPidl(drives.pidl, FALSE, NULL);
        ASSERT_NE(nullptr, h);
        tree->EnsureVisible(h);
        CRect rc;
        ASSERT_TRUE(tree->GetItemRect(h, &rc, TRUE));
        MenuProbe::entries.clear();
        // Limited to the current thread, which owns the tree and so receives the menu's messages.
        MenuProbe::hook = SetWindowsHookExA(WH_CALLWNDPROC, &MenuProbe::Proc, NULL, GetCurrentThreadId());
        PostMessage(tree->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);  // in case the idle message never comes
        // Does not return until the menu is closed, so the entries are complete on the next line
        // and the hook can be removed.
        tree->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
        UnhookWindowsHookEx(MenuProbe::hook);
        EXPECT_EQ(h, tree->GetSelectedItem()) << "the clicked item becomes the caret item";
        // All commands are enabled or greyed together, depending on whether the item has a path.
        const std::vector<std::pair<UINT, bool>> want = {
            {ID_SHELLTREE_ADDRULE, c.withPath}, {0, true}, {ID_SHELLTREE_OPEN, c.withPath},
            {ID_SHELLTREE_EXPLORE, c.withPath}, {0, true}, {ID_SHELLTREE_IMPORT, c.withPath},
            {ID_SHELLTREE_EXPORT, c.withPath}, {0, true}, {ID_SHELLTREE_PROPERTIES, c.withPath}};
        // Stops the test on a different count, so that the loop cannot index past the recorded
        // entries.
        ASSERT_EQ(want.size(), MenuProbe::entries.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(want[i].first, MenuProbe::entries[i].first) << i;
            // The enabled flag of a separator has no meaning, so only its position is compared.
            if (want[i].first != 0) {
                EXPECT_EQ(want[i].second, MenuProbe::entries[i].second) << i;
            }
        }
    }
}

}  // namespace
