/*
 * Drives the restore tree and the list beside it through real windows and checks how ticks pass
 * between folder items, file entries and list rows. A folder item carries a CShellFolderItem with
 * its file entries, and the list shows the sub-folders and files of one such folder. A click
 * changes the clicked box and notifies the parent; for a row, ApplyCheckToTree must follow to
 * carry the tick to the tree, the files and the ancestors. States run from 1 to 5: unchecked,
 * checked, partly checked, checked with all stored children, and fixed.
 */
#include "CRestoreShellListCtrl.h"
#include "CRestoreShellTreeCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "CDateTimeFormat.h"
#include "CGlobals.h"
#include "CShellCheckStates.h"
#include "CShellFolderItem.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

namespace {

const DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
// LVS_SHAREIMAGELISTS keeps the control from destroying an image list assigned to it when its
// window goes.
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                         LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED | WS_BORDER;

// A record that tells when it is freed.
class CWatchedFolder : public CShellFolderItem
{
public:
    // The list of names is kept by pointer and must outlive the record. NULL turns the recording
    // off.
    explicit CWatchedFolder(std::vector<std::string>* pFreed, const char* name) : m_pFreed(pFreed), m_name(name) {}
    // The tree holds the record as a CShellFolderItem, so this runs on its delete because the base
    // destructor is virtual, as override confirms.
    ~CWatchedFolder() override
    {
        if (m_pFreed != NULL)
            m_pFreed->push_back(m_name);
    }

private:
    std::vector<std::string>* m_pFreed;
    std::string m_name;
};

class RestoreShell : public ::testing::Test
{
protected:
    RestoreShell() : parent(CLN_CHECKCHANGED, CLN_CHECKCHANGED) {}

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTop(660, 420));
        ASSERT_TRUE(tree.Create(kTreeStyle, CRect(0, 0, 300, 400), &parent, 5000));
        tree.Intilize();
        ASSERT_TRUE(list.Create(&parent, CRect(310, 0, 650, 400), kListStyle, 5004));
        // The order fixes the column numbers the tests use: 0 for the name, 1 for the size, 2 for
        // the type and 3 for the date.
        for (const char* heading : {"Name", "Size", "Type", "Modified"})
            list.AddColumn(heading, 80);
        list.EnableCheckBoxes(TRUE);
        list.SetTree(&tree);
    }
    void TearDown() override { parent.DestroyWindow(); }

    // A folder item with its record and file entries in the given states.
    HTREEITEM AddFolder(HTREEITEM hParent, const char* name, int state, bool childFlag,
                        std::initializer_list<int> files = {}, CShellFolderItem* pRecord = nullptr)
    {
        // The record goes into the item's lParam and belongs to the tree from then on, which frees
        // it with the item. A caller passes its own record to watch that happen.
        if (pRecord == nullptr)
            pRecord = new CShellFolderItem;
        TVINSERTSTRUCTA ins = {};
        ins.hParent = hParent;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM | TVIF_STATE;
        ins.item.pszText = const_cast<char*>(name);
        // The flag is set apart from any real children, so a case can have a folder that claims
        // sub-folders which are not stored in the tree.
        ins.item.cChildren = childFlag ? 1 : 0;
        ins.item.lParam = reinterpret_cast<LPARAM>(pRecord);
        // In the tree the state is itself the state image index, so state 3 is image 3. The list's
        // rows are one higher.
        ins.item.state = INDEXTOSTATEIMAGEMASK(state);
        ins.item.stateMask = TVIS_STATEIMAGEMASK;
        HTREEITEM hItem = tree.InsertItem(&ins);
        int n = 0;
        for (int fileState : files) {
            auto* pFile = new CShellFileItem;
            pFile->m_hFolderItem = hItem;
            pFile->m_strDisplayName.Format("%s-file%d.txt", name, n++);
            pFile->m_strPath = "C:\\stored\\" + pFile->m_strDisplayName;
            pFile->m_nCheckState = fileState;
            // n was already raised for the name, so file0 gets 1000 and file1 gets 2000.
            pFile->m_nSize = 1000 * n;
            pRecord->AddFile(pFile);
        }
        return hItem;
    }
    int State(HTREEITEM hItem) { return (int)tree.GetItemCheckState(hItem); }
    std::vector<int> FileStates(HTREEITEM hItem)
    {
        std::vector<int> states;
        CShellFolderItem* pRecord = tree.GetFolderRecord(hItem);
        for (INT_PTR i = 0; i < pRecord->GetSize(); ++i)
            states.push_back(pRecord->GetFile(i)->m_nCheckState);
        return states;
    }
    void Fill(HTREEITEM hFolder) { list.FillFromTreeItem(tree.GetFolderRecord(hFolder), hFolder); }
    // A click on the row's box (left of the label: the list has no icons).
    void ClickRowBox(int row)
    {
        CRect label;
        ASSERT_TRUE(list.GetItemRect(row, &label, LVIR_LABEL));
        CPoint pt(label.left - 10, label.CenterPoint().y);
        // The release is posted first because a list view, once the button is down, waits in a
        // loop of its own for what the mouse does next. The release already in the queue lets
        // SendMessage return.
        list.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        qxtest::PumpMessages();
    }
    void ClickTreeBox(HTREEITEM hItem)
    {
        CRect rc;
        ASSERT_TRUE(tree.GetItemRect(hItem, &rc, TRUE));
        CPoint pt(rc.left - 8, rc.CenterPoint().y);  // the state icon sits left of the image-less label
        UINT hit = 0;
        // Checks the computed point first, so that a changed layout fails here and not as a
        // puzzling wrong state later.
        ASSERT_EQ(hItem, tree.HitTest(pt, &hit));
        ASSERT_TRUE(hit & TVHT_ONITEMSTATEICON);
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        qxtest::PumpMessages();
    }

    CRecordingParent parent;
    CRestoreShellTreeCtrl tree;
    CRestoreShellListCtrl list;
};

