/*
 * Checks a list control that shows the folder selected in a shell tree, using real windows and a
 * real folder on disk. The fixture builds the folder, the tree and the list in that order, because
 * the tree can only read what already exists and the list takes its rows from the tree's records.
 * A test fills the list from a tree item, then reads rows, sorts them or clicks their boxes. A box
 * click changes the row alone; ApplyCheckToTree then carries the row's state to the tree, where
 * folder items and file entries are checked for the result.
 */
#include "CShellListCtrl.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CDateTimeFormat.h"
#include "CGlobals.h"
#include "CShellTreeCtrl.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

namespace {

const DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
// LVS_SINGLESEL keeps at most one row selected, so a call that works on "the selected row" has a
// single possible target.
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_BORDER;
// The first size that no longer fits in 32 bits; its low 32 bits are all zero.
const ULONGLONG kFourGB = 0x100000000ULL;

// Keeps the notifications that no child control took for itself.
class CNotifiedParent : public CWnd
{
public:
    BOOL CreateTop(int cx, int cy)
    {
        return CreateEx(0, AfxRegisterWndClass(0), "shell list test", WS_POPUP | WS_VISIBLE, CRect(0, 0, cx, cy),
                        NULL, 0);
    }
    std::vector<UINT> codes;

protected:
    // The base class runs first because it offers the notification back to the control that sent
    // it. A TRUE result means some handler took it, so only what is left over reaches codes.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        BOOL bTaken = CWnd::OnNotify(wParam, lParam, pResult);
        if (!bTaken)
            codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return bTaken;
    }
};

struct FixtureFile
{
    const char* path;  // below the fixture folder
    // In bytes. The sizes differ from each other so that sorting by size has one right answer.
    int size;
    WORD year;         // of the last write
};

// Sub-folders alpha (with a file and a sub-folder of its own), beta (empty)
// and gamma (five empty sub-folders), and three files of distinct sizes and
// dates.
const FixtureFile kFiles[] = {
    {"a.txt", 10, 2001},
    {"b.dat", 2000, 1999},
    {"c.txt", 300, 2010},
    {"alpha\\inner.txt", 5, 2005},
    {"alpha\\deep\\deeper.txt", 7, 2006},
};

