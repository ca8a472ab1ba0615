// The utility's UI classes: the project's classes or subclasses of them, with
// the utility's check rules, clicks, menus and drawing, on real windows.
#include <type_traits>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "COutsideActions.h"
#include "TestSupport.h"
#include "TreeTestSupport.h"
#include "UtilityResources.h"
#include "ui/UtilityControls.h"

namespace ui = extractor::ui;

// Runs the restore program's controls on real windows and compares the state they leave behind and
// the messages their parent receives. Most fixtures put a control on a recording host window,
// bring it into a known state through digit strings, act on it by call or by mouse message, and
// read the states back as digits. In those strings 1 is unchecked, 2 checked, 3 partial, 4 checked
// with marked contents and 5 fixed. Program starts go to a recorder, so no test opens Explorer.
// Resources are set up before the windows that draw with them and released after them.
static_assert(std::is_base_of<::CImageButton, ui::CImageButton>::value, "button");
static_assert(std::is_base_of<::CItemsTreeWnd, ui::CItemsTreeWnd>::value, "check tree");
static_assert(std::is_same<::CCheckStateString, ui::CCheckStateString>::value, "check state record");
static_assert(std::is_base_of<::CKProgressCtrlX, ui::CKProgressCtrlX>::value, "progress bar");
static_assert(std::is_base_of<::CKProgressCtrlXEX, ui::CKProgressCtrlXEX>::value, "64-bit progress bar");
static_assert(std::is_base_of<::CRegistry, ui::CRegistry>::value, "registry wrapper");
static_assert(std::is_base_of<::extractor::CRegistry, ui::CRegistry>::value, "registry wrapper");
static_assert(std::is_base_of<::CCheckListCtrl, ui::CCheckListCtrl>::value, "check list");
static_assert(std::is_base_of<::CCaptionPanel, ui::CCaptionPanel>::value, "caption panel");
static_assert(std::is_base_of<::CGradientBandPanel, ui::CGradientBandPanel>::value, "band panel");
static_assert(std::is_base_of<::CGradientFillPanel, ui::CGradientFillPanel>::value, "fill panel");
static_assert(std::is_base_of<::CRestoreShellTreeCtrl, ui::CRestoreShellTreeCtrl>::value, "restore tree");
static_assert(std::is_base_of<::CRestoreShellListCtrl, ui::CRestoreShellListCtrl>::value, "restore list");
static_assert(std::is_base_of<::CShellTreeCtrl, ui::CShellTreeCtrl>::value, "shell tree");
static_assert(std::is_same<::CSAStatusLog, ui::CSAStatusLog>::value, "status log");

// The utility's bars keep no text of their last paint to hand out.
template <class T, class = void>
struct HasProgressText : std::false_type
{
};
// Chosen only when a const T has a callable GetProgressText. Otherwise the expression fails during
// substitution, which is no error, and the false primary template is used. The cast to void makes
// the type match the default second argument whatever the method returns.
template <class T>
struct HasProgressText<T, decltype(void(std::declval<const T&>().GetProgressText()))> : std::true_type
{
};
static_assert(HasProgressText<::CKProgressCtrlX>::value, "the library's bar has it");
static_assert(!HasProgressText<ui::CKProgressCtrlX>::value && !HasProgressText<ui::CKProgressCtrlXEX>::value,
              "the utility's bars do not");
static_assert(std::is_same<::CVersionInfo, ui::CVersionInfo>::value, "version reader");

namespace {

// Keeps copies of the notification's fields and no pointer to it, because the NMHDR belongs to the
// sender and is only good while the message is handled. For the right-click message only the two
// parameters carry data.
struct Seen
{
    UINT message;  // WM_NOTIFY or the message itself
    UINT code;
    WPARAM wParam;
    LPARAM lParam;
    HWND hwndFrom;
    UINT_PTR idFrom;
};

// A top-level window that records what its controls tell it and, when asked
// to, paints its background for parent-background buttons.
class CHost : public CWnd
{
public:
    BOOL CreateTop(int cx, int cy)
    {
        return CreateEx(0, AfxRegisterWndClass(0), "utility controls", WS_POPUP | WS_VISIBLE, CRect(0, 0, cx, cy),
                        NULL, 0);
    }
    // Grows until a test clears it. Tests clear it right before the action they examine, so that
    // counts and the first entry refer to that action alone.
    std::vector<Seen> seen;
    COLORREF paintBackground = (COLORREF)-1;  // -1: the message is not answered

protected:
    // Sits ahead of the message maps, so it sees messages for which there is no map entry. Noted
    // messages still go on to CWnd. Notifications with other codes, which the common controls send
    // in numbers, are not recorded and so do not upset the counts.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_NOTIFY) {
            auto* nm = reinterpret_cast<NMHDR*>(lParam);
            if (nm->code == ui::kCheckChangedCode)
                seen.push_back({message, nm->code, wParam, 0, nm->hwndFrom, nm->idFrom});
        } else if (message == ui::WM_TREE_RCLICK) {
            seen.push_back({message, 0, wParam, lParam, NULL, 0});
        } else if (message == ui::WM_PAINT_PARENT_BACKGROUND && paintBackground != (COLORREF)-1) {
            // The message carries a CDC pointer in wParam, which is good only during the call.
            // Returning TRUE without passing the message on tells the button that its background
            // has been painted; otherwise CWnd gets it and it counts as unanswered.
            auto* pDC = reinterpret_cast<CDC*>(wParam);
            CRect rc;
            GetClientRect(&rc);
            pDC->FillSolidRect(&rc, paintBackground);
            *pResult = TRUE;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

const DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

using qxtest::StateIconPoint;

CPoint LabelPoint(CTreeCtrl& tree, HTREEITEM h)
{
    CRect rc;
    // The TRUE asks for the rectangle of the text alone, so its centre lies on the label and not
    // on the check box or the whole row.
    EXPECT_TRUE(tree.GetItemRect(h, &rc, TRUE));
    return rc.CenterPoint();
}

// SendMessage returns only after the control has handled the click, so a test can look at the
// result at once without pumping messages. The coordinates are relative to the control's client
// area.
void Send(CWnd& wnd, UINT message, CPoint pt)
{
    wnd.SendMessage(message, message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
}

// ---- the check tree ----------------------------------------------------------------

enum TreeAction { kCheck, kUncheck, kToggle, kRefresh, kLeftClickBox, kRightClickBox, kRightClickLabel };

class UtilityTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateTop(320, 320));
        ASSERT_TRUE(tree.Create(kTreeStyle, CRect(0, 0, 300, 300), &host, 5000));
        ASSERT_TRUE(tree.Intilize());
    }
    void TearDown() override { host.DestroyWindow(); }

