/*
 * Checks the backup side of the folder handler: how paths become stored names, which files the
 * rules let through, and which records come out of a folder walk, a script list or a check-box
 * tree. The collecting tests build the sample tree on disk, run the handler and give its list to
 * CheckRecords, which compares it with what Windows reports for the same files. Size counting runs
 * on a worker that reads the tree and reports through window messages, so the test thread must
 * keep its messages flowing while it waits. Engine settings outlive a single test and are
 * therefore put back.
 */
#include "MyFoldersFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "CObjectInfo.h"
#include "EngineMessages.h"
#include "TestSupport.h"

namespace {

// One record that a test expects. The directory value is 1 for the record of an empty folder and 0
// for a file; folders with contents get no record of their own.
struct ExpectedRecord
{
    const char* relative;  // below the sample tree
    DWORD directory;
};

// The file's size and last-write time as Windows reports them.
void StatFile(const CString& path, ULONGLONG* size, DWORD* lastWrite)
{
    // ASSERT_TRUE works only in a function that returns void, hence the output pointers. If it
    // fails, the caller's zeros stay in place.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) << path.GetString();
    *size = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0
                                                                : (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // FILETIME counts 100-nanosecond ticks from 1601; the subtraction moves the start to 1970 and
    // the division gives whole seconds. For example, 116444736015000000 leaves 15000000 ticks,
    // which become 1 second, with the fraction cut off.
    ULONGLONG ticks = (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    *lastWrite = DWORD((ticks - 116444736000000000ULL) / 10000000ULL);
}

// Compares the handler's records, in source-path order, with the expected
// paths below root: names, type, sizes and times.
void CheckRecords(CDataShellFolders& handler, const CString& root, const std::vector<ExpectedRecord>& want)
{
    // The pointers are copied so that sorting leaves the handler's own order alone. The order
    // ignores case, so the expected lists must be written the same way: Empty, hidden.txt, Logs,
    // readonly.txt.
    std::vector<CObjectInfo*> records;
    for (INT_PTR i = 0; i < handler.m_arrItems.GetSize(); ++i)
        records.push_back(handler.m_arrItems[i]);
    std::sort(records.begin(), records.end(), [](CObjectInfo* a, CObjectInfo* b) {
        return a->m_strSourcePath.CompareNoCase(b->m_strSourcePath) < 0;
    });
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(want.size(), records.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].relative);
        const CObjectInfo* pRecord = records[i];
        CString path = root + "\\" + want[i].relative;
        // Drive letter without its colon, then the rest of the path.
        CString archiveName = path.Left(1) + path.Mid(2);
        ULONGLONG size = 0;
        DWORD lastWrite = 0;
        StatFile(path, &size, &lastWrite);
        EXPECT_STREQ(path, pRecord->m_strSourcePath);
        // A name outside the OEM code page is stored under a substitute but
        // keeps its given name.
        EXPECT_STREQ(archiveName, pRecord->GetArchivePath());
        EXPECT_STREQ(path, pRecord->m_strTreePath);
        EXPECT_EQ(want[i].directory, pRecord->m_bDirectory);
        EXPECT_EQ(size, ULONGLONG(pRecord->m_dwSizeLow) | (ULONGLONG(pRecord->m_dwSizeHigh) << 32));
        EXPECT_EQ(lastWrite, pRecord->m_tLastWrite);
        EXPECT_EQ(42u, pRecord->m_nItemType);
        EXPECT_EQ(0u, pRecord->m_dwAttributes);
    }
}

// A hidden window that answers the engine's status texts; with a stop flag it
// sets the engine's stop event at the first text.
class CStatusWindow : public CWnd
{
public:
    std::vector<std::string> texts;
    BOOL bStopAtFirst = FALSE;

protected:
    // The text arrives as a global memory handle that the receiver has to release. It is copied
    // into texts while locked, then unlocked and freed. Returning TRUE ends the handling here, so
    // the base class never sees a handle that is already freed.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_ENGINE_STATUSTEXT) {
            HGLOBAL hText = reinterpret_cast<HGLOBAL>(lParam);
            texts.push_back(static_cast<const char*>(::GlobalLock(hText)));
            ::GlobalUnlock(hText);
            ::GlobalFree(hText);
            // Later texts would set the event again, which changes nothing while it is still set.
            if (bStopAtFirst)
                theBackupManager.m_evVerifyStop.Set();
            *pResult = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

}  // namespace

TEST_F(MyFoldersTest, StoredNamesKeepTheWholePath)
{
    struct Case
    {
        const char* path;
        const char* archiveName;
        const char* treePath;
    } kCases[] = {
        {"C:\\Data\\a.txt", "C\\Data\\a.txt", "C:\\Data\\a.txt"},
        {"\\\\srv\\share\\f.txt", "srv\\share\\f.txt", "srv\\share\\f.txt"},
        {"D:\\Caf\xE9 \xFC\\Empty", "D\\Caf\xE9 \xFC\\Empty", "D:\\Caf\xE9 \xFC\\Empty"},
        {"E:\\", "E\\", "E:"},
    };
    // The archive name loses the drive's colon, the tree path keeps it, and both drop the two
    // leading backslashes of a network path. The bare drive shows another difference: "E:\" is
    // stored as "E\" but has the tree path "E:".
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(c.archiveName, CDataShellFolders::ShellRelativeName(c.path));
        EXPECT_STREQ(c.treePath, CDataShellFolders::GetShellTreePath(c.path));
    }
}