// The restore tree counts a folder's files as all checked only when each is
// checked and, for a folder with the child flag, its first child is checked;
// the shell tree's rule is shown beside it.
TEST_F(RestoreShell, FolderStateRule)
{
    struct Case
    {
        const char* name;
        int start;
        bool childFlag;
        std::vector<int> children;
        std::vector<int> files;
        // The two rules part in two rows. With the child flag but no stored child, there is no
        // checked first child, so the restore tree gives 3 and the shell rule 2. With children 5
        // and 2 and a checked file, the first child is fixed rather than checked, which gives 3
        // against 4. Without files the same children give 4 under both.
        int restore;
        int shell;
    } const kCases[] = {
        {"leaf, every file checked", 1, false, {}, {2, 2}, 2, 2},
        {"child flag but children not stored, every file checked", 1, true, {}, {2, 2}, 3, 2},
        {"some files checked", 1, false, {}, {1, 2}, 3, 3},
        {"no file checked", 2, false, {}, {1, 1}, 1, 1},
        {"every child and file checked", 1, true, {2, 4}, {2}, 4, 4},
        {"a child unchecked", 1, true, {1, 2}, {2}, 3, 3},
        {"a child partly checked", 1, true, {3, 2}, {2}, 3, 3},
        {"first child fixed, the others and the files checked", 1, true, {5, 2}, {2}, 3, 4},
        {"first child fixed, no files", 1, true, {5, 2}, {}, 4, 4},
        {"children unchecked, a file checked", 2, true, {1, 1}, {1, 2}, 3, 3},
        {"children unchecked, no file checked", 4, true, {1, 0}, {1}, 1, 1},
        {"every child fixed keeps the state", 4, true, {5, 5}, {1}, 4, 4},
        {"neither children nor files keeps the state", 3, false, {}, {}, 3, 3},
        {"fixed stays fixed", 5, true, {2}, {2}, 5, 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        tree.DeleteAllItems();
        HTREEITEM hFolder = AddFolder(TVI_ROOT, "folder", c.start, c.childFlag);
        for (int childState : c.children)
            AddFolder(hFolder, "child", childState, false);
        CShellFolderItem* pRecord = tree.GetFolderRecord(hFolder);
        for (int fileState : c.files) {
            auto* pFile = new CShellFileItem;
            pFile->m_hFolderItem = hFolder;
            pFile->m_nCheckState = fileState;
            pRecord->AddFile(pFile);
        }
        // The shell rule is asked while the item still has its starting state, which some cases
        // keep; the refresh below then stores the restore tree's own result.
        EXPECT_EQ(c.shell, CShellCheckStates(tree, FALSE).ComputeItemState(hFolder));
        EXPECT_TRUE(tree.CheckItem(hFolder, CItemsTreeWnd::CT_REFRESH));
        EXPECT_EQ(c.restore, State(hFolder));
    }
}

TEST_F(RestoreShell, CheckItemChangesTheItemAlone)
{
    struct Case
    {
        // Checking moves 1 to 2 and 3 to 4, unchecking goes back the same way, and a toggle swaps
        // within the pair. State 5 stays put.
        int before;
        CItemsTreeWnd::CheckType op;
        int after;
    } const kCases[] = {
        {1, CItemsTreeWnd::CT_CHECK, 2},   {3, CItemsTreeWnd::CT_CHECK, 4},   {2, CItemsTreeWnd::CT_CHECK, 2},
        {2, CItemsTreeWnd::CT_UNCHECK, 1}, {4, CItemsTreeWnd::CT_UNCHECK, 3}, {1, CItemsTreeWnd::CT_UNCHECK, 1},
        {1, CItemsTreeWnd::CT_TOGGLE, 2},  {2, CItemsTreeWnd::CT_TOGGLE, 1},  {3, CItemsTreeWnd::CT_TOGGLE, 4},
        {4, CItemsTreeWnd::CT_TOGGLE, 3},  {5, CItemsTreeWnd::CT_TOGGLE, 5},  {5, CItemsTreeWnd::CT_CHECK, 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "state " << c.before << " op " << c.op);
        tree.DeleteAllItems();
        HTREEITEM hTop = AddFolder(TVI_ROOT, "top", 1, true);
        HTREEITEM hItem = AddFolder(hTop, "item", c.before, true);
        HTREEITEM hChild = AddFolder(hItem, "child", 1, false, {1});
        // The result is true even when nothing changes, as with a fixed item; a missing item gives
        // false.
        EXPECT_TRUE(tree.CheckItem(hItem, c.op));
        EXPECT_EQ(c.after, State(hItem));
        EXPECT_EQ(1, State(hTop)) << "ancestors wait for UpdateParentStates";
        EXPECT_EQ(1, State(hChild)) << "children wait for PropagateCheckToChildren";
    }
    EXPECT_FALSE(tree.CheckItem(NULL, CItemsTreeWnd::CT_TOGGLE));
}

TEST_F(RestoreShell, ClickOnATreeBox)
{
    struct Case
    {
        int before;
        int after;
    } const kCases[] = {{1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 5}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "state " << c.before);
        tree.DeleteAllItems();
        HTREEITEM hTop = AddFolder(TVI_ROOT, "top", 1, true);
        HTREEITEM hItem = AddFolder(hTop, "item", c.before, false, {1});
        // The item has to be visible, or GetItemRect would fail and there would be no box to
        // click.
        tree.Expand(hTop, TVE_EXPAND);
        parent.seen.clear();
        ClickTreeBox(hItem);
        EXPECT_EQ(c.after, State(hItem));
        EXPECT_EQ(hItem, tree.GetSelectedItem());
        EXPECT_EQ(1, State(hTop));
        ASSERT_EQ(1u, parent.seen.size()) << "a fixed item's click is told too";
        EXPECT_EQ((UINT)ITN_CHECKCHANGED, parent.seen[0].code);
        EXPECT_EQ(tree.GetSafeHwnd(), parent.seen[0].hwndFrom);
    }
}