    HTREEITEM Add(const char* text, UINT state, HTREEITEM hParent = TVI_ROOT)
    {
        // Writes the state image directly and does not go through CheckItem, so no parent or child
        // is adjusted. A table row can therefore start from any mix of states, including ones the
        // rules would not leave behind.
        return tree.InsertItem(TVIF_TEXT | TVIF_STATE, text, 0, 0, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK,
                               0, hParent, TVI_LAST);
    }
    // R { A { a1 a2 } B { b1 } }, states given in that order as digits.
    void Build(const char* states)
    {
        tree.DeleteAllItems();
        items.clear();
        HTREEITEM r = Add("R", states[0] - '0');
        HTREEITEM a = Add("A", states[1] - '0', r);
        HTREEITEM a1 = Add("a1", states[2] - '0', a);
        HTREEITEM a2 = Add("a2", states[3] - '0', a);
        HTREEITEM b = Add("B", states[4] - '0', r);
        HTREEITEM b1 = Add("b1", states[5] - '0', b);
        // Fixes the order behind each digit string and each item number in the tables: R, A, a1,
        // a2, B, b1. For example, "311132" means R partial, A, a1 and a2 unchecked, B partial and
        // b1 checked.
        items = {r, a, a1, a2, b, b1};
        for (HTREEITEM h : {r, a, b})
            tree.Expand(h, TVE_EXPAND);
    }
    std::string States()
    {
        std::string s;
        for (HTREEITEM h : items)
            s += static_cast<char>('0' + tree.GetItemCheckState(h));
        return s;
    }

    CUtilityResources resources;  // first in, last out
    CHost host;
    ui::CItemsTreeWnd tree;
    std::vector<HTREEITEM> items;
};

TEST_F(UtilityTree, CheckRulesClicksAndRightClicks)
{
    // Items: 0 R, 1 A, 2 a1, 3 a2, 4 B, 5 b1.
    struct Case
    {
        const char* name;
        const char* before;
        TreeAction action;
        int item;
        const char* after;
        UINT told;  // 0 nothing, else the notification code or message
    } const kCases[] = {
        {"a checked folder whose only checked child goes stays checked", "442111", kUncheck, 2, "321111", 0},
        {"a partial ancestor with nothing set below goes back to unchecked", "332111", kUncheck, 2, "111111", 0},
        {"one of two set children cleared: the parent becomes partial", "442222", kUncheck, 2, "431222", 0},
        {"a fixed ancestor keeps its state when the walk passes", "352111", kUncheck, 2, "151111", 0},
        {"checking under an unchecked ancestor makes it partial", "111111", kCheck, 5, "311132", 0},
        {"checking under a checked ancestor marks its contents", "211111", kCheck, 5, "411132", 0},
        {"the last unset child set: a partial parent becomes checked-partial", "332111", kCheck, 3, "342211", 0},
        {"toggle swaps the partial states", "332111", kToggle, 1, "342111", 0},
        {"recompute with no set child", "141111", kRefresh, 1, "321111", 0},
        {"left click on a box toggles and notifies", "111111", kLeftClickBox, 5, "311132", ui::kCheckChangedCode},
        {"left click on a fixed box keeps it and still notifies", "111151", kLeftClickBox, 4, "111151",
         ui::kCheckChangedCode},
        {"right click on a box changes nothing and reports the item", "332111", kRightClickBox, 1, "332111",
         ui::WM_TREE_RCLICK},
        {"right click on a label reports the item", "111111", kRightClickLabel, 2, "111111", ui::WM_TREE_RCLICK},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Build(c.before);
        // A recognisable value for the right-click rows, where the host must receive the item's
        // data in lParam and the item itself in wParam.
        tree.SetItemData(items[c.item], 0x4321);
        host.seen.clear();
        HTREEITEM h = items[c.item];
        // The first four actions call CheckItem as a program would, and the click actions go
        // through the mouse handlers. Take "442111" with a1 unchecked: A has no set child left but
        // was checked, so 4 becomes 2, and R still has the set child A but an unchecked B, so 4
        // becomes 3. The result is "321111".
        switch (c.action) {
        case kCheck: tree.CheckItem(h, ::CItemsTreeWnd::CT_CHECK); break;
        case kUncheck: tree.CheckItem(h, ::CItemsTreeWnd::CT_UNCHECK); break;
        case kToggle: tree.CheckItem(h, ::CItemsTreeWnd::CT_TOGGLE); break;
        case kRefresh: tree.CheckItem(h, ::CItemsTreeWnd::CT_REFRESH); break;
        case kLeftClickBox: Send(tree, WM_LBUTTONDOWN, StateIconPoint(tree, h)); break;
        case kRightClickBox: Send(tree, WM_RBUTTONDOWN, StateIconPoint(tree, h)); break;
        case kRightClickLabel: Send(tree, WM_RBUTTONDOWN, LabelPoint(tree, h)); break;
        }
        EXPECT_EQ(c.after, States());
        // Changes made by calling CheckItem are not reported to the parent; only clicks are. A
        // page that changes checks from code must update itself.
        if (c.told == 0) {
            EXPECT_TRUE(host.seen.empty());
            continue;
        }
        ASSERT_EQ(1u, host.seen.size());
        EXPECT_EQ(h, tree.GetSelectedItem());
        if (c.told == ui::WM_TREE_RCLICK) {
            EXPECT_EQ(ui::WM_TREE_RCLICK, host.seen[0].message);
            EXPECT_EQ(reinterpret_cast<WPARAM>(h), host.seen[0].wParam);
            EXPECT_EQ(0x4321, host.seen[0].lParam);
            EXPECT_EQ(tree.GetSafeHwnd(), ::GetFocus());
        } else {
            EXPECT_EQ(c.told, host.seen[0].code);
            // The notification code stands in wParam, where a control's ID is usual, and idFrom is
            // 0 although this tree was created with ID 5000. A handler must tell the sender by
            // hwndFrom.
            EXPECT_EQ(c.told, host.seen[0].wParam);
            EXPECT_EQ(tree.GetSafeHwnd(), host.seen[0].hwndFrom);
            EXPECT_EQ(0u, host.seen[0].idFrom);
        }
    }
}