// The deepest rule decides; automatic exclusions come before job rules while
// the setting is on; a folder's decision is cached for its next file.
TEST_F(MyFoldersTest, FilterRulesAndExclusions)
{
    AddRule("C:\\Data\\", CFileFiltersObj::MODE_EXCLUDE, "*.tmp");
    AddRule("C:\\Data\\Sub\\", CFileFiltersObj::MODE_INCLUDE, "*.doc");
    AddRule("C:\\Data\\Cache\\", CFileFiltersObj::MODE_INCLUDE, "*.*");
    AddRule("C:\\", CFileFiltersObj::MODE_EXCLUDE, "*.bak");
    AddRule("\\\\srv\\share\\", CFileFiltersObj::MODE_EXCLUDE, "*.tmp");
    AddRule(Text(251), CFileFiltersObj::MODE_INCLUDE, "*.txt");
    AddAutoFolder("C:\\Data\\Cache\\", "");
    // The exclusion map is also accepted without the trailing backslash.
    AddAutoFolder("C:\\Logs", "*.LOG");
    AddAutoFile("C:\\pagefile.sys");
    AddAutoFile("C:\\Gone");

    // The rows build on each other through the cache, so their order matters. The second
    // Inner\keep.doc row switches the setting off but stays in the same folder: the cached
    // exclusion mark is still 1, yet the file is taken. The next row changes folder, and the mark
    // becomes 0.
    struct Case
    {
        const char* path;
        BOOL autoExclude;
        // TRUE means that the file is taken, in spite of the method's name.
        BOOL want;
        const char* cachedKey;
        DWORD cachedAuto;
    } kCases[] = {
        {"C:\\Data\\x.tmp", TRUE, FALSE, "C:\\Data\\", 0},
        {"C:\\Data\\x.doc", TRUE, TRUE, "C:\\Data\\", 0},
        {"C:\\Data\\Sub\\y.tmp", TRUE, FALSE, "C:\\Data\\Sub\\", 0},
        {"C:\\Data\\Sub\\y.doc", TRUE, TRUE, "C:\\Data\\Sub\\", 0},
        {"C:\\Data\\Sub\\Deep\\z.doc", TRUE, TRUE, "C:\\Data\\Sub\\", 0},
        {"C:\\Data\\Sub\\Deep\\z.txt", TRUE, FALSE, "C:\\Data\\Sub\\", 0},
        {"C:\\Data\\Cache\\keep.doc", TRUE, FALSE, "C:\\Data\\Cache\\", 1},
        {"C:\\Data\\Cache\\Inner\\keep.doc", TRUE, FALSE, "C:\\Data\\Cache\\", 1},
        {"C:\\Data\\Cache\\Inner\\keep.doc", FALSE, TRUE, "C:\\Data\\Cache\\", 1},
        {"C:\\Data\\Cache\\other.doc", FALSE, TRUE, "C:\\Data\\Cache\\", 0},
        {"C:\\Logs\\a.log", TRUE, FALSE, "C:\\Logs\\", 1},
        {"C:\\Logs\\a.txt", TRUE, TRUE, "C:\\Logs\\", 1},
        {"C:\\Logs\\a.bak", TRUE, TRUE, "C:\\Logs\\", 1},
        {"C:\\pagefile.sys", TRUE, FALSE, "C:\\Logs\\", 1},
        {"C:\\Gone\\x.txt", TRUE, FALSE, "C:\\Logs\\", 1},
        {"C:\\Gone\\Deep\\x.txt", TRUE, TRUE, "C:\\", 0},
        {"C:\\Other\\old.bak", TRUE, FALSE, "C:\\", 0},
        {"C:\\Other\\old.bak", FALSE, FALSE, "C:\\", 0},
        {"C:\\pagefile.sys", FALSE, TRUE, "C:\\", 0},
        {"D:\\Misc\\a.txt", TRUE, TRUE, "", 0},
        {"D:\\Misc\\a.doc", TRUE, FALSE, "", 0},
        {"\\\\srv\\share\\dir\\f.tmp", TRUE, FALSE, "\\\\srv\\share\\", 0},
        {"\\\\srv\\share\\f.txt", TRUE, TRUE, "\\\\srv\\share\\", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        theGlobals.m_Registry.AutoExclude = c.autoExclude;
        EXPECT_EQ(c.want, m_handler.IsFiltered(c.path));
        EXPECT_STREQ(c.cachedKey, m_handler.m_csFilterKey);
        EXPECT_EQ(c.cachedAuto, m_handler.m_dwFilterAutoExclude);
    }

    // Without a default rule a file that no rule names is taken.
    theGlobals.m_Registry.AutoExclude = 1;
    AddRule(Text(251), CFileFiltersObj::MODE_EXCLUDE, "");
    EXPECT_TRUE(m_handler.IsFiltered("E:\\x.bin"));
}

TEST_F(MyFoldersTest, FolderFilesBecomeRecords)
{
    const CString root = MakeSampleTree();
    struct Case
    {
        const char* name;
        BOOL recurse;
        std::vector<ExpectedRecord> want;
    } kCases[] = {
        {"with sub-folders", TRUE,
         {{"Docs\\a.txt", 0},
          {"Docs\\Caf\xE9 \xFC.txt", 0},
          {"Docs\\Sub Folder\\deep.doc", 0},
          {"Empty", 1},
          {"hidden.txt", 0},
          {"Logs\\b.txt", 0},
          {"readonly.txt", 0},
          {"zero.bin", 0}}},
        {"this folder only", FALSE, {{"hidden.txt", 0}, {"readonly.txt", 0}, {"zero.bin", 0}}},
    };
    // The Docs rule also reaches down to x.tmp in Sub Folder, which has no rule of its own.
    // Without recursion the empty folder gives no record either, since sub-folders are not
    // visited.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // CheckRecords compares the whole list, so the records of the previous case have to go
        // first.
        m_handler.ClearAll();
        theBackupManager.EmptySourcePaths();
        EXPECT_EQ(0, m_handler.AddFolderFiles(root, c.recurse));
        CheckRecords(m_handler, root, c.want);
    }
}

