/*
 * Feeds real files to CDataBase and CDataMainFiles and checks the results: archive paths, run
 * totals, tree items, list rows and the saved item list. AddFileItem is the usual way in; it puts
 * a CObjectInfo record into m_arrItems, and the tests read that record or pass the list on to
 * FillTree or SaveDataInitilizationFile. Settings, totals and the control files live in the
 * globals theBackupManager and theGlobals, so they outlive a single handler, and a loop that
 * checks totals per case has to reset them. Adding returns 0 on success and 6 when the file is not
 * there.
 */
#include "CDataBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CCheckListCtrl.h"
#include "CDataMainFiles.h"
#include "CFileInfo.h"
#include "CTreeItemData.h"
#include "EngineMessages.h"
#include "FileFunctions.h"
#include "HandlerTestFixture.h"
#include "TestSupport.h"

namespace {

using DataBaseTest = HandlerTestFixture;

// Stands in for the verification window: keeps the status texts it is sent
// and frees their blocks as the receiver must.
class CStatusReceiver : public CWnd
{
public:
    // Pairs of wParam and text in order of arrival; for a status message wParam carries the type
    // code of the added item.
    std::vector<std::pair<WPARAM, std::string>> seen;

protected:
    // Catches the message ahead of the normal MFC dispatch, so no message map is needed; other
    // messages go on to CWnd.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_ENGINE_STATUSTEXT) {
            HGLOBAL hText = reinterpret_cast<HGLOBAL>(lParam);
            // The text is copied into a std::string while the block is locked, because the pointer
            // is worthless once the block is freed.
            seen.emplace_back(wParam, static_cast<const char*>(::GlobalLock(hText)));
            ::GlobalUnlock(hText);
            ::GlobalFree(hText);
            *pResult = 1;
            // TRUE ends the dispatch here, and the value in *pResult becomes the result the sender
            // gets.
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

// The table mixes codes that have a folder with codes that give an empty string, which means the
// archive root. An out-of-range code such as -1 also gives the empty string.
TEST(DataBaseTypes, FolderOfEachTypeCode)
{
    struct Case
    {
        int type;
        const char* folder;
    };
    // Types 69 and 75 are the ones here whose folder already ends in a backslash; code that joins
    // paths must not add a second one.
    const Case kCases[] = {
        {0, ""},         {2, "Outlook"},        {11, "OLAccounts"},   {18, "OE"},
        {24, "OE\\Accounts"}, {41, "Eduora\\MBX"}, {42, ""},        {43, "Reg"},
        {59, "WinSet\\Desktop"}, {60, "WinSet\\Mouse\\Cursors"}, {65, "WinSet\\MSN"}, {68, "MSN\\Wab"},
        {69, "App\\"},   {75, "App\\"},         {76, ""},             {83, ""},
        {84, "MyDoc"},   {86, ""},              {87, ""},             {-1, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        EXPECT_STREQ(c.folder, CDataBase::GetTypeFolder(c.type));
    }
}

// The archive path is built from the type folder, the sub-folder and a name. With NULL as the name
// argument the file's own name is used, a plain string replaces it, and kShellName puts in the
// whole source path without its colon.
TEST_F(DataBaseTest, ArchivePathsOfAddedFiles)
{
    CString folder = Folder();
    // The whole path as a relative name: "C:\x" becomes "C\x".
    CString shellFolder = folder.Left(1) + folder.Mid(2);
    // The cut above drops the character at index 1 unseen, so the expected paths hold only if the
    // test folder lies on a drive letter.
    ASSERT_EQ(':', folder[1]);
    struct Case
    {
        const char* name;
        const char* file;       // below the test folder
        int type;
        const char* subFolder;
        const char* given;      // the name argument
        CString want;
    };
    // For example, type 69 gives "App\", the sub-folder "Prog" and the given name "f.ini", so
    // f0.ini is stored as "App\Prog\f.ini" with single backslashes. Type 84 with kShellName puts
    // "MyDoc\Sub\" in front of the colon-free drive path.
    const Case kCases[] = {
        {"registry file", "x\\y.reg", 43, "", NULL, "Reg\\y.reg"},
        {"favourite in a sub-folder", "F\\Links\\a.url", 14, "Links", NULL, "Fav\\Links\\a.url"},
        {"program file, folder ends in a backslash", "p\\f0.ini", 69, "Prog", "f.ini", "App\\Prog\\f.ini"},
        {"drive path, whole", "a\\b.txt", 0, "", CDataBase::kShellName, shellFolder + "\\a\\b.txt"},
        {"drive path below a type folder", "c\\d.txt", 84, "Sub", CDataBase::kShellName,
         "MyDoc\\Sub\\" + shellFolder + "\\c\\d.txt"},
        {"root type, own name", "e.txt", 76, "", "named.dat", "named.dat"},
    };
    CDataBase handler;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CString path = MakeFile(c.file);
        ASSERT_EQ(0, handler.AddFileItem(path, c.type, NULL, c.subFolder, NULL, FALSE, "tree|path", c.given, "more"));
        // One handler serves all cases, so the record just added is the last one in the list.
        CObjectInfo* pObject = handler.m_arrItems[handler.GetItemCount() - 1];
        EXPECT_EQ(c.want, pObject->m_strArchivePath);
        EXPECT_EQ(path, pObject->m_strSourcePath);
        EXPECT_EQ((DWORD)c.type, pObject->m_nItemType);
        EXPECT_STREQ("tree|path", pObject->m_strTreePath);
        EXPECT_STREQ("more", pObject->m_strExtra);
        // MakeFile writes one byte when it is given no content.
        EXPECT_EQ(1u, pObject->GetFileSize());
    }
}

// With kShellName a path that starts with two backslashes loses just those two. The colon further
// on stays, unlike in a plain drive path: "\\?\C:\x" becomes "?\C:\x".
TEST_F(DataBaseTest, NetworkStylePathLosesItsLeadingBackslashes)
{
    // A "\\?\" path is the two-backslash form that needs no network here.
    CString path = MakeFile("n\\f.txt");
    CDataBase handler;
    ASSERT_EQ(0, handler.AddFileItem("\\\\?\\" + path, 0, NULL, "", NULL, FALSE, "", CDataBase::kShellName, NULL));
    EXPECT_EQ("?\\" + path, handler.m_arrItems[0]->m_strArchivePath);
}

// An empty path and a missing file both return 6 and leave the list as it was. An existing folder
// is accepted as an item of its own.
TEST_F(DataBaseTest, MissingFilesAndFolders)
{
    CDataBase handler;
    EXPECT_EQ(6, handler.AddFileItem("", 43, NULL, "", NULL, FALSE, "", NULL, NULL));
    EXPECT_EQ(6, handler.AddFileItem(Folder() + "\\none.reg", 43, NULL, "", NULL, FALSE, "", NULL, NULL));
    EXPECT_EQ(0, handler.GetItemCount());
    CFileInfo info;
    EXPECT_EQ(6, handler.AddFile(Folder() + "\\none.reg", &info, FALSE, 43));

    // The 500 bytes inside the folder make the zero sizes below meaningful: adding a folder does
    // not sum up its contents.
    MakeFile("dir\\inner.txt", std::string(500, 'a'));
    ASSERT_EQ(0, handler.AddFileItem(Folder() + "\\dir", 42, NULL, "", NULL, FALSE, "", CDataBase::kShellName, NULL));
    CObjectInfo* pFolder = handler.m_arrItems[0];
    EXPECT_EQ(1u, pFolder->m_bDirectory);
    EXPECT_EQ(0u, pFolder->m_dwSizeLow);
    EXPECT_EQ(0u, pFolder->GetFileSize());
    // Exactly 1 also shows that the three failed calls above left the file total alone.
    EXPECT_EQ(1, theBackupManager.m_nVerifyFiles);  // a folder counts as a file of no size
}

// A text is sent only if the notify argument is TRUE and the file exists: of the three calls, the
// first fails the one condition and the last fails the other.
TEST_F(DataBaseTest, StatusTextOnlyWhenAsked)
{
    CStatusReceiver receiver;
    ASSERT_TRUE(receiver.CreateEx(0, AfxRegisterWndClass(0), "verification", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0));
    // The handler finds its receiver through this global pointer, so it has to be set before the
    // first add.
    theBackupManager.m_pVerifyWnd = &receiver;
    CDataBase handler;
    CString quiet = MakeFile("quiet.txt");
    CString shown = MakeFile("shown.txt");
    EXPECT_EQ(0, handler.AddFileItem(quiet, 84, NULL, "", NULL, FALSE, "", NULL, NULL));
    EXPECT_EQ(0, handler.AddFileItem(shown, 84, NULL, "", NULL, TRUE, "", NULL, NULL));
    EXPECT_EQ(6, handler.AddFileItem(Folder() + "\\none.txt", 84, NULL, "", NULL, TRUE, "", NULL, NULL));
    // The receiver is a local object, so the global pointer is cleared before the window goes away
    // and cannot be used by later sends.
    theBackupManager.m_pVerifyWnd = NULL;
    receiver.DestroyWindow();
    ASSERT_EQ(1u, receiver.seen.size());
    EXPECT_EQ(84u, receiver.seen[0].first);
    EXPECT_EQ(std::string(shown), receiver.seen[0].second);
}

// Checks which items enter the run totals. Type 76 is left out. An incremental or mirror run
// leaves an item out when a saved job is loaded, the flag is on and the archive bit is clear;
// change one of these conditions and the item counts again.
TEST_F(DataBaseTest, RunTotals)
{
    const std::string text(2000, 't');  // ".txt" above 1000 bytes: estimated at 0.4
    struct Case
    {
        const char* name;
        int type;
        int backupType;   // 0 normal, 1 incremental, 2 mirror
        DWORD loadedJob;
        int ignoreArchiveFlag;
        BOOL archiveBit;
        int compression;  // 1 zip, 0 plain copy
        bool counted;
        ULONGLONG estimate;
    };
    // The estimate depends on the compression: 2000 bytes of text count as 2000 * 0.4 = 800 for
    // zip and as the full 2000 for a plain copy.
    const Case kCases[] = {
        {"normal run, zip", 43, 0, 1, 1, FALSE, 1, true, 800},
        {"plain copy", 43, 0, 0, 0, TRUE, 0, true, 2000},
        {"control file", 76, 0, 0, 0, TRUE, 1, false, 0},
        {"incremental, saved job, flag on, bit clear", 42, 1, 1, 1, FALSE, 1, false, 0},
        {"mirror, saved job, flag on, bit clear", 42, 2, 1, 1, FALSE, 1, false, 0},
        {"incremental, saved job, flag on, bit set", 42, 1, 1, 1, TRUE, 1, true, 800},
        {"incremental, new job, bit clear", 42, 1, 0, 1, FALSE, 1, true, 800},
        {"incremental, saved job, flag off, bit clear", 42, 1, 1, 0, FALSE, 1, true, 800},
    };
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh letter per case gives each file its own name, so attributes set for one case
        // cannot carry over to the next.
        CString path = MakeFile(CString("t") + char('a' + n++) + ".txt", text);
        ::SetFileAttributesA(path, c.archiveBit ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_NORMAL);
        DWORD attributes = ::GetFileAttributesA(path);
        if (!c.archiveBit && (attributes & FILE_ATTRIBUTE_ARCHIVE)) {
            // This file system keeps the bit on every file; folders have
            // none, so one stands in (a file of no size).
            path = Folder() + "\\folder" + char('a' + n);
            ASSERT_TRUE(::CreateDirectoryA(path, NULL));
            attributes = ::GetFileAttributesA(path);
        }
        ASSERT_EQ(c.archiveBit != FALSE, (attributes & FILE_ATTRIBUTE_ARCHIVE) != 0);
        // When a folder stands in, the expected bytes and estimate fall to 0 while the expected
        // file count stays the same.
        const ULONGLONG size = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : text.size();
        job.m_nBackupType = c.backupType;
        job.m_dwLoadedJob = c.loadedJob;
        job.m_nCompressionType = c.compression;
        // With 1 the archive bit decides whether an item counts in incremental and mirror runs;
        // with 0 the bit has no effect.
        theGlobals.m_Registry.IgnoreArchiveFlag = c.ignoreArchiveFlag;
        // The totals add up in theBackupManager, not in the handler, so the new handler below
        // would not clear them.
        ResetTotals();
        CDataBase handler;
        ASSERT_EQ(0, handler.AddFileItem(path, c.type, NULL, "", NULL, FALSE, "", NULL, NULL));
        EXPECT_EQ(1, handler.GetItemCount());  // listed whether counted or not
        EXPECT_EQ(c.counted ? size : 0u, theBackupManager.m_ullVerifyBytes);
        EXPECT_EQ(c.counted ? 1 : 0, theBackupManager.m_nVerifyFiles);
        EXPECT_EQ(size ? c.estimate : 0u, theBackupManager.m_ullVerifyEstimate);
        // GetItemsSize sums the listed records, so items left out of the run totals are still in
        // it.
        EXPECT_EQ(size, handler.GetItemsSize());
    }
}

// InsertPath walks the path one component at a time and creates an item only where no sibling
// matches. The first call makes A, B and c, the next two make nothing, so the tree holds 3 items
// and all calls return the same handle.
TEST_F(DataBaseTest, InsertPathReusesComponentsWhateverTheirCase)
{
    TestTree test(m_hHost);
    CTreeCtrl& tree = test.Tree();
    CDataBase handler;
    HTREEITEM c1 = handler.InsertPath(&tree, "A|B|c", TVI_ROOT, 0, 4);
    HTREEITEM c2 = handler.InsertPath(&tree, "A|B|c", TVI_ROOT, 0, 4);
    HTREEITEM c3 = handler.InsertPath(&tree, "a|B|c", TVI_ROOT, 0, 4);
    ASSERT_TRUE(c1 != NULL);
    EXPECT_EQ(c1, c2);
    EXPECT_EQ(c1, c3);
    EXPECT_EQ(3u, tree.GetCount());
    EXPECT_STREQ("A|B|c", CDataBase::GetItemPath(test.Handle(), c1));

    HTREEITEM d = handler.InsertPath(&tree, "a|D", TVI_ROOT, 0, 4);
    EXPECT_EQ(4u, tree.GetCount());
    // The path was inserted as "a|D" but reads back as "A|D", since a reused item keeps the text
    // it was first given.
    EXPECT_STREQ("A|D", CDataBase::GetItemPath(test.Handle(), d));
    // New items start with state image 1, and the last argument of InsertPath serves as both the
    // normal and the selected image.
    EXPECT_EQ(INDEXTOSTATEIMAGEMASK(1), tree.GetItemState(d, TVIS_STATEIMAGEMASK));
    int image = -1, selected = -1;
    ASSERT_TRUE(tree.GetItemImage(d, image, selected));
    EXPECT_EQ(4, image);
    EXPECT_EQ(4, selected);
    // Starting past the last component inserts nothing.
    EXPECT_TRUE(handler.InsertPath(&tree, "A|B", TVI_ROOT, 2, 4) == NULL);
    EXPECT_EQ(4u, tree.GetCount());
}

// FillTree turns the tree paths of the records into items. Only "|" separates levels, so
// "HKEY_CURRENT_USER\Software" is a single item. The record with an empty tree path gets none,
// which leaves one root and two children.
TEST_F(DataBaseTest, FillTreeFromTreePaths)
{
    TestTree test(m_hHost);
    CTreeCtrl& tree = test.Tree();
    CDataBase handler;
    struct Case
    {
        const char* file;
        const char* treePath;
    };
    const Case kCases[] = {{"r1.reg", "HKEY_CURRENT_USER\\Software|One"},
                           {"r2.reg", ""},
                           {"r3.reg", "HKEY_CURRENT_USER\\Software|Two"}};
    for (const Case& c : kCases)
        ASSERT_EQ(0, handler.AddFileItem(MakeFile(c.file), 43, NULL, "", NULL, FALSE, c.treePath, NULL, NULL));

    tree.InsertItem("left over");
    EXPECT_EQ(0, handler.FillTree(test.Handle(), TVI_ROOT, 2));
    EXPECT_EQ(3u, tree.GetCount());  // the old item went, the common root counts once
    HTREEITEM root = tree.GetRootItem();
    EXPECT_STREQ("HKEY_CURRENT_USER\\Software", tree.GetItemText(root));
    HTREEITEM one = tree.GetChildItem(root);
    HTREEITEM two = tree.GetNextSiblingItem(one);
    // An item's data is the address of its record, so the handler's records must live as long as
    // the tree uses them. Index 2 belongs to the second child because record 1 has no item.
    EXPECT_EQ(reinterpret_cast<DWORD_PTR>(handler.m_arrItems[0]), tree.GetItemData(one));
    EXPECT_EQ(reinterpret_cast<DWORD_PTR>(handler.m_arrItems[2]), tree.GetItemData(two));

    // The tree path of a file added under a tree item comes from the tree.
    ASSERT_EQ(0, handler.AddFileItem(MakeFile("r4.reg"), 43, two, "", test.Handle(), FALSE, "ignored", NULL, NULL));
    EXPECT_STREQ("HKEY_CURRENT_USER\\Software|Two", handler.m_arrItems[3]->m_strTreePath);

    // Below a parent that is not the root, nothing is emptied.
    CDataBase empty;
    // This record has an empty tree path, so filling from it adds nothing and the counts below
    // show only whether the tree was emptied: 3 under a given parent, 0 under TVI_ROOT.
    ASSERT_EQ(0, empty.AddFileItem(MakeFile("r5.reg"), 43, NULL, "", NULL, FALSE, "", NULL, NULL));
    EXPECT_EQ(0, empty.FillTree(test.Handle(), root, 2));
    EXPECT_EQ(3u, tree.GetCount());
    EXPECT_EQ(0, empty.FillTree(test.Handle(), TVI_ROOT, 2));
    EXPECT_EQ(0u, tree.GetCount());
}

// Runs the same calls on a bare system list view and on the check-box list, because InsertListRow
// takes a window handle and has to work with both. It returns the index of the new row.
TEST_F(DataBaseTest, ListRowsWithACheckBox)
{
    // The list view class must be registered before CreateWindowExA can make a window of it.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    HWND hPlain = ::CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 300, 200, m_hHost, NULL, NULL,
                                    NULL);
    ASSERT_TRUE(hPlain != NULL);
    CCheckListCtrl checkList;
    ASSERT_TRUE(checkList.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 300, 200), WS_CHILD | LVS_REPORT, 5005));
    checkList.AddColumn("Key", 200);
    checkList.EnableCheckBoxes(TRUE);
    for (HWND hList : {hPlain, checkList.m_hWnd}) {
        // An image of -1 asks for the default, which reads back as 43; another value such as 23 is
        // used as given.
        EXPECT_EQ(0, CDataBase::InsertListRow(hList, "first", -1));
        EXPECT_EQ(1, CDataBase::InsertListRow(hList, "second", 23));
        struct Case
        {
            int row;
            const char* text;
            int image;
        };
        for (const Case& c : {Case{0, "first", 43}, Case{1, "second", 23}}) {
            SCOPED_TRACE(c.text);
            char text[64] = "";
            LVITEMA item = {};
            item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
            item.iItem = c.row;
            // Without this mask the state read back would lack the state image bits and the last
            // check would fail.
            item.stateMask = LVIS_STATEIMAGEMASK;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            ASSERT_TRUE(::SendMessageA(hList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
            EXPECT_STREQ(c.text, text);
            EXPECT_EQ(c.image, item.iImage);
            EXPECT_EQ((UINT)INDEXTOSTATEIMAGEMASK(2), item.state & LVIS_STATEIMAGEMASK);
        }
    }
    // In the check-box list that is a box not yet ticked.
    EXPECT_EQ(1, checkList.GetCheck(0));
    EXPECT_EQ(0u, checkList.GetItemValue(0));
    ::DestroyWindow(hPlain);
}

// FindItemByType searches the given array and returns the matching record, or NULL for a type that
// is not in it. Then ResetItemList is checked on the item list, and ClearAll on the restore list
// and the tree item data.
TEST_F(DataBaseTest, FindItemByTypeAndClearAll)
{
    CDataBase handler;
    ASSERT_EQ(0, handler.AddFileItem(MakeFile("a.reg"), 43, NULL, "", NULL, FALSE, "", NULL, NULL));
    ASSERT_EQ(0, handler.AddFileItem(MakeFile("b.url"), 14, NULL, "", NULL, FALSE, "", NULL, NULL));
    EXPECT_EQ(handler.m_arrItems[1], CDataBase::FindItemByType(&handler.m_arrItems, 14));
    EXPECT_TRUE(CDataBase::FindItemByType(&handler.m_arrItems, 15) == NULL);
    handler.m_arrRestoreItems.Add(new CObjectInfo);
    handler.m_arrTreeItemData.Add(new CTreeItemData{0, 43});

    handler.ResetItemList();  // the records stay with their owners
    EXPECT_EQ(0, handler.GetItemCount());
    handler.ClearAll();
    EXPECT_EQ(0, handler.GetRestoreCount());
    EXPECT_EQ(0, handler.m_arrTreeItemData.GetSize());
}

// AddMainFile stores a file under the given name, or under its own file name when the name is
// empty, with no folder in front. The records have type 76, carry neither time nor attributes, and
// leave all three run totals at 0.
TEST_F(DataBaseTest, ControlFilesAreStoredAtTheRootAndNotCounted)
{
    CDataMainFiles& mainFiles = theBackupManager.m_DataMainFiles;
    CString ini = MakeFile("w\\maindata.ini", "[Main]\r\n");
    CString kdat = MakeFile("t\\Myfolders.kdat", std::string(300, 'k'));
    MakeFile("d\\inner.txt");
    struct Case
    {
        CString path;
        const char* name;
        int result;
        const char* want;  // archive path, NULL when nothing is added
    };
    const Case kCases[] = {
        {ini, "", 0, "maindata.ini"},
        {kdat, "Myfolders.kdat", 0, "Myfolders.kdat"},
        {Folder() + "\\d", "", 0, "d"},
        {Folder() + "\\none.ini", "", 6, NULL},
        {"", "x", 6, NULL},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path.GetString());
        // The count is taken before each call, so a failed add can be told from a successful one
        // by the list alone.
        int count = mainFiles.GetItemCount();
        EXPECT_EQ(c.result, mainFiles.AddMainFile(c.path, c.name));
        if (c.want == NULL) {
            EXPECT_EQ(count, mainFiles.GetItemCount());
            continue;
        }
        ASSERT_EQ(count + 1, mainFiles.GetItemCount());
        CObjectInfo* pObject = mainFiles.m_arrItems[count];
        EXPECT_STREQ(c.want, pObject->m_strArchivePath);
        EXPECT_EQ(c.path, pObject->m_strSourcePath);
        EXPECT_EQ(76u, pObject->m_nItemType);
        EXPECT_TRUE(pObject->m_strTreePath.IsEmpty());
        EXPECT_EQ(0u, pObject->m_tLastWrite);
        EXPECT_EQ(0u, pObject->m_dwAttributes);
    }
    // Indexes 1 and 2 are the second and third case; they fit only because the list was empty when
    // the test began.
    EXPECT_EQ(300u, mainFiles.m_arrItems[1]->GetFileSize());
    EXPECT_EQ(1u, mainFiles.m_arrItems[2]->m_bDirectory);
    EXPECT_EQ(0u, mainFiles.m_arrItems[2]->GetFileSize());
    EXPECT_EQ(0u, theBackupManager.m_ullVerifyBytes);
    EXPECT_EQ(0, theBackupManager.m_nVerifyFiles);
    EXPECT_EQ(0u, theBackupManager.m_ullVerifyEstimate);

    // For the control files this call selects nothing: it succeeds and leaves the list empty.
    EXPECT_EQ(0, mainFiles.BuildSelectedItems());
    EXPECT_EQ(0, mainFiles.GetItemCount());
}