TEST_F(UtilityTree, BoxesWhateverTheSwitchSays)
{
    ui::CItemsTreeWnd other;
    // Called before Intilize, which still attaches a state image list. The argument does not turn
    // the boxes off in this tree.
    other.EnableCheckBoxs(FALSE);
    ASSERT_TRUE(other.Create(kTreeStyle, CRect(0, 0, 100, 100), &host, 5002));
    ASSERT_TRUE(other.Intilize());
    EXPECT_NE(nullptr, other.GetImageList(TVSIL_STATE));
}

TEST_F(UtilityTree, CheckAllAndUncheckAll)
{
    // B is fixed and keeps its 5 both ways, but the walk goes on below it: b1 changes to 2 and
    // back to 1. R and A become 4 rather than 2, because their contents are marked along with
    // them.
    Build("111151");
    tree.CheckAll();
    EXPECT_EQ("442252", States()) << "the fixed B stays";
    tree.UnCheckAll();
    EXPECT_EQ("111151", States());
}

TEST_F(UtilityTree, TheLibrarysTreeUnchecksWhereTheUtilitysKeepsTheMark)
{
    ::CItemsTreeWnd library;
    ASSERT_TRUE(library.Create(kTreeStyle, CRect(0, 0, 100, 100), &host, 5001));
    struct Case
    {
        ::CItemsTreeWnd* tree;
        UINT folderAfter;
    } const kCases[] = {{&library, 1}, {&tree, 2}};
    // Both trees start alike, with folder F at 4 and its single child at 2. After the child is
    // unchecked, the library's tree sets F to 1, while the utility's keeps F checked at 2. Code
    // that serves both classes cannot assume the same parent state.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.folderAfter);
        c.tree->DeleteAllItems();
        HTREEITEM f = c.tree->InsertItem(TVIF_TEXT | TVIF_STATE, "F", 0, 0, INDEXTOSTATEIMAGEMASK(4),
                                         TVIS_STATEIMAGEMASK, 0, TVI_ROOT, TVI_LAST);
        HTREEITEM child = c.tree->InsertItem(TVIF_TEXT | TVIF_STATE, "c", 0, 0, INDEXTOSTATEIMAGEMASK(2),
                                             TVIS_STATEIMAGEMASK, 0, f, TVI_LAST);
        c.tree->CheckItem(child, ::CItemsTreeWnd::CT_UNCHECK);
        EXPECT_EQ(c.folderAfter, c.tree->GetItemCheckState(f));
    }
}

// ---- the My Folders tree and list ------------------------------------------------------

// Folders of an archive: R { A { A1 } B }, each with files "name=state".
class MyFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateTop(640, 320));
        ASSERT_TRUE(tree.Create(kTreeStyle, CRect(0, 0, 300, 300), &host, 5000));
        ASSERT_TRUE(tree.Intilize());
        ASSERT_TRUE(list.Create(&host, CRect(310, 0, 630, 300),
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED, 5001));
        list.AddColumn("Name", 150);
        list.AddColumn("Size", 100);
        list.EnableCheckBoxes(TRUE);
        // Links the list to the tree, so that ApplyCheckToTree can carry a row's check into the
        // folders and file records behind it.
        list.SetTree(&tree);
    }
    void TearDown() override { host.DestroyWindow(); }

    HTREEITEM Folder(const char* name, int state, HTREEITEM hParent, std::vector<std::pair<const char*, int>> files)
    {
        // The record is stored as the item's data, which is where the list and the tree rules find
        // a folder's files. The item is inserted first, because each file record needs the
        // finished item handle in m_hFolderItem.
        auto* pRecord = new CShellFolderItem;
        HTREEITEM h = tree.InsertItem(TVIF_TEXT | TVIF_STATE | TVIF_PARAM, name, 0, 0, INDEXTOSTATEIMAGEMASK(state),
                                      TVIS_STATEIMAGEMASK, reinterpret_cast<LPARAM>(pRecord), hParent, TVI_LAST);
        for (const auto& f : files) {
            auto* pFile = new CShellFileItem;
            pFile->m_hFolderItem = h;
            pFile->m_strDisplayName = f.first;
            pFile->m_strPath = CString("C:\\") + name + "\\" + f.first;
            pFile->m_nCheckState = f.second;
            // Just over one kilobyte: 1025 / 1024 is 1.0009, which the list's size column shows as
            // "1.00 KB".
            pFile->m_nSize = 1025;
            pRecord->AddFile(pFile);
        }
        return h;
    }
    // States "r a a1 b" and "|" then each folder's file states.
    void Build(const char* folders, const char* files)
    {
        tree.DeleteAllItems();
        auto s = [](char c) { return c - '0'; };
        // The first string gives the folders in the order R, A, A1, B and the second the files
        // r.txt, a.txt, a2.txt, a1.txt, b.txt. With "1211" and "11211", only folder A and file
        // a2.txt are checked. A parent has to be made before its sub-folders, which need its
        // handle.
        r = Folder("R", s(folders[0]), TVI_ROOT, {{"r.txt", s(files[0])}});
        a = Folder("A", s(folders[1]), r, {{"a.txt", s(files[1])}, {"a2.txt", s(files[2])}});
        a1 = Folder("A1", s(folders[2]), a, {{"a1.txt", s(files[3])}});
        b = Folder("B", s(folders[3]), r, {{"b.txt", s(files[4])}});
        for (HTREEITEM h : {r, a})
            tree.Expand(h, TVE_EXPAND);
    }
    std::string Folders()
    {
        std::string s;
        for (HTREEITEM h : {r, a, a1, b})
            s += static_cast<char>('0' + tree.GetItemCheckState(h));
        return s;
    }
    std::string Files()
    {
        std::string s;
        // Each folder's files come out together, in the same order as the digits given to Build,
        // so input and expected strings can be compared position by position. Each item in the
        // tree must have a record, as none is checked for NULL here.
        for (HTREEITEM h : {r, a, a1, b}) {
            CShellFolderItem* pRecord = tree.GetFolderRecord(h);
            for (INT_PTR i = 0; i < pRecord->GetSize(); ++i)
                s += static_cast<char>('0' + pRecord->GetFile(i)->m_nCheckState);
        }
        return s;
    }
    // Rows are found by name because sub-folders come ahead of files, so a file's row number
    // depends on how many sub-folders are shown. A missing name is reported as a failure and gives
    // -1, which callers must not use as a row.
    int Row(const char* text)
    {
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetItemText(i, 0) == text)
                return i;
        }
        ADD_FAILURE() << text;
        return -1;
    }
    void Show(HTREEITEM h) { list.FillFromTreeItem(tree.GetFolderRecord(h), h); }

    CUtilityResources resources;  // first in, last out
    CHost host;
    ui::CRestoreShellTreeCtrl tree;
    ui::CRestoreShellListCtrl list;
    HTREEITEM r = NULL, a = NULL, a1 = NULL, b = NULL;
};