TEST_F(MyFoldersTest, MissingItemsAndStops)
{
    const CString root = MakeSampleTree();
    // A file that passes the rules but is not on the disk gives 6 and leaves no record. The
    // filtered one below gives 0, which shows that the rules are asked before the disk.
    EXPECT_EQ(6, m_handler.AddShellItem(root + "\\missing.txt"));
    EXPECT_EQ(0, m_handler.GetItemCount());
    // A filtered file is not looked at.
    EXPECT_EQ(0, m_handler.AddShellItem(root + "\\Docs\\missing.tmp"));

    // The stop is already set when the walk begins, so it has to end with 9 before the first
    // record.
    theBackupManager.m_evVerifyStop.Set();
    EXPECT_EQ(9, m_handler.AddFolderFiles(root, TRUE));
    EXPECT_EQ(0, m_handler.GetItemCount());
    theBackupManager.m_evVerifyStop.Reset();

    // A stop given while a sub-folder is walked ends the whole walk.
    CStatusWindow status;
    ASSERT_TRUE(status.CreateEx(0, AfxRegisterWndClass(0), "status", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0));
    status.bStopAtFirst = TRUE;
    // From here the engine's status texts go to the local window. The pointer is cleared again
    // before the window is destroyed.
    theBackupManager.m_pVerifyWnd = &status;
    EXPECT_EQ(9, m_handler.AddFolderFiles(root, TRUE));
    theBackupManager.m_pVerifyWnd = NULL;
    // A single text shows that the walk went no further after the stop.
    ASSERT_EQ(1u, status.texts.size());
    EXPECT_EQ(0, m_handler.GetItemCount());
    status.DestroyWindow();
}