class ShellList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folders must be made parents first, since CreateDirectory does not create missing
        // levels: alpha comes before alpha\deep, gamma before gamma\f1.
        root = qxtest::TestFolder();
        for (const char* dir : {"alpha", "alpha\\deep", "beta", "gamma", "gamma\\f1", "gamma\\f2", "gamma\\f3",
                                "gamma\\f4", "gamma\\f5"})
            ASSERT_TRUE(CreateDirectoryA((root + "\\" + dir).c_str(), NULL)) << dir;
        for (const FixtureFile& f : kFiles) {
            std::string path = root + "\\" + f.path;
            qxtest::WriteFileBytes(path, std::string(f.size, 'x'));
            HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
            ASSERT_NE(INVALID_HANDLE_VALUE, h);
            // Noon on 1 June of the given year, in UTC. The third field, the day of the week, is
            // ignored by the conversion.
            SYSTEMTIME st = {f.year, 6, 0, 1, 12, 0, 0, 0};
            FILETIME ft;
            SystemTimeToFileTime(&st, &ft);
            // Done after the contents are written, because writing would set the time to now and
            // the three files would no longer sort by year.
            SetFileTime(h, NULL, NULL, &ft);
            CloseHandle(h);
        }
        ASSERT_TRUE(parent.CreateTop(760, 520));
        ASSERT_TRUE(tree.Create(kTreeStyle, CRect(0, 0, 300, 500), &parent, 5005));
        tree.Intilize();
        tree.InitializeControl();
        // Files are asked for and hidden items are not. Without the files the records would hold
        // no entries and the list would show sub-folders only.
        tree.RefreshShellRoot(NULL, TRUE, FALSE);
        ASSERT_TRUE(list.Create(&parent, CRect(310, 0, 750, 500), kListStyle, 5006));
        // The order fixes the column numbers used throughout: 0 name, 1 size, 2 type, 3 modified.
        for (const char* heading : {"Name", "Size", "Type", "Modified"})
            list.AddColumn(heading, 100);
        list.EnableCheckBoxes(TRUE);
        list.SetTree(&tree);
        hRoot = Item("");
        ASSERT_NE(nullptr, hRoot);
        hAlpha = Item("alpha");
        hDeep = Item("alpha\\deep");
        hBeta = Item("beta");
        hGamma = Item("gamma");
        ASSERT_TRUE(hAlpha && hDeep && hBeta && hGamma);
    }
    // Destroying the parent window takes the tree and list windows with it, before the member
    // objects are destructed.
    void TearDown() override { parent.DestroyWindow(); }

    // The tree item of a fixture folder, filled.
    HTREEITEM Item(const std::string& sub)
    {
        LPITEMIDLIST pidl = tree.PathToPidl((sub.empty() ? root : root + "\\" + sub).c_str());
        if (pidl == NULL)
            return NULL;
        HTREEITEM hFound = NULL;
        tree.SelectItemByPidl(pidl, &hFound);
        CPidl::Free(pidl);
        if (hFound != NULL)
            tree.EnsureItemPopulated(hFound);
        return hFound;
    }
    void Fill(HTREEITEM hFolder) { list.FillFromTreeItem(tree.GetItemRecord(hFolder), hFolder); }
    int State(HTREEITEM hItem) { return (int)tree.GetItemCheckState(hItem); }
    // The first row whose name matches exactly, case included, or -1.
    int Row(const char* text)
    {
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetItemText(i, 0) == text)
                return i;
        }
        return -1;
    }
    // The check states of the folder's own files in record order, leaving out those of its
    // sub-folders. An item without a record gives an empty vector.
    std::vector<int> FileStates(HTREEITEM hItem)
    {
        std::vector<int> states;
        CShellFolderItem* pRecord = tree.GetItemRecord(hItem);
        for (INT_PTR i = 0; pRecord != NULL && i < pRecord->GetSize(); ++i)
            states.push_back(pRecord->GetFile(i)->m_nCheckState);
        return states;
    }
    // A click on the row's box, left of its icon.
    void ClickRowBox(int row)
    {
        CRect icon;
        ASSERT_TRUE(list.GetItemRect(row, &icon, LVIR_ICON));
        // Half an icon's width to the left of the icon: with an icon 16 wide starting at 20, x is
        // 20 - 8 = 12.
        CPoint pt(icon.left - icon.Width() / 2, icon.CenterPoint().y);
        // The button-up is queued before the button-down is sent, because the list control's own
        // button-down handling waits in a loop for the mouse to be released. In the other order
        // the send could wait for a release that has not been posted yet.
        list.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        qxtest::PumpMessages();
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetItemCount(); ++i)
            names.push_back(list.GetItemText(i, 0).GetString());
        return names;
    }

    std::string root;
    CNotifiedParent parent;
    CShellTreeCtrl tree;
    CShellListCtrl list;
    HTREEITEM hRoot = NULL;
    HTREEITEM hAlpha = NULL;
    HTREEITEM hDeep = NULL;
    HTREEITEM hBeta = NULL;
    HTREEITEM hGamma = NULL;
};