TEST_F(MyFolders, TheListShowsSubFoldersThenFiles)
{
    Build("1211", "11211");
    Show(a);
    ASSERT_EQ(3, list.GetItemCount());
    EXPECT_STREQ("A1", list.GetItemText(0, 0));
    EXPECT_STREQ("a.txt", list.GetItemText(1, 0));
    EXPECT_STREQ("a2.txt", list.GetItemText(2, 0));
    // A row takes its check from the tree side: A1 from its tree item's state and the files from
    // their records.
    EXPECT_EQ(1, list.GetCheck(0));
    EXPECT_EQ(1, list.GetCheck(1));
    EXPECT_EQ(2, list.GetCheck(2));
    EXPECT_STREQ("", list.GetItemText(0, 1));
    EXPECT_STREQ("1.00 KB", list.GetItemText(1, 1));
    EXPECT_EQ(CRestoreListEntry::KIND_FOLDER, list.GetEntry(0)->m_nKind);
    EXPECT_EQ(a1, list.GetEntry(0)->GetTreeItem());
    EXPECT_EQ(CRestoreListEntry::KIND_FILE, list.GetEntry(2)->m_nKind);
    // A row of -1 stands for the list's selected row. With none selected there is nothing to
    // apply, and the call answers -1 where success is 0.
    EXPECT_EQ(-1, list.ApplyCheckToTree(-1)) << "nothing selected";
}