TEST_F(MyFoldersTest, RunScriptItems)
{
    const CString root = MakeSampleTree();
    // These calls only queue the entries, so the missing folder and file are accepted here and
    // count towards the four. They are passed over later, when the list is built.
    m_handler.S_AddFile(root + "\\zero.bin");
    m_handler.S_AddFolder(root + "\\Docs", FALSE);
    m_handler.S_AddFolder(root + "\\Gone", TRUE);
    m_handler.S_AddFile(root + "\\gone.txt");
    ASSERT_EQ(4, m_handler.m_arrScriptItems.GetSize());
    // Entries keep the order of the calls, so index 1 is Docs, added without recursion. That is
    // why deep.doc is missing from the records below.
    EXPECT_EQ(0u, m_handler.m_arrScriptItems[1]->m_bRecurse);
    // Makes BuildSelectedItems take the queued script entries; no tree is attached in this test.
    m_handler.m_fnIsScriptDefinedJob = [] { return TRUE; };
    EXPECT_EQ(0, m_handler.BuildSelectedItems());
    CheckRecords(m_handler, root, {{"Docs\\a.txt", 0}, {"Docs\\Caf\xE9 \xFC.txt", 0}, {"zero.bin", 0}});

    theBackupManager.m_evVerifyStop.Set();
    EXPECT_EQ(9, m_handler.BuildSelectedItems());
}