// Saves two records, checks the raw start of the file and loads it into a second handler for a
// field-by-field comparison. The records differ in type, sub-folder, tree path and extra text, so
// a field that is mixed up or lost shows.
TEST_F(DataBaseTest, ItemListFileRoundTrip)
{
    theGlobals.m_Registry.EnableAdvLogging = 1;
    CDataBase handler;
    ASSERT_EQ(0, handler.AddFileItem(MakeFile("s\\one.reg", "REGEDIT4\r\n"), 43, NULL, "", NULL, FALSE,
                                     "HKEY_CURRENT_USER\\Software\\A", NULL, NULL));
    ASSERT_EQ(0, handler.AddFileItem(MakeFile("s\\two.txt", std::string(5000, 'z')), 84, NULL, "Sub", NULL, FALSE,
                                     "Docs|two.txt", NULL, "extra"));
    // The totals already hold both added files; they are kept to show that the saved list itself
    // adds nothing to the run.
    const ULONGLONG bytes = theBackupManager.m_ullVerifyBytes;
    const int files = theBackupManager.m_nVerifyFiles;
    const ULONGLONG estimate = theBackupManager.m_ullVerifyEstimate;

    ASSERT_TRUE(handler.SaveDataInitilizationFile("regsitry.kdat"));
    // The file went to the control files, named for the archive root, and
    // changed no total.
    CDataMainFiles& mainFiles = theBackupManager.m_DataMainFiles;
    ASSERT_EQ(1, mainFiles.GetItemCount());
    CObjectInfo* pControl = mainFiles.m_arrItems[0];
    EXPECT_STREQ("regsitry.kdat", pControl->m_strArchivePath);
    EXPECT_EQ(76u, pControl->m_nItemType);
    CString work = theBackupManager.m_ProjectDataManager.GetWorkFolder();
    // Find returning 0 means the source path begins with the work folder, so the file was written
    // there and not in the test folder.
    EXPECT_EQ(0, pControl->m_strSourcePath.Find(work)) << pControl->m_strSourcePath.GetString();
    EXPECT_STREQ("regsitry.kdat", FileNamePart(pControl->m_strSourcePath));
    EXPECT_EQ(bytes, theBackupManager.m_ullVerifyBytes);
    EXPECT_EQ(files, theBackupManager.m_nVerifyFiles);
    EXPECT_EQ(estimate, theBackupManager.m_ullVerifyEstimate);

    // An object array of two records of one class.
    std::string stored = qxtest::ReadFileBytes(pControl->m_strSourcePath.GetString());
    // The explicit length is needed because the text holds zero bytes and would otherwise end
    // after the first byte. 21 covers 8 header bytes, the 11 letters of the name and 2 zeros. The
    // pieces stay separate literals because "\x00" directly followed by "C" would be read as one
    // longer hex escape.
    EXPECT_EQ(std::string("\x02\x00"            // count
                          "\xFF\xFF"            // new class
                          "\x00\x00"            // schema
                          "\x0B\x00"            // name length
                          "CObjectInfo"
                          "\x00\x00\x00\x00",   // leading word of the first record
                          21),
              stored.substr(0, 21));
    // The size in the control record equals the finished file, so the file must be fully written
    // before it is added to the control files.
    EXPECT_EQ(pControl->GetFileSize(), stored.size());

    CDataBase loaded;
    ASSERT_TRUE(loaded.LoadDataInitilizationFile(pControl->m_strSourcePath));
    ASSERT_EQ(2, loaded.GetItemCount());
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        const CObjectInfo* a = handler.m_arrItems[i];
        const CObjectInfo* b = loaded.m_arrItems[i];
        EXPECT_EQ(a->m_strSourcePath, b->m_strSourcePath);
        EXPECT_EQ(a->m_strArchivePath, b->m_strArchivePath);
        EXPECT_EQ(a->m_strTreePath, b->m_strTreePath);
        EXPECT_EQ(a->m_nItemType, b->m_nItemType);
        EXPECT_EQ(a->m_dwSizeLow, b->m_dwSizeLow);
        EXPECT_EQ(a->m_tLastWrite, b->m_tLastWrite);
        EXPECT_EQ(a->m_dwAttributes, b->m_dwAttributes);
        EXPECT_EQ(a->m_strExtra, b->m_strExtra);
    }
    EXPECT_STREQ("MyDoc\\Sub\\two.txt", loaded.m_arrItems[1]->m_strArchivePath);
    // 5000 bytes of 'z' plus the 10 bytes of "REGEDIT4" and its line end; the sizes come from the
    // loaded records.
    EXPECT_EQ(5000u + 10u, loaded.GetItemsSize());

    // Loading replaces what was there; a missing file leaves an empty list.
    ASSERT_TRUE(loaded.LoadDataInitilizationFile(pControl->m_strSourcePath));
    EXPECT_EQ(2, loaded.GetItemCount());
    EXPECT_FALSE(loaded.LoadDataInitilizationFile(Folder() + "\\none.kdat"));
    EXPECT_EQ(0, loaded.GetItemCount());
}