TEST_F(ShellList, FillShowsSubFoldersThenFiles)
{
    Fill(hRoot);
    // Three sub-folders and three files; the contents of the sub-folders are not listed.
    ASSERT_EQ(6, list.GetItemCount());
    EXPECT_EQ("alpha", Names()[0]);
    EXPECT_EQ("beta", Names()[1]);
    EXPECT_EQ("gamma", Names()[2]);
    EXPECT_NE(nullptr, list.GetImageList(LVSIL_SMALL)) << "the system's small icons";
    EXPECT_TRUE(list.GetStyle() & LVS_SHAREIMAGELISTS);

    CShellFolderItem* pRecord = tree.GetItemRecord(hRoot);
    for (int i = 0; i < list.GetItemCount(); ++i) {
        SCOPED_TRACE(Names()[i]);
        CShellListEntry* pEntry = list.GetEntry(i);
        ASSERT_NE(nullptr, pEntry);
        LVITEMA item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        ASSERT_TRUE(list.GetItem(&item));
        EXPECT_EQ(1, list.GetCheck(i));
        if (i < 3) {
            HTREEITEM hItem = pEntry->GetTreeItem();
            // Each sub-folder row keeps the tree item it stands for, which ties a row to the place
            // its check state is written to.
            EXPECT_EQ(i == 0 ? hAlpha : (i == 1 ? hBeta : hGamma), hItem);
            EXPECT_EQ(CPidl::GetSize(tree.GetItemPidl(hItem)), CPidl::GetSize(pEntry->m_Pidl.m_pidl));
            EXPECT_EQ(0u, pEntry->m_nSize);
            int image = 0;
            int selected = 0;
            tree.GetItemImage(hItem, image, selected);
            EXPECT_EQ(image, item.iImage);
            EXPECT_STREQ("", list.GetItemText(i, 1));
            EXPECT_STREQ("", list.GetItemText(i, 3));
            continue;
        }
        // Files in the record's order, sizes and dates as written on disk.
        CShellFileItem* pFile = pEntry->GetFile();
        ASSERT_NE(nullptr, pFile);
        // File rows start after the three sub-folders, so row 3 is the record's file 0. The
        // pointers are equal: the row refers to the tree's entry and holds no copy.
        EXPECT_EQ(pRecord->GetFile(i - 3), pFile);
        EXPECT_EQ(pFile->m_nIcon, item.iImage);
        const FixtureFile* pFixture = nullptr;
        for (const FixtureFile& f : kFiles) {
            // Only the top-level files can match, as the nested ones carry a backslash in their
            // path.
            if (Names()[i] == f.path)
                pFixture = &f;
        }
        ASSERT_NE(nullptr, pFixture);
        EXPECT_EQ((ULONGLONG)pFixture->size, pEntry->m_nSize);
        EXPECT_EQ(theGlobals.FormatSize(pFixture->size), list.GetItemText(i, 1));
        SHFILEINFOA sfi = {};
        SHGetFileInfoA((root + "\\" + pFixture->path).c_str(), 0, &sfi, sizeof(sfi), SHGFI_TYPENAME);
        EXPECT_STREQ(sfi.szTypeName, list.GetItemText(i, 2));
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExA((root + "\\" + pFixture->path).c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(theDateTimeFormat.FormatDateTime(CTime(data.ftLastWriteTime)), list.GetItemText(i, 3));
    }
}

// Each column click reverses the last direction; the size column orders by
// the whole 64-bit size.
TEST_F(ShellList, SortsByEachColumn)
{
    Fill(hRoot);
    // The row number of a name, or the row count if the name is not listed.
    auto Position = [&](const char* name) {
        std::vector<std::string> names = Names();
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    struct Case
    {
        const char* name;
        int column;
        // Only rows with different keys are named together. Alpha and beta both count as size 0,
        // for example, so their order under the size column is not tested.
        std::vector<const char*> ascending;  // in this relative order
    } const kCases[] = {
        {"name: folders and files each by name", 0, {"alpha", "beta"}},
        {"name, files", 0, {"a.txt", "b.dat", "c.txt"}},
        {"size: folders count as 0", 1, {"beta", "a.txt", "c.txt", "b.dat"}},
        {"size", 1, {"alpha", "a.txt"}},
        {"modified: folders count as 0", 3, {"alpha", "b.dat", "a.txt", "c.txt"}},
        {"modified", 3, {"beta", "b.dat"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (bool descending : {false, true}) {
            list.m_bSortDescending = !descending;  // the sort flips it first
            list.Sort(c.column);
            EXPECT_EQ(descending, list.m_bSortDescending != FALSE);
            for (size_t i = 1; i < c.ascending.size(); ++i) {
                auto before = Position(c.ascending[i - 1]);
                auto after = Position(c.ascending[i]);
                // One list serves both directions: ascending expects before < after, and
                // descending expects the reverse for the same pair.
                EXPECT_EQ(descending, before > after) << c.ascending[i - 1] << " / " << c.ascending[i];
            }
        }
    }

    // Type names: by text, without regard to case. Sub-folder rows have no
    // type text and compare equal to any row, so only the files are in order.
    list.m_bSortDescending = TRUE;
    list.Sort(2);
    std::vector<CString> types;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (list.GetEntry(i)->GetFile() != nullptr)
            types.push_back(list.GetItemText(i, 2));
    }
    ASSERT_EQ(3u, types.size());
    for (size_t i = 1; i < types.size(); ++i)
        EXPECT_LE(lstrcmpiA(types[i - 1], types[i]), 0) << types[i - 1] << " / " << types[i];

    // Sizes of 4 GB and more are not cut to their low 32 bits.
    struct Size
    {
        const char* name;
        ULONGLONG size;
    } const kSizes[] = {{"a.txt", kFourGB + 1}, {"b.dat", 2000}, {"c.txt", 2 * kFourGB}};
    CShellFolderItem* pRecord = tree.GetItemRecord(hRoot);
    for (INT_PTR i = 0; i < pRecord->GetSize(); ++i) {
        for (const Size& s : kSizes) {
            if (pRecord->GetFile(i)->m_strDisplayName == s.name)
                pRecord->GetFile(i)->m_nSize = (__int64)s.size;
        }
    }
    // The sizes were changed in the tree's records behind the list's back, so the rows are built
    // again before they are sorted and their texts read.
    list.Refill();
    list.m_bSortDescending = TRUE;
    list.Sort(1);
    EXPECT_LT(Position("b.dat"), Position("a.txt"));
    EXPECT_LT(Position("a.txt"), Position("c.txt"));
    EXPECT_EQ(theGlobals.FormatSize((__int64)(kFourGB + 1)), list.GetItemText((int)Position("a.txt"), 1));
}

// A click on a sub-folder's box, applied as the page does, ticks the whole
// sub-folder with its listed files and updates the ancestors; a second
// click clears it all again.
TEST_F(ShellList, SubFolderRowClickTicksTheSubFolder)
{
    Fill(hRoot);
    const int row = Row("alpha");
    ASSERT_EQ(0, row);
    struct Step
    {
        const char* name;
        // After the first click alpha is 4, since it has a child item and everything below it is
        // checked. Deep holds only a file, so it is 2. The root is 3 because beta, gamma and its
        // own files stay unchecked. The second click brings all of them back to 1.
        int row, root, alpha, deep, files;
    } const kSteps[] = {
        {"first click", 4, 3, 4, 2, 2},
        {"second click", 1, 1, 1, 1, 1},
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.name);
        ClickRowBox(row);
        // -1 stands for the selected row, which the click has just set. The result 0 means the
        // state was applied.
        EXPECT_EQ(0, list.ApplyCheckToTree(-1));
        // Read after the apply step: the row then shows the state computed for the tree item, 4,
        // and not the 2 that toggling a 1 gives.
        EXPECT_EQ(s.row, list.GetCheck(row));
        EXPECT_EQ(s.root, State(hRoot));
        EXPECT_EQ(s.alpha, State(hAlpha));
        EXPECT_EQ(s.deep, State(hDeep));
        EXPECT_EQ(1, State(hBeta));
        EXPECT_EQ(1, State(hGamma));
        EXPECT_EQ(std::vector<int>(1, s.files), FileStates(hAlpha));
        EXPECT_EQ(std::vector<int>(1, s.files), FileStates(hDeep));
        EXPECT_EQ(std::vector<int>(3, 1), FileStates(hRoot));
        EXPECT_EQ(s.root == 1 ? 1 : 3, State(tree.GetParentItem(hRoot))) << "the ancestors follow";
    }
}

TEST_F(ShellList, FileRowClickWritesTheFileEntry)
{
    struct Case
    {
        const char* name;
        int rowBefore;
        int rowAfter;
        int entry;
        int folder;
    } const kCases[] = {
        {"unchecked file", 1, 2, 2, 3},
        {"row in state 4 toggled to 3 writes checked", 4, 3, 2, 3},
        {"checked file", 2, 1, 1, 1},
    };
    Fill(hAlpha);
    const int row = Row("inner.txt");
    // Alpha's sub-folder deep takes row 0, so its only file is row 1.
    ASSERT_EQ(1, row);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The list keeps state n at state image n + 1, so state 1 is image 2. The tree uses the
        // state itself as the image number.
        list.SetItemState(row, INDEXTOSTATEIMAGEMASK(c.rowBefore + 1), LVIS_STATEIMAGEMASK);
        ClickRowBox(row);
        EXPECT_EQ(c.rowAfter, list.GetCheck(row));
        EXPECT_EQ(0, list.ApplyCheckToTree(-1));
        EXPECT_EQ(std::vector<int>(1, c.entry), FileStates(hAlpha));
        // With inner.txt checked, alpha is 3 and not 4, because deep is still unchecked.
        EXPECT_EQ(c.folder, State(hAlpha)) << "the folder is recomputed";
        EXPECT_EQ(c.folder == 1 ? 1 : 3, State(hRoot)) << "and its ancestors";
    }
    list.SetItemState(row, 0, LVIS_SELECTED);
    EXPECT_EQ(-1, list.ApplyCheckToTree(-1)) << "no selected row";
}

TEST_F(ShellList, CheckAllTouchesOnlyRowsItCanChange)
{
    // Gamma's five empty sub-folders in states 1 to 5.
    std::vector<HTREEITEM> items;
    for (HTREEITEM h = tree.GetChildItem(hGamma); h != NULL; h = tree.GetNextSiblingItem(h))
        items.push_back(h);
    ASSERT_EQ(5u, items.size());
    struct Case
    {
        // Op 1 clears the mark, 2 to 1 and 4 to 3; op 0 sets it, 1 to 2 and 3 to 4. State 5 is
        // left alone by both.
        int op;
        std::vector<int> after;
    } const kCases[] = {
        {1, {1, 1, 3, 3, 5}},
        {0, {2, 2, 4, 4, 5}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op);
        // The states are set afresh for each case, as the previous one changed them, and before
        // Fill, which reads them into the rows.
        for (int i = 0; i < 5; ++i)
            tree.SetItemState(items[i], INDEXTOSTATEIMAGEMASK(i + 1), TVIS_STATEIMAGEMASK);
        Fill(hGamma);
        list.CheckAll(c.op);
        ASSERT_EQ(5, list.GetItemCount()) << "filled again";
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "row in state " << i + 1);
            EXPECT_EQ(c.after[i], list.GetCheck(i));
            EXPECT_EQ(c.after[i], State(items[i]));
        }
    }
}