TEST_F(RestoreShell, DeletedItemsFreeTheirRecords)
{
    // The watched records point at this local, so all of them must be gone before the test ends.
    // The names are sorted before comparing, so the order of deletion does not matter.
    std::vector<std::string> freed;
    HTREEITEM hTop = AddFolder(TVI_ROOT, "top", 1, true, {}, new CWatchedFolder(&freed, "top"));
    HTREEITEM hDocs = AddFolder(hTop, "docs", 1, true, {1, 1}, new CWatchedFolder(&freed, "docs"));
    AddFolder(hDocs, "sub", 1, false, {1}, new CWatchedFolder(&freed, "sub"));
    AddFolder(hTop, "pics", 1, false, {}, new CWatchedFolder(&freed, "pics"));

    tree.DeleteItem(hDocs);
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ((std::vector<std::string>{"docs", "sub"}), freed);
    freed.clear();
    tree.DeleteAllItems();
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ((std::vector<std::string>{"pics", "top"}), freed);

    freed.clear();
    AddFolder(AddFolder(TVI_ROOT, "left", 1, true, {}, new CWatchedFolder(&freed, "left")), "inner", 1, false, {1},
              new CWatchedFolder(&freed, "inner"));
    // Destroying the window must free the records of items still in the tree, just as deleting the
    // items does.
    tree.DestroyWindow();
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ((std::vector<std::string>{"inner", "left"}), freed);
}