// A file that is cut short is reported differently from a missing one: the load throws instead of
// returning FALSE. The caller must catch the exception, and the list is empty afterwards, with no
// half-read record in it.
TEST_F(DataBaseTest, DamagedItemListFileThrowsTheArchiveException)
{
    CDataBase handler;
    ASSERT_EQ(0, handler.AddFileItem(MakeFile("one.reg"), 43, NULL, "", NULL, FALSE, "Key", NULL, NULL));
    ASSERT_TRUE(handler.SaveDataInitilizationFile("regsitry.kdat"));
    CString saved = theBackupManager.m_DataMainFiles.m_arrItems[0]->m_strSourcePath;
    std::string bytes = qxtest::ReadFileBytes(saved.GetString());
    CString damaged = Folder() + "\\damaged.kdat";
    // Cutting 6 bytes off the end leaves the count and class header whole, so reading starts
    // normally and runs out of data later.
    Touch(damaged, bytes.substr(0, bytes.size() - 6));

    CDataBase loaded;
    bool thrown = false;
    try {
        loaded.LoadDataInitilizationFile(damaged);
    } catch (CArchiveException* e) {
        thrown = true;
        // MFC throws a pointer to the exception, and the handler that ends it has to release it
        // with Delete.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(0, loaded.GetItemCount());
}

}  // namespace