TEST_F(MyFolders, RowsCarryTheirCheckIntoTheTree)
{
    // Folders r a a1 b; files r.txt a.txt a2.txt a1.txt b.txt.
    struct Case
    {
        const char* name;
        const char* folders;
        const char* files;
        char show;  // the folder shown in the list: r, a, 1 (a1) or b
        const char* row;
        const char* wantFolders;
        const char* wantFiles;
    } const kCases[] = {
        {"one file of an unchecked folder: it and its ancestors become partial", "1111", "11111", '1', "a1.txt",
         "3331", "11121"},
        {"the last checked file of a folder with unchecked sub-folders", "3131", "11121", '1', "a1.txt", "1111",
         "11111"},
        {"another file still checked keeps the folder partial", "3311", "12211", 'a', "a2.txt", "3311", "12111"},
        {"a folder row checks the folder, its sub-folders and every file below", "1111", "11111", 'r', "A", "3421",
         "12221"},
        {"a folder row of a checked folder clears it all", "4421", "12221", 'r', "A", "1111", "11111"},
        {"a fixed folder row never changes", "1511", "12211", 'r', "A", "1511", "12211"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Build(c.folders, c.files);
        HTREEITEM shown = c.show == 'r' ? r : c.show == 'a' ? a : c.show == '1' ? a1 : b;
        Show(shown);
        const int row = Row(c.row);
        ASSERT_GE(row, 0);
        // Two separate steps: SetCheck changes the box in the row, and ApplyCheckToTree then
        // brings the tree into line with it. For row A with all at 1, A1 has no sub-folder and
        // becomes 2, A becomes 4 because its contents are marked, and R becomes 3 because B is
        // still unchecked. That gives "3421", with the three files below A at 2.
        list.SetCheck(row, CCheckListCtrl::CHECK_OP_TOGGLE);
        EXPECT_EQ(0, list.ApplyCheckToTree(row));
        EXPECT_EQ(c.wantFolders, Folders());
        EXPECT_EQ(c.wantFiles, Files());
    }
}

TEST_F(MyFolders, TreeRulesWithFiles)
{
    struct Case
    {
        const char* name;
        const char* folders;
        const char* files;
        char item;
        int action;  // 0-3, or 9: CheckChildrenAndFiles
        const char* wantFolders;
        const char* wantFiles;
    } const kCases[] = {
        {"a partial folder without sub-folders passes 3 to its files", "1113", "11111", 'b', 9, "1111", "11113"},
        {"children and files follow a checked folder", "2111", "11111", 'r', 9, "4422", "22222"},
        {"a partial folder's files follow its unchecked first sub-folder", "1311", "12211", 'a', 9, "1111", "11111"},
        {"a fixed folder carries nothing to its files", "1511", "12211", 'a', 9, "1511", "12211"},
        {"recompute: a file checked makes an unchecked folder partial", "1111", "11121", '1', 3, "3331", "11121"},
        {"recompute: nothing checked in or below a checked folder", "1112", "11111", 'b', 3, "1111", "11111"},
        {"recompute: a checked folder with all its files checked", "1112", "11112", 'b', 3, "3114", "11112"},
        // Files of the folders after it at its level say nothing about it.
        {"recompute: a checked folder before a folder with checked files", "3213", "11112", 'a', 3, "3113", "11112"},
        {"a fixed folder is never changed", "1115", "11111", 'b', 2, "1115", "11111"},
        {"uncheck: an ancestor with a checked file of its own is passed by", "3112", "21111", 'b', 1, "3111", "21111"},
        {"uncheck: an ancestor without one goes back to unchecked", "3112", "11111", 'b', 1, "1111", "11111"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Build(c.folders, c.files);
        HTREEITEM h = c.item == 'r' ? r : c.item == 'a' ? a : c.item == '1' ? a1 : b;
        // The numbers 0 to 3 are cast straight to CheckType, so the table depends on the order of
        // that enumeration. CheckItem is expected to answer TRUE on a fixed folder too, so its
        // result does not say whether a state changed.
        if (c.action == 9)
            tree.CheckChildrenAndFiles(h);
        else
            EXPECT_TRUE(tree.CheckItem(h, (::CItemsTreeWnd::CheckType)c.action));
        EXPECT_EQ(c.wantFolders, Folders());
        EXPECT_EQ(c.wantFiles, Files());
    }
}

TEST_F(MyFolders, AClickInTheBoxStripTogglesAndTellsThePageOnce)
{
    Build("1111", "11111");
    Show(a);
    const int row = Row("a.txt");
    CRect rcLabel;
    ASSERT_TRUE(list.GetItemRect(row, &rcLabel, LVIR_LABEL));
    CRect rcIcon;
    ASSERT_TRUE(list.GetItemRect(row, &rcIcon, LVIR_ICON));
    host.seen.clear();
    // Presses near the right end of the label first, where a click must leave the check alone and
    // send nothing. The second press, in the middle of the icon rectangle's width, is the one that
    // toggles.
    Send(list, WM_LBUTTONDOWN, CPoint(rcLabel.right - 4, rcLabel.CenterPoint().y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rcLabel.right - 4, rcLabel.CenterPoint().y));
    EXPECT_EQ(1, list.GetCheck(row)) << "a click on the label";
    EXPECT_TRUE(host.seen.empty());
    Send(list, WM_LBUTTONDOWN, CPoint(rcIcon.Width() / 2, rcIcon.CenterPoint().y));
    EXPECT_EQ(2, list.GetCheck(row));
    ASSERT_EQ(1u, host.seen.size());
    EXPECT_EQ(ui::kCheckChangedCode, host.seen[0].code);
    EXPECT_EQ(list.GetSafeHwnd(), host.seen[0].hwndFrom);
    EXPECT_EQ(row, list.GetSelectedItem());
    // The click has also selected the row, so -1 now finds a.txt and the call succeeds. One
    // checked file among two makes A partial, and R partial above it, while A1 and B stay
    // unchecked.
    EXPECT_EQ(0, list.ApplyCheckToTree(-1));
    EXPECT_EQ("3311", Folders());
    // Lets pending paint messages run, so the picture shows the new check state.
    qxtest::PumpMessages(50);
    qxtest::SaveWindowShot(host.GetSafeHwnd(), "utility_my_folders");
}

// ---- the shell folder tree ------------------------------------------------------------------

class RecordingActions : public COutsideActions
{
public:
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int) override
    {
        // Verb and file are joined as text and must not be NULL, while missing parameters are
        // written as an empty string. The window and the show mode are not recorded, so tests
        // cannot compare them.
        calls.push_back(std::string(verb) + "|" + file + "|" + (parameters ? parameters : ""));
    }
    std::vector<std::string> calls;
};

// Owns the item list it holds and frees it when it goes out of scope, also when a failed assertion
// leaves the test early. The pointer can be passed by address to shell calls that fill it in.
struct PidlHolder
{
    explicit PidlHolder(LPITEMIDLIST p = NULL) : pidl(p) {}
    ~PidlHolder() { CPidl::Free(pidl); }
    LPITEMIDLIST pidl;
};

// Notes the placeholder's text while a folder is filled.
class CWatchedShellTree : public ui::CShellTreeCtrl
{
public:
    // Copied during the call, because the placeholder is replaced by the real sub-folders before
    // Expand returns. Each further fill overwrites the text.
    void OnLoadStart(HTREEITEM hPlaceholder) override { placeholder = GetItemText(hPlaceholder).GetString(); }
    std::string placeholder;
};

class UtilityShellTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateTop(400, 400));
        ASSERT_TRUE(tree.Create(kTreeStyle, CRect(0, 0, 380, 380), &host, 5005));
        ASSERT_TRUE(tree.Intilize());
        tree.InitializeControl();
        tree.RefreshShellRoot(NULL, TRUE, FALSE);
        root = qxtest::TestFolder() + "\\Location R";
        // Unlike a call that accepts an existing folder, this one fails if the folder is already
        // there, so each test must start without it. The files are five bytes and one byte long,
        // the sizes the tests look for.
        ASSERT_TRUE(CreateDirectoryA(root.c_str(), NULL));
        ASSERT_TRUE(CreateDirectoryA((root + "\\A").c_str(), NULL));
        ASSERT_TRUE(CreateDirectoryA((root + "\\A\\A1").c_str(), NULL));
        qxtest::WriteFileBytes(root + "\\f1.txt", "12345");
        qxtest::WriteFileBytes(root + "\\A\\a.txt", "1");
    }
    void TearDown() override { host.DestroyWindow(); }

    HTREEITEM Reach(const std::string& path)
    {
        // The item list is only needed for the search and is freed when the function returns. A
        // path that cannot be turned into one is recorded as a failure and gives NULL, so callers
        // check the handle before using it.
        PidlHolder pidl(tree.PathToPidl(path.c_str()));
        EXPECT_NE(nullptr, pidl.pidl) << path;
        return pidl.pidl ? tree.FindItemByPidl(pidl.pidl, TRUE, NULL) : NULL;
    }
    std::string Files(HTREEITEM h)
    {
        std::string s;
        CShellFolderItem* pRecord = tree.GetItemRecord(h);
        for (INT_PTR i = 0; pRecord && i < pRecord->GetSize(); ++i) {
            CShellFileItem* f = pRecord->GetFile(i);
            // Written as name, state and size, so "f1.txt=1/5" is an unchecked file of five bytes.
            // An item without a record gives an empty string.
            s += (s.empty() ? "" : " ") + std::string(f->m_strDisplayName) + "=" + std::to_string(f->m_nCheckState) +
                 "/" + std::to_string(f->m_nSize);
        }
        return s;
    }

    CUtilityResources resources;  // first in, last out
    CHost host;
    CWatchedShellTree tree;
    std::string root;
};

TEST_F(UtilityShellTree, FilesAreEntriesAndVirtualFoldersFixed)
{
    HTREEITEM r = Reach(root);
    ASSERT_NE(nullptr, r);
    HTREEITEM child = tree.GetChildItem(r);
    ASSERT_NE(nullptr, child);
    EXPECT_STREQ("A", tree.GetItemText(child));
    EXPECT_EQ(nullptr, tree.GetNextSiblingItem(child)) << "files are no items";
    EXPECT_EQ("f1.txt=1/5", Files(r));
    CShellFileItem* f1 = tree.GetItemRecord(r)->GetFile(0);
    // The time and the type name stay unset in these entries; only the name, state, size and
    // owning folder are checked as filled. Code that shows a date or type cannot take it from
    // here.
    EXPECT_EQ(0, f1->m_tModified);
    EXPECT_STREQ("", f1->m_strTypeName);
    EXPECT_EQ(r, f1->m_hFolderItem);

    // Checked before it is expanded: A's entries take A's state and its
    // sub-folders come checked, behind the fixed placeholder text.
    tree.CheckItem(child, ::CItemsTreeWnd::CT_TOGGLE);
    // Confirms that A has not been filled yet. Otherwise expanding it would load nothing, and the
    // test would not show how new entries take over A's checked state.
    ASSERT_TRUE(tree.IsItemEmpty(child));
    tree.Expand(child, TVE_EXPAND);
    EXPECT_EQ("Loading...", tree.placeholder);
    EXPECT_EQ("a.txt=2/1", Files(child));
    HTREEITEM a1 = tree.GetChildItem(child);
    ASSERT_NE(nullptr, a1);
    EXPECT_STREQ("A1", tree.GetItemText(a1));
    EXPECT_EQ(2u, tree.GetItemCheckState(a1));

    PidlHolder drives;
    ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(NULL, CSIDL_DRIVES, &drives.pidl)));
    HTREEITEM computer = tree.FindItemByPidl(drives.pidl, FALSE, NULL);
    ASSERT_NE(nullptr, computer);
    EXPECT_EQ(5u, tree.GetItemCheckState(computer));
    host.seen.clear();
    Send(tree, WM_LBUTTONDOWN, StateIconPoint(tree, computer));
    // The fixed state survives the click, yet the parent is still told once, so a page may get the
    // notification although no box has changed.
    EXPECT_EQ(5u, tree.GetItemCheckState(computer)) << "a virtual folder can never be checked";
    EXPECT_EQ(1u, host.seen.size());
    qxtest::SaveWindowShot(host.GetSafeHwnd(), "utility_shell_tree");
}