TEST_F(RestoreShell, FillListsSubFoldersThenFiles)
{
    HTREEITEM hTop = AddFolder(TVI_ROOT, "top", 3, true, {2, 1});
    AddFolder(hTop, "docs", 2, true);
    AddFolder(hTop, "pics", 5, false);
    CShellFolderItem* pRecord = tree.GetFolderRecord(hTop);
    SYSTEMTIME st = {2024, 3, 0, 15, 10, 30, 0, 0};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    pRecord->GetFile(0)->m_ftLastWrite = ft;
    pRecord->GetFile(0)->m_strTypeName = "Text Document";
    // Sizes 9 and 10 are chosen because their texts sort the other way round from the numbers.
    pRecord->GetFile(0)->m_nSize = 9;
    pRecord->GetFile(1)->m_nSize = 10;

    Fill(hTop);
    struct Row
    {
        const char* text;
        int state;
        int kind;
        bool folderIcon;
    } const kRows[] = {
        {"docs", 2, CRestoreListEntry::KIND_FOLDER, true},
        {"pics", 5, CRestoreListEntry::KIND_FOLDER, true},
        {"top-file0.txt", 2, CRestoreListEntry::KIND_FILE, false},
        {"top-file1.txt", 1, CRestoreListEntry::KIND_FILE, false},
    };
    ASSERT_EQ((int)std::size(kRows), list.GetItemCount());
    EXPECT_EQ(nullptr, list.GetImageList(LVSIL_SMALL));
    EXPECT_EQ(theGlobals.GetSysIconIndex(1), list.m_nFolderIcon);
    for (int i = 0; i < (int)std::size(kRows); ++i) {
        SCOPED_TRACE(kRows[i].text);
        EXPECT_STREQ(kRows[i].text, list.GetItemText(i, 0));
        EXPECT_EQ(kRows[i].state, list.GetCheck(i));
        CRestoreListEntry* pEntry = list.GetEntry(i);
        ASSERT_NE(nullptr, pEntry);
        EXPECT_EQ(kRows[i].kind, pEntry->m_nKind);
        LVITEMA item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        ASSERT_TRUE(list.GetItem(&item));
        // Folder rows carry an icon index although the list has no image list attached; file rows
        // have none.
        EXPECT_EQ(kRows[i].folderIcon ? list.m_nFolderIcon : I_IMAGENONE, item.iImage);
        if (kRows[i].kind == CRestoreListEntry::KIND_FOLDER) {
            EXPECT_EQ(kRows[i].text, tree.GetItemText(pEntry->GetTreeItem()));
            EXPECT_STREQ("", list.GetItemText(i, 1));
        } else {
            // The two sub-folders take rows 0 and 1, so row 2 shows file 0.
            EXPECT_EQ(pRecord->GetFile(i - 2), pEntry->GetFile());
            EXPECT_EQ(theGlobals.FormatSize(pEntry->GetFile()->m_nSize), list.GetItemText(i, 1));
        }
    }
    EXPECT_STREQ("Text Document", list.GetItemText(2, 2));
    EXPECT_EQ(theDateTimeFormat.FormatDateTime(CTime(ft)), list.GetItemText(2, 3));
    EXPECT_STREQ("", list.GetItemText(3, 3)) << "no time, no date";

    // Every column sorts by its text, whatever the numbers say.
    list.m_bSortDescending = TRUE;
    // The flag was set to TRUE, yet this call is expected to sort upwards: two empty texts, "10
    // Bytes", "9 Bytes". The next call sorts downwards, so the direction turns with each call.
    list.Sort(1);
    EXPECT_STREQ("top-file1.txt", list.GetItemText(2, 0)) << "\"10 Bytes\" before \"9 Bytes\", after empty texts";
    list.Sort(0);
    EXPECT_STREQ("top-file1.txt", list.GetItemText(0, 0));
}