// Ticked folders with an opened file list give their ticked files only; a
// ticked folder without children is walked whole; an empty one is a record.
TEST_F(MyFoldersTest, TreeWalkCollectsTheTickedItems)
{
    const CString root = MakeSampleTree();
    RecordTree tree(m_hHost);
    HTREEITEM hRoot = tree.Add("Tree", 3, root);
    // Entries in state 2 or 4 are collected and state 1 is left out, so this folder gives
    // hidden.txt and zero.bin but not readonly.txt.
    tree.AddFile(hRoot, root + "\\hidden.txt", 2);
    tree.AddFile(hRoot, root + "\\readonly.txt", 1);
    tree.AddFile(hRoot, root + "\\zero.bin", 4);
    // Docs has a child item, so it is not walked whole: a.txt stays out although the folder is
    // ticked. Sub Folder has no children and is walked on the disk, where the rule still removes
    // x.tmp.
    HTREEITEM hDocs = tree.Add("Docs", 4, root + "\\Docs", hRoot);
    tree.Add("Sub Folder", 2, root + "\\Docs\\Sub Folder", hDocs);
    tree.Add("Empty", 2, root + "\\Empty", hRoot);
    tree.Add("Logs", 1, root + "\\Logs", hRoot);
    // With an empty path no record is attached to the item. The walk has to pass over it although
    // it is ticked.
    tree.Add("No path", 2, CString(), hRoot);
    m_handler.SetShellTree(tree.Handle());
    ASSERT_EQ(&tree.Tree(), m_handler.GetShellTree());

    EXPECT_EQ(0, m_handler.BuildSelectedItems());
    const std::vector<ExpectedRecord> want = {
        {"Docs\\Sub Folder\\deep.doc", 0}, {"Empty", 1}, {"hidden.txt", 0}, {"zero.bin", 0}};
    CheckRecords(m_handler, root, want);

    // The list went to the archive's control files as Myfolders.kdat.
    CObjectInfoArray& mainFiles = theBackupManager.m_DataMainFiles.m_arrItems;
    ASSERT_EQ(1, mainFiles.GetSize());
    EXPECT_STREQ("Myfolders.kdat", mainFiles[0]->m_strArchivePath);
    CFile file;
    // Reading the list back shows that the file on disk is complete and can be loaded by the same
    // class that the restore side uses.
    ASSERT_TRUE(file.Open(mainFiles[0]->m_strSourcePath, CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    CObjectInfoArray stored;
    stored.Serialize(ar);
    ar.Close();
    file.Close();
    ASSERT_EQ(want.size(), size_t(stored.GetSize()));

    theBackupManager.m_evVerifyStop.Set();
    EXPECT_EQ(9, m_handler.BuildSelectedItems());
    m_handler.SetShellTree(NULL);
}

namespace {

// The job summary panel: remembers each refresh with the engine's My Folders
// slot at that moment, slowly, so that a count can be stopped half-way.
class CSummaryWindow : public CWnd, public CJobSummarySink
{
public:
    struct Report
    {
        int item;
        ULONGLONG size;
        LONGLONG files;
        BOOL selected;
    };
    std::vector<Report> reports;
    CCriticalSection lock;
    DWORD delayMs = 0;

    int Update(int item, HWND) override
    {
        // The engine's totals are read at the moment of the refresh, so a report shows what the
        // panel would display then.
        Report report = {item, theBackupManager.GetItemSize(7, CString()), theBackupManager.GetItemCount(7, CString()),
                         theBackupManager.IsItemSelected(7, CString())};
        {
            // The lock covers only the push, not the sleep after it, so Count never waits for the
            // delay.
            CSingleLock guard(&lock, TRUE);
            reports.push_back(report);
        }
        ::Sleep(delayMs);
        return 0;
    }
    size_t Count()
    {
        CSingleLock guard(&lock, TRUE);
        return reports.size();
    }

protected:
    // The worker's refreshes come through the window.
    afx_msg LRESULT OnUpdate(WPARAM wParam, LPARAM lParam) { return Update((int)wParam, (HWND)lParam); }

    DECLARE_MESSAGE_MAP()
};

// The message map keeps the address of this variable, not its value, so it has to be a named
// object that lives as long as the map.
const UINT kMsgSummaryUpdate = CJobSummarySink::UpdateMessage();

BEGIN_MESSAGE_MAP(CSummaryWindow, CWnd)
    ON_REGISTERED_MESSAGE(kMsgSummaryUpdate, &CSummaryWindow::OnUpdate)
END_MESSAGE_MAP()

CString BigFileName(int i)
{
    CString name;
    name.Format("Big\\f%04d.dat", i);
    return name;
}

}  // namespace

TEST_F(MyFoldersTest, SizeCountOnItsWorker)
{
    const CString root = MakeSampleTree();
    CSummaryWindow summary;
    ASSERT_TRUE(summary.CreateEx(0, AfxRegisterWndClass(0), "summary", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0));
    // Registered before the count starts, so that the worker's refreshes reach this window.
    theBackupManager.m_ProjectDataManager.SetSummaryWnd(summary.m_hWnd);
    theBackupManager.ClearItemSizes();

    RecordTree tree(m_hHost);
    HTREEITEM hRoot = tree.Add("Tree", 3, root);
    tree.AddFile(hRoot, root + "\\hidden.txt", 2);
    tree.AddFile(hRoot, root + "\\readonly.txt", 1);
    tree.Add("Docs", 2, root + "\\Docs", hRoot);
    tree.Add("Empty", 2, root + "\\Empty", hRoot);
    tree.Add("Logs", 2, root + "\\Logs", hRoot);
    m_handler.SetShellTree(tree.Handle());
    ASSERT_EQ(0, m_handler.StartSizeThread());
    // The wait keeps this thread's messages flowing: the worker reads the tree.
    ASSERT_TRUE(m_handler.m_evSizeRunning.WaitUntilReset(30000));

    // hidden.txt 4, Docs: a.txt 5, Caf\xE9 \xFC.txt 3, deep.doc 10; Logs: b.txt 1.
    EXPECT_EQ(23u, m_handler.GetCountedSize());
    // Five files are counted: readonly.txt is unticked, zero.bin is not in the folder's file list,
    // and Empty adds neither a file nor bytes.
    EXPECT_EQ(5u, m_handler.GetCountedFiles());
    ASSERT_FALSE(summary.reports.empty());
    // The last refresh has to carry the final totals; otherwise the panel would stay on an
    // intermediate value.
    const CSummaryWindow::Report& last = summary.reports.back();
    EXPECT_EQ(4, last.item);
    EXPECT_EQ(23u, last.size);
    EXPECT_EQ(5, last.files);
    EXPECT_TRUE(last.selected);

    // A large folder: the count stops at the next file when asked, and the
    // engine keeps what the last report gave.
    const int kBigFiles = 800;
    // Each file holds 2 bytes, so for any number of counted files the size must be exactly twice
    // that number, which is checked at the end.
    for (int i = 0; i < kBigFiles; ++i)
        MakeFile(BigFileName(i), "12");
    RecordTree big(m_hHost);
    big.Add("Big", 2, Folder() + "\\Big");
    m_handler.SetShellTree(big.Handle());
    // With no pause between reports and 10 ms spent in each, the count is slow enough to be
    // stopped long before the 800th file.
    m_handler.m_dwReportInterval = 0;
    summary.delayMs = 10;
    summary.reports.clear();
    ASSERT_EQ(0, m_handler.StartSizeThread());
    // Waits for 20 refreshes but at most 30 seconds. The short WaitUntilReset lets the messages
    // through; without it no refresh would arrive and Count would stay the same. The unsigned
    // difference stays right when the tick counter wraps.
    for (DWORD start = ::GetTickCount(); summary.Count() < 20 && ::GetTickCount() - start < 30000;)
        m_handler.m_evSizeRunning.WaitUntilReset(10);
    DWORD stopStart = ::GetTickCount();
    m_handler.StopSizeThread();
    // The stop must take effect within 2 seconds, and once StopSizeThread returns the worker must
    // have ended. Only then are the reports read directly, without the lock.
    EXPECT_LT(::GetTickCount() - stopStart, 2000u);
    EXPECT_FALSE(m_handler.IsSizeThreadRunning());
    ASSERT_GE(summary.Count(), 20u);
    EXPECT_LT(m_handler.GetCountedFiles(), DWORD(kBigFiles));
    const CSummaryWindow::Report& stopped = summary.reports.back();
    // The last report, the handler's counters and the engine's slot must agree, so no file may be
    // counted after the final refresh.
    EXPECT_EQ(LONGLONG(m_handler.GetCountedFiles()), stopped.files);
    EXPECT_EQ(stopped.files, theBackupManager.GetItemCount(7, CString()));
    EXPECT_EQ(stopped.size, theBackupManager.GetItemSize(7, CString()));
    EXPECT_EQ(2 * ULONGLONG(stopped.files), stopped.size);

    m_handler.SetShellTree(NULL);
    theBackupManager.m_ProjectDataManager.SetSummaryWnd(NULL);
    theBackupManager.ClearItemSizes();
    summary.DestroyWindow();
    // The test folder's name comes back in later runs; a plain delete is
    // much faster than the shell's.
    for (int i = 0; i < kBigFiles; ++i)
        ::DeleteFileA(Folder() + "\\" + BigFileName(i));
    ::RemoveDirectoryA(Folder() + "\\Big");
}

namespace {

// The page's shell tree over the real file system.
class ShellTreePage
{
public:
    explicit ShellTreePage(HWND hHost)
    {
        m_tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(hHost), 5005);
        m_tree.Intilize();
        m_tree.InitializeControl();
        m_tree.RefreshShellRoot(NULL, TRUE, FALSE);
    }
    ~ShellTreePage() { m_tree.DestroyWindow(); }
    HTREEITEM Reach(const CString& path)
    {
        // A path that gives no PIDL yields NULL instead of an item. The PIDL is needed only for
        // the search and is freed here; the returned handle does not depend on it.
        LPITEMIDLIST pidl = m_tree.PathToPidl(path);
        HTREEITEM hItem = pidl == NULL ? NULL : m_tree.FindItemByPidl(pidl, TRUE, NULL);
        CPidl::Free(pidl);
        return hItem;
    }
    // What the page does on a click in the tree.
    void Click(HTREEITEM hItem)
    {
        // The order matters: the item gets its new state first, the children then take it over,
        // and the parents are worked out last from the result.
        m_tree.CheckItem(hItem, CItemsTreeWnd::CT_TOGGLE);
        m_tree.PropagateCheckToChildren(hItem);
        m_tree.UpdateParentStates(hItem);
    }
    // What the page does on a click in the file list.
    void ClickFile(HTREEITEM hItem, const CString& name)
    {
        // The item must carry a record, as the item data is used without a check. A name that is
        // not in the list changes no entry.
        CShellFolderItem* pRecord = reinterpret_cast<CShellFolderItem*>(m_tree.GetItemData(hItem));
        for (INT_PTR i = 0; i < pRecord->GetSize(); ++i) {
            CShellFileItem* pFile = pRecord->GetFile(i);
            if (pFile->m_strDisplayName == name)
                pFile->m_nCheckState = pFile->m_nCheckState == 2 ? 1 : 2;
        }
        // The folder's own state is refreshed from its entries before the parents are updated from
        // it.
        m_tree.CheckItem(hItem, CItemsTreeWnd::CT_REFRESH);
        m_tree.UpdateParentStates(hItem);
    }
    CShellTreeCtrl m_tree;
};

}  // namespace

// A folder whose file list was shown gives its ticked files, not its
// sub-folders; the ticks survive the job's selection file.
TEST_F(MyFoldersTest, ShellTreeSelection)
{
    const CString root = MakeSampleTree();
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    const CString savedName = job.m_csJobName;
    // The selection file is stored under the job's name, so the name is set before anything is
    // saved and put back at the end.
    job.m_csJobName = "Folders Job";

    ShellTreePage page(m_hHost);
    HTREEITEM hDocs = page.Reach(root + "\\Docs");
    ASSERT_TRUE(hDocs != NULL);
    HTREEITEM hSub = page.m_tree.GetChildItem(hDocs);
    ASSERT_TRUE(hSub != NULL);
    ASSERT_STREQ("Sub Folder", page.m_tree.GetItemText(hSub));
    // The first click ticks Docs with its files and Sub Folder; the second takes the tick off one
    // file again. notes.tmp stays ticked, but the rule still keeps it out of the records.
    page.Click(hDocs);
    page.ClickFile(hDocs, "Caf\xE9 \xFC.txt");
    m_handler.SetShellTree(page.m_tree.m_hWnd);

    struct Case
    {
        const char* name;
        BOOL untickSub;
        std::vector<ExpectedRecord> want;
    } kCases[] = {
        {"folder and sub-folder ticked", FALSE, {{"Docs\\a.txt", 0}, {"Docs\\Sub Folder\\deep.doc", 0}}},
        {"sub-folder unticked", TRUE, {{"Docs\\a.txt", 0}}},
    };
    // The second case goes on from the first: its click unticks Sub Folder only because it was
    // ticked until then. The state it leaves is the one saved below, so the order of the cases
    // must stay.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.untickSub)
            page.Click(hSub);
        theBackupManager.EmptySourcePaths();
        ASSERT_EQ(0, m_handler.BuildSelectedItems());
        CheckRecords(m_handler, root, c.want);
    }

    m_handler.SaveCheckState();
    EXPECT_TRUE(Exists(JobsFolder() + "\\Folders Job\\ShellV2.xsel"));
    // A second tree without ticks, so the result below can come only from the saved file.
    ShellTreePage later(m_hHost);
    m_handler.SetShellTree(later.m_tree.m_hWnd);
    // Loading reads the saved selection, and ApplySelections then puts it on the tree. Both are
    // needed before the items are built.
    ASSERT_TRUE(m_handler.LoadCheckState());
    ASSERT_TRUE(later.m_tree.ApplySelections(FALSE));
    theBackupManager.EmptySourcePaths();
    ASSERT_EQ(0, m_handler.BuildSelectedItems());
    CheckRecords(m_handler, root, kCases[1].want);

    m_handler.SetShellTree(NULL);
    // With no tree attached, loading has to report failure.
    EXPECT_FALSE(m_handler.LoadCheckState());
    job.m_csJobName = savedName;
}