TEST_F(UtilityShellTree, RecomputeFollowsTheFileEntries)
{
    HTREEITEM r = Reach(root);
    HTREEITEM child = tree.GetChildItem(r);
    // A must be filled before the loop, so that the states set below are not overwritten by a
    // later load of its contents.
    ASSERT_TRUE(tree.EnsureItemPopulated(child));
    CShellFileItem* f1 = tree.GetItemRecord(r)->GetFile(0);
    struct Case
    {
        const char* name;
        int folder;
        int child;
        int file;
        int want;
    } const kCases[] = {
        {"a set child makes an unchecked folder partial", 1, 2, 1, 3},
        {"a set child marks a checked folder's contents", 2, 2, 1, 4},
        {"partial with a set child and all files checked", 3, 2, 2, 4},
        {"partial with a set child and a file unchecked", 4, 2, 1, 3},
        {"no set child, a checked file", 1, 1, 2, 3},
        {"no set child, no checked file", 3, 1, 1, 1},
        {"no set child, checked-partial folder", 4, 1, 1, 2},
        {"no set child, a checked folder stays", 2, 1, 1, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // States are set directly on both items and on the file record, so each row is independent
        // of the one before. Only the refresh runs the rules. For example, folder 4 with child 2
        // and file 1 gives 3, because one file is unchecked, but folder 2 with the same child and
        // file gives 4.
        tree.SetItemState(child, INDEXTOSTATEIMAGEMASK(c.child), TVIS_STATEIMAGEMASK);
        tree.SetItemState(r, INDEXTOSTATEIMAGEMASK(c.folder), TVIS_STATEIMAGEMASK);
        f1->m_nCheckState = c.file;
        tree.CheckItem(r, ::CItemsTreeWnd::CT_REFRESH);
        EXPECT_EQ((UINT)c.want, tree.GetItemCheckState(r));
    }
}

TEST_F(UtilityShellTree, MenuCommandsStartExplorerByFullPathWithTheQuotedPath)
{
    RecordingActions actions;
    // SetOutsideActions answers the recorder that was active before. It has to be put back before
    // this function ends, because the new one is a local object and would leave a dangling pointer
    // behind.
    COutsideActions* pPrevious = SetOutsideActions(&actions);
    HTREEITEM r = Reach(root);
    ASSERT_NE(nullptr, r);
    tree.SelectItem(r);
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string explorer = std::string(windows) + "\\explorer.exe";
    // Read from the tree, so the comparison uses the path exactly as the commands see it. The
    // folder's name contains a blank, which is why the parameter must be in quotes to stay one
    // argument.
    const std::string path = std::string(tree.GetSelectedPath());
    tree.SendMessage(WM_COMMAND, ui::kCmdShellOpen);
    tree.SendMessage(WM_COMMAND, ui::kCmdShellExplorer);
    ASSERT_EQ(2u, actions.calls.size());
    EXPECT_EQ("open|" + explorer + "|\"" + path + "\"", actions.calls[0]);
    EXPECT_EQ("open|" + explorer + "|/e,\"" + path + "\"", actions.calls[1]);

    // An item without a file-system path: nothing is started.
    actions.calls.clear();
    PidlHolder drives;
    ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(NULL, CSIDL_DRIVES, &drives.pidl)));
    tree.SelectItem(tree.FindItemByPidl(drives.pidl, FALSE, NULL));
    tree.SendMessage(WM_COMMAND, ui::kCmdShellOpen);
    tree.SendMessage(WM_COMMAND, ui::kCmdShellExplorer);
    EXPECT_TRUE(actions.calls.empty());
    SetOutsideActions(pPrevious);
}

struct MenuSeen
{
    HWND menu = NULL;
    // Stays at -1 when no menu handle could be read, which is different from a menu that has no
    // entries.
    int items = -1;
    UINT first = 0;
};
// A timer procedure has no argument for user data, so the test hands its result record over
// through this pointer. It must be set before the timer starts.
MenuSeen* s_pMenuSeen = NULL;

// The menu's loop runs inside the click; a timer looks at it and closes it.
void CALLBACK LookAtMenu(HWND, UINT, UINT_PTR, DWORD)
{
    HWND menu = ::FindWindowA("#32768", NULL);
    // Does nothing until a menu window exists, so an early tick simply waits for the next one.
    // Once a menu has been noted, later ticks leave the record as it is.
    if (menu == NULL || s_pMenuSeen->menu != NULL)
        return;
    s_pMenuSeen->menu = menu;
    // Asks the menu window for its handle, through which the entries can be counted. This has to
    // happen before EndMenu, while the menu still exists.
    HMENU hMenu = reinterpret_cast<HMENU>(::SendMessageA(menu, 0x01E1 /* MN_GETHMENU */, 0, 0));
    if (hMenu != NULL) {
        s_pMenuSeen->items = ::GetMenuItemCount(hMenu);
        s_pMenuSeen->first = ::GetMenuItemID(hMenu, 0);
    }
    ::EndMenu();
}