// A click on a sub-folder's box, as the page applies it, ticks the whole
// sub-folder with its files and updates the ancestors; a second click
// clears it all again.
TEST_F(RestoreShell, SubFolderRowClickTicksTheSubFolder)
{
    HTREEITEM hTop = AddFolder(TVI_ROOT, "top", 1, true);
    HTREEITEM hDocs = AddFolder(hTop, "docs", 1, true, {1, 1});
    HTREEITEM hSub = AddFolder(hDocs, "sub", 1, false, {1});
    HTREEITEM hPics = AddFolder(hTop, "pics", 1, false, {1});
    Fill(hTop);
    ASSERT_EQ(2, list.GetItemCount());

    struct Step
    {
        const char* name;
        // First step: the click takes the row from 1 to 2, and applying it checks both files and
        // sub, which makes docs 4. With pics still at 1, top becomes 3. Second step: the click
        // takes the row from 4 to 3, and applying it clears docs and all below it back to 1.
        int row, top, docs, sub, pics, files;
    } const kSteps[] = {
        {"first click: the folder with all below it is checked", 4, 3, 4, 2, 1, 2},
        {"second click clears it", 1, 1, 1, 1, 1, 1},
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.name);
        parent.seen.clear();
        ClickRowBox(0);
        ASSERT_EQ(1u, parent.seen.size());
        EXPECT_EQ((UINT)CLN_CHECKCHANGED, parent.seen[0].code);
        // With -1 the list works on its selected row, here the one just clicked. Without a
        // selection it returns -1.
        EXPECT_EQ(0, list.ApplyCheckToTree(-1));
        EXPECT_EQ(s.row, list.GetCheck(0));
        EXPECT_EQ(s.top, State(hTop));
        EXPECT_EQ(s.docs, State(hDocs));
        EXPECT_EQ(s.sub, State(hSub));
        EXPECT_EQ(s.pics, State(hPics));
        EXPECT_EQ(std::vector<int>(2, s.files), FileStates(hDocs));
        EXPECT_EQ(std::vector<int>(1, s.files), FileStates(hSub));
        EXPECT_EQ(std::vector<int>(1, 1), FileStates(hPics));
    }
}

TEST_F(RestoreShell, FileRowClickWritesTheFileEntry)
{
    struct Case
    {
        const char* name;
        int rowBefore;
        int rowAfter;
        // What the file entry gets after the click: a row that ends in 1 writes 1, and one that
        // ends in 2, 3 or 4 writes 2.
        int entry;
        int folder;
    } const kCases[] = {
        {"unchecked file", 1, 2, 2, 3},
        {"checked file", 2, 1, 1, 1},
        {"row in state 4 toggled to 3 writes checked", 4, 3, 2, 3},
        {"row in state 3 toggled to 4 writes checked", 3, 4, 2, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        tree.DeleteAllItems();
        HTREEITEM hTop = AddFolder(TVI_ROOT, "top", 1, true);
        // For the rows in states 3 and 4 the file itself starts unchecked, so the 2 expected
        // afterwards must have been written by the click. The second file stays at 1, which keeps
        // the folder from being wholly checked.
        HTREEITEM hDocs = AddFolder(hTop, "docs", 1, false, {c.rowBefore == 2 ? 2 : 1, 1});
        Fill(hDocs);
        // Forces the row into a state its file does not have. The list's image index is the state
        // plus one, so state 4 is image 5.
        list.SetItemState(0, INDEXTOSTATEIMAGEMASK(c.rowBefore + 1), LVIS_STATEIMAGEMASK);
        ClickRowBox(0);
        EXPECT_EQ(c.rowAfter, list.GetCheck(0));
        EXPECT_EQ(0, list.ApplyCheckToTree(-1));
        EXPECT_EQ(c.entry, FileStates(hDocs)[0]);
        EXPECT_EQ(1, FileStates(hDocs)[1]);
        EXPECT_EQ(c.folder, State(hDocs));
        // The tick climbs to the ancestors: with one of two files checked, docs and top are both
        // 3; with none, both are 1.
        EXPECT_EQ(c.folder == 1 ? 1 : 3, State(hTop));
    }
    list.SetItemState(0, 0, LVIS_SELECTED);
    EXPECT_EQ(-1, list.ApplyCheckToTree(-1)) << "no selected row";
}

TEST_F(RestoreShell, CheckAllTouchesOnlyRowsItCanChange)
{
    struct Case
    {
        // Here 1 unchecks and 0 checks. Each row stays within its pair, 1 and 2 or 3 and 4, and
        // the fixed row is left alone.
        int op;
        std::vector<int> after;
    } const kCases[] = {
        {1, {1, 1, 3, 3, 5}},
        {0, {2, 2, 4, 4, 5}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op);
        tree.DeleteAllItems();
        HTREEITEM hTop = AddFolder(TVI_ROOT, "top", 1, true);
        std::vector<HTREEITEM> items;
        // The items share one name and are told apart by position: row i starts in state i + 1.
        for (int state = 1; state <= 5; ++state)
            items.push_back(AddFolder(hTop, "folder", state, false));
        Fill(hTop);
        list.CheckAll(c.op);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "row in state " << i + 1);
            EXPECT_EQ(c.after[i], list.GetCheck(i));
            // There is no ApplyCheckToTree here, so CheckAll itself must write the new states to
            // the tree items.
            EXPECT_EQ(c.after[i], State(items[i]));
        }
    }
}

}  // namespace