// An unattended run has no page: the engine's hidden shell tree takes the
// job's saved selection, and is gone afterwards.
TEST_F(MyFoldersTest, UnattendedRunUsesTheSavedSelection)
{
    const CString root = MakeSampleTree();
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    const CString savedName = job.m_csJobName;
    job.m_csJobName = "Unattended Job";
    {
        // The block ends the page's life before the run, so the engine cannot fall back on its
        // tree.
        ShellTreePage page(m_hHost);
        HTREEITEM hDocs = page.Reach(root + "\\Docs");
        ASSERT_TRUE(hDocs != NULL);
        page.Click(hDocs);
        page.ClickFile(hDocs, "Caf\xE9 \xFC.txt");
        // Click toggles, so this takes away the tick that Sub Folder got from the click on Docs.
        // Only a.txt is left in the saved selection.
        page.Click(page.m_tree.GetChildItem(hDocs));
        m_handler.SetShellTree(page.m_tree.m_hWnd);
        m_handler.SaveCheckState();
        // The handler has to let go of the tree before the page destroys it, and without one the
        // run below must make its own.
        m_handler.SetShellTree(NULL);
    }
    theBackupManager.m_bUnattendedRun = TRUE;
    EXPECT_EQ(0, m_handler.BuildSelectedItems());
    CheckRecords(m_handler, root, {{"Docs\\a.txt", 0}});
    // The hidden tree must be detached after a successful run, and below after a failed one too.
    EXPECT_TRUE(m_handler.GetShellTree() == NULL);

    // Without a saved selection the step fails with a line in the run report.
    job.m_csJobName = "Job Without Selection";
    INT_PTR lines = theBackupManager.m_arrRunReport.GetSize();
    EXPECT_EQ(6, m_handler.BuildSelectedItems());
    EXPECT_EQ(lines + 1, theBackupManager.m_arrRunReport.GetSize());
    EXPECT_TRUE(m_handler.GetShellTree() == NULL);
    theBackupManager.m_bUnattendedRun = FALSE;
    job.m_csJobName = savedName;
}