// A right click on a label opens the utility's menu: its first popup, with
// its three commands.
TEST_F(UtilityShellTree, RightClickOnALabelOpensMenu163)
{
    HTREEITEM r = Reach(root);
    ASSERT_NE(nullptr, r);
    // The click is aimed at the label's rectangle, so the item must be scrolled into view first.
    tree.EnsureVisible(r);
    MenuSeen found;
    s_pMenuSeen = &found;
    // With no window given, the system picks the timer's ID, and that ID is needed to stop it. The
    // timer must run before the click, because the click does not return until the menu is closed,
    // and only the menu's own message loop calls the procedure.
    const UINT_PTR timer = ::SetTimer(NULL, 0, 200, &LookAtMenu);
    RecordingActions actions;
    COutsideActions* pPrevious = SetOutsideActions(&actions);
    Send(tree, WM_RBUTTONDOWN, LabelPoint(tree, r));
    ::KillTimer(NULL, timer);
    SetOutsideActions(pPrevious);
    EXPECT_NE(nullptr, found.menu);
    EXPECT_EQ(3, found.items);
    EXPECT_EQ((UINT)ui::kCmdShellOpen, found.first);
    EXPECT_EQ(r, tree.GetSelectedItem());
    EXPECT_TRUE(actions.calls.empty()) << "closing the menu runs nothing";
}

// ---- the check list and the panels ----------------------------------------------------------

COLORREF PixelOf(HWND hWnd, int x, int y)
{
    HDC hdc = ::GetDC(hWnd);
    // GetPixel answers CLR_INVALID for a point that is clipped away. That equals no RGB colour, so
    // a covered pixel counts as a mismatch and not as background.
    COLORREF c = ::GetPixel(hdc, x, y);
    ::ReleaseDC(hWnd, hdc);
    return c;
}

TEST(UtilityCheckList, AnEmptyListIsDrawnBlank)
{
    CUtilityResources resources;
    CHost host;
    ASSERT_TRUE(host.CreateTop(300, 200));
    ui::CCheckListCtrl list;
    ASSERT_TRUE(list.Create(&host, CRect(0, 0, 280, 180), WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED |
                                                             LVS_NOCOLUMNHEADER, 5001));
    list.AddColumn("Name", 150);
    list.EnableCheckBoxes(FALSE);
    EXPECT_NE(nullptr, list.GetImageList(LVSIL_STATE)) << "the boxes are there whatever the argument";
    list.SetBkColor(RGB(255, 255, 255));
    list.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    qxtest::PumpMessages(50);
    CRect rc;
    list.GetClientRect(&rc);
    int painted = 0;
    // Samples each third pixel in both directions and leaves a two-pixel margin for the edge. That
    // is dense enough to meet the strokes of a line of text without reading the whole area.
    for (int y = 2; y < rc.bottom - 2; y += 3) {
        for (int x = 2; x < rc.right - 2; x += 3) {
            if (PixelOf(list.GetSafeHwnd(), x, y) != RGB(255, 255, 255))
                ++painted;
        }
    }
    EXPECT_EQ(0, painted) << "no empty-list text";
    host.DestroyWindow();
}

TEST(UtilityPanels, BandAndTitleFollowTheHelpButton)
{
    CHost host;
    ASSERT_TRUE(host.CreateTop(300, 200));
    struct Case
    {
        bool helpButton;
        int bandRight;
    } const kCases[] = {{false, 199}, {true, 178}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.helpButton);
        ui::CGradientBandPanel panel;
        if (c.helpButton)
            ASSERT_TRUE(panel.m_btnHelp.Create("?", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 20, 20), &host, 77));
        // The button has to exist before this call, because the band and title rectangles are
        // worked out here. Creating it later would leave the title running underneath it.
        panel.SetRect(0, 10, 200, 110);
        EXPECT_EQ(CRect(1, 11, c.bandRight, 30), panel.m_rcBand);
        EXPECT_EQ(CRect(3, 14, c.bandRight - 2, 30), panel.m_rcTitle);
    }
    host.DestroyWindow();
}

// The panels of a page as it shows them: photographed for a look.
TEST(UtilityPanels, DrawnOnAPage)
{
    CHost host;
    ASSERT_TRUE(host.CreateTop(420, 200));
    CWnd frame;
    // The frame is left invisible and only lends its position. SetRectFromDlgItem finds it by its
    // ID and takes over its rectangle in the host's client coordinates.
    ASSERT_TRUE(frame.Create("STATIC", "", WS_CHILD, CRect(10, 110, 410, 190), &host, 1010));
    ui::CGradientBandPanel band;
    band.SetRect(10, 10, 410, 100);
    band.SetColors(RGB(255, 255, 255), RGB(0, 0, 128), RGB(0, 0, 255));
    band.SetGradientColors(RGB(0, 0, 128), RGB(160, 190, 255));
    band.SetTitle("Select the data to restore");
    ui::CGradientFillPanel fill;
    fill.SetRectFromDlgItem(1010, &host);
    EXPECT_EQ(CRect(10, 110, 410, 190), fill.m_rcOuter);
    fill.SetColors(RGB(255, 255, 0), RGB(0, 0, 0), RGB(0, 0, 0));
    fill.SetGradientColors(RGB(0, 96, 0), RGB(200, 255, 200));
    fill.SetTitle("Restore progress");
    {
        // The device context lives only in this block, so drawing is finished and the context
        // released before the pixels are read. Nothing pumps messages in between, as a repaint of
        // the host would wipe the panels.
        CClientDC dc(&host);
        CRect rc;
        host.GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(236, 233, 216));
        band.Draw(&dc);
        fill.Draw(&dc);
    }
    // The fill panel's title: a black shadow beside the yellow text.
    int yellow = 0;
    int black = 0;
    // Exact colours identify the title: the gradient runs from (0, 96, 0) to (200, 255, 200), so
    // it reaches neither the full red of yellow nor the zero green of black. Only the first 120
    // pixels of the width are read, where the text begins.
    for (int y = fill.m_rcTitle.top; y < fill.m_rcTitle.bottom; ++y) {
        for (int x = fill.m_rcTitle.left; x < fill.m_rcTitle.left + 120; ++x) {
            const COLORREF c = PixelOf(host.GetSafeHwnd(), x, y);
            yellow += c == RGB(255, 255, 0);
            black += c == RGB(0, 0, 0);
        }
    }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(black, 20);
    qxtest::SaveWindowShot(host.GetSafeHwnd(), "utility_panels");
    host.DestroyWindow();
}

// ---- the button ---------------------------------------------------------------------------