TEST_F(ShellList, EmptyFolderShowsTheEmptyListText)
{
    // The root is shown first, so that an empty result for beta also proves that the old rows were
    // removed.
    Fill(hRoot);
    Fill(hBeta);
    EXPECT_EQ(0, list.GetItemCount());
    list.Invalidate();
    // Paints at once, so that the pixels read below are those of the empty list.
    list.UpdateWindow();
    HWND hHeader = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    RECT rcHeader;
    ASSERT_TRUE(Header_GetItemRect(hHeader, 0, &rcHeader));
    CRect client;
    list.GetClientRect(&client);
    HDC hdc = ::GetDC(list.GetSafeHwnd());
    bool text = false;
    // Looks through a band 20 pixels high, starting 10 below the header, for one pixel in the
    // window text colour, and stops at the first hit.
    for (int y = rcHeader.bottom + 10; y < rcHeader.bottom + 30 && !text; ++y)
        for (int x = client.left; x < client.right && !text; ++x)
            text = GetPixel(hdc, x, y) == GetSysColor(COLOR_WINDOWTEXT);
    ::ReleaseDC(list.GetSafeHwnd(), hdc);
    EXPECT_TRUE(text);
}

TEST_F(ShellList, SelectionChangesStayInTheList)
{
    Fill(hRoot);
    // Drops what filling the list sent, so that only the selection and the click are judged.
    parent.codes.clear();
    list.SelectItem(2);
    ClickRowBox(3);
    EXPECT_EQ(parent.codes.end(), std::find(parent.codes.begin(), parent.codes.end(), (UINT)LVN_ITEMCHANGED));
    // The check change does reach the parent, which shows that the missing item-changed
    // notification was held back by the list and not lost by the recorder.
    EXPECT_NE(parent.codes.end(), std::find(parent.codes.begin(), parent.codes.end(), (UINT)CLN_CHECKCHANGED));
}

}  // namespace