TEST(UtilityButton, ParentBackgroundOnlyWhenTheParentPaintsIt)
{
    struct Case
    {
        const char* name;
        COLORREF parentPaints;
        bool wantRed;
    } const kCases[] = {{"the parent answers", RGB(255, 0, 0), true}, {"the parent does not", (COLORREF)-1, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CHost host;
        // A colour of -1 is no RGB value, so it can mark the host that does not answer without
        // being mistaken for a real background.
        host.paintBackground = c.parentPaints;
        ASSERT_TRUE(host.CreateTop(200, 100));
        ui::CImageButton button;
        ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 120, 60), &host, 1));
        button.m_nBorderStyle = 3;
        button.SetParentBackground(TRUE);
        button.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        qxtest::PumpMessages(30);
        // The button is 100 by 40 pixels, so (50, 20) is its centre, away from the border. Red
        // there can only come from the host, since the button has no red of its own in this test.
        EXPECT_EQ(c.wantRed, PixelOf(button.GetSafeHwnd(), 50, 20) == RGB(255, 0, 0));
        host.DestroyWindow();
    }
}

class CCursorButton : public ui::CImageButton
{
public:
    // Opens the inherited cursor handle to the test, which otherwise could not reach it.
    HCURSOR Cursor() const { return m_hCursor; }
};

TEST(UtilityButton, HandCursorIsTheUtilitysCursor131ForEveryButton)
{
    CUtilityResources resources;
    CCursorButton first;
    CCursorButton second;
    first.SetMouseCursorHand();
    second.SetMouseCursorHand();
    // Loaded once a process: from the test module's resources, or from the
    // program's when an earlier test's page loaded it first.
    const HCURSOR hand = ::LoadCursorA(resources.Module(), MAKEINTRESOURCEA(ui::kHandCursor));
    const HCURSOR programs = ::LoadCursorA(::GetModuleHandleA(NULL), MAKEINTRESOURCEA(ui::kHandCursor));
    ASSERT_NE(nullptr, hand);
    // Comparing handles works because LoadCursor returns the existing handle when the same
    // resource is loaded again. The program's module may have no such cursor, so its handle is
    // compared only when it is not NULL.
    EXPECT_TRUE(first.Cursor() == hand || (programs != nullptr && first.Cursor() == programs));
    EXPECT_EQ(first.Cursor(), second.Cursor());
}

// ---- the registry wrapper ------------------------------------------------------------------

TEST(UtilityRegistry, TextAndDataLimits)
{
    const char kKey[] = "Software\\QuillmoorTest\\UtilityRegistry";
    ui::CRegistry reg;
    ASSERT_TRUE(reg.CreateKey(HKEY_CURRENT_USER, kKey));
    // The text reader's limit is 200 characters including the terminator: 199 fit, and 200 make
    // Read fail instead of cutting the text. The limit applies to reading only, as both writes
    // succeed.
    ASSERT_TRUE(reg.Write("t199", std::string(199, 'x').c_str()));
    ASSERT_TRUE(reg.Write("t200", std::string(200, 'y').c_str()));
    std::vector<BYTE> big(5000, 7);
    std::vector<BYTE> fits(4096, 9);
    ASSERT_TRUE(reg.Write("d5000", big.data(), (DWORD)big.size()));
    ASSERT_TRUE(reg.Write("d4096", fits.data(), (DWORD)fits.size()));
    ASSERT_TRUE(reg.WriteWideBinary("wide", L"C:\\a.pst"));

    CString text;
    EXPECT_TRUE(reg.Read("t199", text));
    EXPECT_EQ(199, text.GetLength());
    EXPECT_FALSE(reg.Read("t200", text)) << "200 characters and the terminator do not fit";
    DWORD size = 0;
    EXPECT_EQ(nullptr, reg.ReadPtr("d5000", size));
    // The size of refused data is still known afterwards, so a caller can tell data over the
    // 4096-byte limit from a value that is missing.
    EXPECT_EQ(5000u, reg.GetLastSize());
    BYTE* p = reg.ReadPtr("d4096", size);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(4096u, size);
    EXPECT_EQ(9, p[4095]);
    // ReadPtr allocates the buffer and the caller owns it. It must be released with free, not with
    // delete.
    free(p);
    p = reg.ReadPtr("wide", size);
    ASSERT_NE(nullptr, p);
    // The path has 8 characters and a terminator, which makes 9 wide characters of 2 bytes, 18 in
    // all. The stored terminator is what lets the bytes be compared as a string below.
    EXPECT_EQ(2u * 9, size);
    EXPECT_EQ(REG_BINARY, reg.GetLastType());
    EXPECT_STREQ(L"C:\\a.pst", reinterpret_cast<const wchar_t*>(p));
    free(p);
    EXPECT_EQ(nullptr, reg.ReadPtr("missing", size));
    reg.Close();
    ::RegDeleteKeyA(HKEY_CURRENT_USER, kKey);

    // The library's own wrapper reads the longer text.
    ::CRegistry library(HKEY_CURRENT_USER);
    // The key was deleted above, so it is made again and the long text written anew. Here 200
    // characters are read back without failing, so the limit belongs to the utility's wrapper
    // alone.
    ASSERT_TRUE(library.CreateKey(HKEY_CURRENT_USER, kKey));
    ASSERT_TRUE(library.Write("t200", std::string(200, 'y').c_str()));
    EXPECT_TRUE(library.Read("t200", text));
    library.Close();
    ::RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
}

}  // namespace

namespace {

// The utility's classes and the shell controls it links bring each stored
// class name once: an archive's class record finds one class only.
TEST(UtilityClasses, EachSerialisableClassNameOnce)
{
    // Static, because the class list keeps a pointer to it after the test has ended. Registering
    // puts it at the head, so its next pointer leads to the classes that were registered before
    // it.
    static CRuntimeClass s_head = {"UtilityClassesHead", 0, 0xFFFF, NULL, NULL, NULL};
    AfxRegisterClass(&s_head);  // the newest class heads the list
    std::map<std::string, int> names;
    for (CRuntimeClass* p = s_head.m_pNextClass; p != NULL; p = p->m_pNextClass)
        ++names[p->m_lpszClassName];
    for (const auto& n : names)
        EXPECT_EQ(1, n.second) << n.first;
    // Looking up a name that was not registered adds it with a count of 0, so a missing class
    // fails here as well. The loop above can only catch names that appear more than once.
    for (const char* name : {"CCheckStateString", "CShellSelectionItem", "CBackupTreeItem", "CAddInfo"})
        EXPECT_EQ(1, names[name]) << name;
}

}  // namespace
