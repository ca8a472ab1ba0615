// The restore wizard's "My Profile" and "My Folders" pages in a page host,
// over an archive that the engine writes in the test: the tree comes from the
// archive, the ticks and the restore-to choice made on the pages drive a real
// restore, and the files come back byte for byte with their time and
// read-only/hidden bits. Boxes go through the prompt seam, outside actions and
// the quick restore through recording stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CArchiveInfoReader.h"
#include "CItemsTreeWnd.h"
#include "CKPage_DataFolderViewRes.h"
#include "CKPage_DataViewRestore.h"
#include "COutsideActions.h"
#include "CProjectData.h"
#include "CRestoreListEntry.h"
#include "CRestoreShellListCtrl.h"
#include "CRestoreShellTreeCtrl.h"
#include "CShellFileItem.h"
#include "CShellFolderItem.h"
#include "CTreeItemData.h"
#include "DataPagesFixture.h"
#include "EngineRunWindow.h"
#include "LaterDialogs.h"
#include "PreferencesProbe.h"
#include "RecordedBoxes.h"
#include "RestoreItemPages.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// 2009-02-13 23:31:30: a whole even second, as the zip time keeps it.
const time_t kFileTime = 1234567890;
// Only these two bits are compared after a restore, so others that Windows sets on a fresh file,
// such as the archive bit, cannot fail the check.
const DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
const char kPassword[] = "s3cret pass";

// One file of the source tree. The relative path uses backslashes and may hold a sub-folder;
// attributes of 0 leave the file as it was created.
struct SourceFile
{
    const char* relative;
    std::string bytes;
    DWORD attributes;
};

// The one table that both BackUpAndOpen writes from and ExpectRestored checks against, so a file
// added here is backed up and verified without further changes. It is built on the first call and
// shared by reference afterwards.
const std::vector<SourceFile>& Sources()
{
    // The rows cover a zero-length file, a hidden one, a read-only one and a sub-folder with a
    // space in its name. The last file has 70000 + 3 = 70003 bytes, more than 64 KB (65536), and
    // its different ending shows up a lost or repeated tail.
    static const std::vector<SourceFile> files = {
        {"a.txt", "alpha alpha alpha", 0},
        {"empty.dat", "", 0},
        {"hidden.txt", "not shown", FILE_ATTRIBUTE_HIDDEN},
        {"readonly.txt", "do not change", FILE_ATTRIBUTE_READONLY},
        {"Sub Dir\\b.txt", std::string(70000, 'b') + "end", 0},
    };
    return files;
}

using qxtest::FileTimeOf;
using qxtest::SetFileTimeTo;

// Keeps the closing backslash, so a file name can be appended directly: "C:\t\x.exe" gives
// "C:\t\". Without a backslash in the path, npos + 1 wraps to 0 and the result is empty.
std::string ProgramFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

using Boxes = RecordedBoxes;

// Stands in for the outside actions as long as it lives: the constructor installs it and the
// destructor puts the former object back. Such objects must therefore end in the reverse order of
// their creation, which a local in the test body gives.
class RecordedActions : public COutsideActions
{
public:
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int) override
    {
        // One string per call, "verb|file|parameters", with null pointers written as empty parts.
        // Opening a file without parameters therefore ends in a bar, as in "open|C:\x\a.txt|".
        executed.push_back(std::string(verb ? verb : "") + "|" + (file ? file : "") + "|" +
                           (parameters ? parameters : ""));
    }
    // Answers with whatever the test put into folder. An empty string plays the user who picks
    // nothing.
    CString BrowseForFolder(HWND, LPCSTR, UINT) override
    {
        ++browsed;
        return folder;
    }
    std::vector<std::string> executed;
    CString folder;
    int browsed = 0;

private:
    COutsideActions* m_pPrevious;
};

// What the page asked of the quick restore. A run "extracts" its files by
// writing their names into the target folder, unless told to fail.
struct QuickRestoreLog
{
    // The state of one Start call. The object pointers are borrowed from the page's list entries
    // and serve for comparison by identity.
    struct Run
    {
        CString folder;
        std::vector<CObjectInfo*> files;
        CWnd* pOwner = nullptr;
    };
    std::vector<Run> runs;
    bool fail = false;
    // Counts sessions created, not runs, so a test can tell whether the page reuses its session.
    int sessions = 0;
};

// Collects a request in m_run through ClearItems, SetTargetFolder and AddFile, and copies it to
// the log in Start. ClearItems replaces the whole request, the folder included, so a folder set
// before it would be lost.
class RecordingSession : public QuickRestoreSession
{
public:
    explicit RecordingSession(QuickRestoreLog& log) : m_log(log) { ++m_log.sessions; }
    void ClearItems() override { m_run = QuickRestoreLog::Run(); }
    void SetTargetFolder(const CString& folder) override { m_run.folder = folder; }
    void AddFile(CObjectInfo* pObject) override { m_run.files.push_back(pObject); }
    // Logs the request before it looks at the fail flag, so a failing run is counted too. It
    // returns TRUE even then: the failure shows only as an empty GetLastFile. Of several files
    // just the one added last is written to disk.
    BOOL Start(CWnd* pOwner) override
    {
        m_run.pOwner = pOwner;
        m_log.runs.push_back(m_run);
        // Without this a failed run would still report the file of the run before it.
        m_last.Empty();
        if (!m_log.fail && !m_run.files.empty()) {
            const CString name = m_run.files.back()->m_strSourcePath;
            // Takes the name after the last backslash: in "C:\Src\a.txt" that is at 6, so Mid(7)
            // gives "a.txt". A path without one gives -1 + 1 = 0 and is used whole.
            m_last = m_run.folder + "\\" + name.Mid(name.ReverseFind('\\') + 1);
            ::CreateDirectoryA(m_run.folder, NULL);
            // The content is a marker, not the archived bytes; tests with this session can check
            // names and folders but not data.
            qxtest::WriteFileBytes(m_last.GetString(), "extracted");
        }
        return TRUE;
    }
    // Nothing to wait for, since Start has done its work before it returns.
    void WaitUntilDone() override {}
    CString GetLastFile() override { return m_last; }

private:
    // Held by reference: the log must outlive the session. Here it is a member of the fixture,
    // whose TearDown destroys the window before the members go.
    QuickRestoreLog& m_log;
    QuickRestoreLog::Run m_run;
    CString m_last;
};

// An item restore page that answers the selection check as told and records
// the commands it gets.
class CheckedItemPage : public FrameSubPage
{
public:
    CheckedItemPage() : FrameSubPage(IDD_FRAME_SUB_A) {}
    // Notes the template id of the page that is being headed for, then gives the fixed answer;
    // FALSE refuses the change.
    BOOL OnKillActive(int, UINT nNewTemplateID) override
    {
        asked.push_back(nNewTemplateID);
        return answer;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word of wParam is the command id. The command still goes on to the base class,
        // so recording it does not change how the page behaves.
        commands.push_back(LOWORD(wParam));
        return FrameSubPage::OnCommand(wParam, lParam);
    }
    BOOL answer = TRUE;
    std::vector<UINT> asked;
    std::vector<UINT> commands;
};

}  // namespace

// Fixture for both pages. SetUp saves and replaces the global settings, the pages module and the
// quick restore factory; TearDown undoes this and empties the engine, which is shared by all
// tests. A test with real data calls BackUpAndOpen before it shows a page, because the pages fill
// from the open archive.
class RestorePages : public DataPages
{
protected:
    void SetUp() override
    {
        DataPages::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        // The order of this list and of the string list below is a contract with TearDown, which
        // reads them back by index. A new setting has to be added at the same position in both
        // places.
        m_savedSettings = {settings.EnableCataloging, settings.Cata_Index, settings.AutoExclude, settings.R_Attrib,
                           settings.RestoreType, settings.TempType};
        m_savedStrings = {settings.RestoreLocation, settings.TempUserPath};
        m_savedPagesModule = theGlobals.m_strPagesModule;
        theGlobals.m_strPagesModule = (ProgramFolder() + "QXRPages.dll").c_str();
        settings.EnableCataloging = 1;
        settings.Cata_Index = 1;
        settings.AutoExclude = 0;
        settings.R_Attrib = 1;
        settings.TempType = 1;
        settings.TempUserPath = Folder() + "\\Temp";
        ::CreateDirectoryA(settings.TempUserPath, NULL);
        m_src = Folder() + "\\Src";
        // Sessions that the page asks for write to m_quick. The factory that was in place is kept,
        // for TearDown and for the test that runs the engine's own quick restore.
        m_previousFactory = SetQuickRestoreFactory(
            [this] { return std::unique_ptr<QuickRestoreSession>(new RecordingSession(m_quick)); });
    }

    void TearDown() override
    {
        // The window goes first, while the engine and the settings that its pages use are still in
        // place. A test may have closed it already, hence the check.
        if (::IsWindow(m_wnd.m_hWnd))
            m_wnd.DestroyWindow();
        CBackupManager& engine = theBackupManager;
        // A run may still be ending when a test fails halfway. The archive and the lists are taken
        // down after this wait, which is bounded so that a hung run cannot block the suite for
        // good.
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        engine.Zip_CloseZipFile();
        engine.R_ResetRestore();
        engine.R_DeleteRestoreUnits();
        // From here on the engine drops what belonged to the test: the tree link, the job hook
        // and, further down, the window and data view pointers, whose windows are gone by now.
        engine.m_DataShellFolders.SetShellTree(NULL);
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = nullptr;
        engine.EmptySourcePaths();
        engine.m_DBManager.RemoveAll();
        engine.m_DBManager.Reset();
        engine.m_Notifier.m_pWnd = NULL;
        engine.m_Notifier.m_evStop.Reset();
        engine.m_pDataView = NULL;
        engine.m_HtmlReport.Empty();
        engine.m_HtmlReport.SetInsertTag("");
        engine.m_arrRunReport.RemoveAll();
        engine.m_csWrittenArchivePath.Empty();
        engine.m_ProjectDataManager.SetPassword("");
        SetQuickRestoreFactory(m_previousFactory);
        CMRegistryData& settings = theGlobals.m_Registry;
        // The indexes follow the order in which SetUp filled the two lists.
        settings.EnableCataloging = m_savedSettings[0];
        settings.Cata_Index = m_savedSettings[1];
        settings.AutoExclude = m_savedSettings[2];
        settings.R_Attrib = m_savedSettings[3];
        settings.RestoreType = m_savedSettings[4];
        settings.TempType = m_savedSettings[5];
        settings.RestoreLocation = m_savedStrings[0];
        settings.TempUserPath = m_savedStrings[1];
        theGlobals.m_strPagesModule = m_savedPagesModule;
        // The base class comes last, the reverse of SetUp, where it came first.
        DataPages::TearDown();
    }

    CString Folder() const { return m_folder.c_str(); }
    CProjectDataManager& Job() { return theBackupManager.m_ProjectDataManager; }

    // Backs the source tree up with a ZIP 2.0 password, as the backup wizard
    // does, and opens the archive for restore as the choose-backup page does.
    void BackUpAndOpen()
    {
        // The source tree is written anew from the table, so the backup starts from known bytes,
        // times and attributes.
        for (const SourceFile& f : Sources()) {
            const CString path = m_src + "\\" + f.relative;
            // Creates missing parent folders as well, so "Sub Dir\b.txt" needs no step of its own.
            // The call does no harm when the folder is there already.
            SHCreateDirectoryExA(NULL, path.Left(path.ReverseFind('\\')), NULL);
            qxtest::WriteFileBytes(path.GetString(), f.bytes);
            // Bytes and time are set before the attributes, because Windows refuses to open a
            // read-only file for writing.
            SetFileTimeTo(path, kFileTime);
            if (f.attributes != 0)
                SetFileAttributesA(path, f.attributes);
        }
        CBackupManager& engine = theBackupManager;
        // Clears what an earlier test or selection left in the shared engine before the new job is
        // described.
        engine.ClearAll();
        CProjectDataManager& job = Job();
        job.CreateNewProject();
        job.m_csJobName = "Restore Pages";
        job.m_tJobTime = CTime(2004, 3, 5, 14, 7, 9);
        job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
        job.m_csLocalLanPath = Folder() + "\\Out";
        ::CreateDirectoryA(job.m_csLocalLanPath, NULL);
        job.SetJobFileName("pages.qxr");
        job.m_bTimeStamp = FALSE;
        job.m_nCompressionType = 1;
        job.m_nCompressionLevel = 6;
        job.m_nSecurity = 1;
        // The same password is set again after the archive has been opened, since the restore has
        // to read what is encrypted here.
        job.SetPassword(kPassword);
        job.m_nBackupType = 0;
        job.m_bNewArchiveEachRun = FALSE;
        job.m_ullSplitSize = 2000000000ULL;
        job.m_bDesktopShortcut = FALSE;
        job.m_csJobOutputFilePath.Empty();

        // Fixes the answer to TRUE for this job. The hook stays in the engine until TearDown
        // clears it.
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(m_src, TRUE);
        // FillDataView needs a real tree control, so a hidden child of the test window serves as
        // one for the length of the backup.
        CItemsTreeWnd categories;
        ASSERT_TRUE(categories.Create(WS_CHILD, CRect(0, 0, 200, 200), &m_wnd, 5100));
        categories.Intilize();
        engine.FillDataView(categories.m_hWnd);
        engine.m_bRunFailed = FALSE;
        // The engine's calls report success as 0; anything else ends the helper here, before a run
        // is started on a bad selection.
        ASSERT_EQ(0, engine.BuildSelectedItems());
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
        engine.CheckDestinationSpace(0);
        EngineRunWindow window;
        // StartBackup returns before the run is over. The end is awaited in two steps: the message
        // with code 6, then the running event, so that the archive is not read while the run is
        // still finishing. The value that came with code 6 is the result, 0 for success.
        ASSERT_EQ(0, engine.StartBackup(window.Handle()));
        ASSERT_TRUE(window.WaitFor({6}));
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        ASSERT_EQ(0, window.Value(6));
        // Cleared before the local tree is destroyed, so that the engine cannot hold a pointer to
        // a control that no longer exists.
        engine.m_pDataView = NULL;
        categories.DestroyWindow();
        m_archive = engine.m_csWrittenArchivePath;

        // The backup's selection is removed, so what the restore pages show has to come from the
        // archive and not from leftovers of the source selection.
        engine.m_DataShellFolders.ClearAll();
        engine.EmptySourcePaths();
        engine.R_InitializeRestore();
        // The archive is opened with an empty password and the right one is set only afterwards.
        // The open itself therefore has to work without it.
        job.SetPassword("");
        ASSERT_EQ(0, engine.R_OpenFile(m_archive));
        job.SetPassword(kPassword);
        // The choose-backup page reads which job made the archive.
        CArchiveInfoReader info;
        ASSERT_TRUE(info.ReadArchiveInfo());
    }

    // The two pages in the host; not created.
    void AddRestorePages()
    {
        // The order of insertion fixes the indexes that the tests pass to SetPage: 0 is "My
        // Profile", 1 is "My Folders". The pointers are kept so that tests can reach the pages'
        // controls directly.
        m_wnd.host.InsertPage(CKPage_DataViewRestore::kPageId, m_pView = new CKPage_DataViewRestore, KPAGE_SHOWBAR,
                              FALSE);
        m_wnd.host.InsertPage(CKPage_DataFolderViewRes::kPageId, m_pFolders = new CKPage_DataFolderViewRes,
                              KPAGE_SHOWBAR, FALSE);
    }

    // The restore run the start page would start; the result of code 17.
    int RunRestore()
    {
        CBackupManager& engine = theBackupManager;
        // Three kinds of result share one number: 1000 plus the code when the start is refused, so
        // 26 becomes 1026; -1 when code 17 does not arrive in time; otherwise the value sent with
        // code 17, where 0 is success.
        EngineRunWindow window;
        engine.R_PreStartRestore();
        const int code = engine.R_StartRestore(window.Handle());
        if (code != 0)
            return 1000 + code;
        if (!window.WaitFor({17}))
            return -1;
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        return static_cast<int>(window.Value(17));
    }

    // Compares each file of the table below root. It uses EXPECT checks, so one bad file does not
    // hide the others, and the trace names the file concerned.
    void ExpectRestored(const CString& root)
    {
        for (const SourceFile& f : Sources()) {
            SCOPED_TRACE(f.relative);
            const CString path = root + "\\" + f.relative;
            const std::string bytes = qxtest::ReadFileBytes(path.GetString());
            // Compared as a bool on purpose: EXPECT_EQ would print both contents on a mismatch, up
            // to 70003 characters each. The two sizes say enough.
            EXPECT_TRUE(bytes == f.bytes) << bytes.size() << " bytes, not " << f.bytes.size();
            EXPECT_EQ(kFileTime, FileTimeOf(path));
            // A missing file fails here too: INVALID_FILE_ATTRIBUTES has all bits set, so the mask
            // leaves 3, while the table holds only 0, 1 and 2.
            EXPECT_EQ(f.attributes, GetFileAttributesA(path) & kKeptAttributes);
        }
    }

    // Walks the tree from its root with GetNextItemEx and returns the first item of the type, or
    // NULL. Items without data are passed over, since the item data is a CTreeItemData pointer
    // that may be null.
    HTREEITEM FindByType(CItemsTreeWnd& tree, int type)
    {
        for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
            const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
            if (pData != NULL && static_cast<int>(pData->type) == type)
                return h;
        }
        return NULL;
    }

    // The folder item of a source-relative folder in the restore tree.
    HTREEITEM FolderItem(const CString& relative)
    {
        // A folder is recognised by the entries in its record, not by its label: the parent part
        // of an entry's path must equal the wanted folder. "Sub Dir" is found through "...\Src\Sub
        // Dir\b.txt", and an empty argument means the source folder itself. A folder whose record
        // holds no entries cannot be found this way.
        CRestoreShellTreeCtrl* pTree = m_pFolders->GetTree();
        const CString wanted = relative.IsEmpty() ? m_src : m_src + "\\" + relative;
        for (HTREEITEM h = pTree->GetRootItem(); h != NULL; h = pTree->GetNextItemEx(h)) {
            CShellFolderItem* pRecord = pTree->GetFolderRecord(h);
            for (INT_PTR i = 0; pRecord != NULL && i < pRecord->GetSize(); ++i) {
                const CString path = pRecord->GetFile(i)->m_strPath;
                // Windows paths do not differ by case, so neither does this comparison.
                if (path.Left(path.ReverseFind('\\')).CompareNoCase(wanted) == 0)
                    return h;
            }
        }
        return NULL;
    }

    // Looks a row up by the exact text of its first column and gives -1 when there is none. Tests
    // use it instead of fixed row numbers, so they do not depend on how the list is sorted.
    int ListRow(const char* name)
    {
        CRestoreShellListCtrl* pList = m_pFolders->GetList();
        for (int i = 0; i < pList->GetItemCount(); ++i) {
            if (pList->GetItemText(i, 0) == name)
                return i;
        }
        return -1;
    }

    // Opens the folders page on the source folder, the list showing it.
    void OpenSourceFolderInList()
    {
        // Needs BackUpAndOpen first: without an open archive the tree has no source folder to
        // select. It also adds the pages itself, so a test must not call AddRestorePages as well.
        AddRestorePages();
        ASSERT_TRUE(m_wnd.host.SetPage(1));
        HTREEITEM hSource = FolderItem("");
        ASSERT_TRUE(hSource != NULL);
        m_pFolders->GetTree()->SelectItem(hSource);
        // Selecting the tree item has to fill the list; a row for "a.txt" proves that it did
        // before a test relies on other rows.
        ASSERT_GE(ListRow("a.txt"), 0);
    }

    CString m_src;
    CString m_archive;
    CKPage_DataViewRestore* m_pView = nullptr;
    CKPage_DataFolderViewRes* m_pFolders = nullptr;
    QuickRestoreLog m_quick;
    QuickRestoreFactory m_previousFactory;  // the engine's own

private:
    // Values only, without names: the position is what ties each one to its setting.
    std::vector<int> m_savedSettings;
    std::vector<CString> m_savedStrings;
    CString m_savedPagesModule;
};

// The full path through both pages: the tree is filled from the archive, the button leads on, a
// tick spreads to the sub-folder, the alternate folder is stored in the settings and the engine's
// restore then works from these.
TEST_F(RestorePages, TheArchiveComesBackWholeBelowANewAlternateFolder)
{
    Boxes boxes;
    BackUpAndOpen();
    AddRestorePages();
    ASSERT_TRUE(m_wnd.host.SetPage(0));
    qxtest::PumpMessages();
    // Besides showing itself, the page tells the host where Next and Back lead: 2069 forwards and
    // 2054 backwards.
    EXPECT_EQ(2058u, m_wnd.host.GetCurrentPageDlg());
    EXPECT_EQ(2069u, m_wnd.host.GetNextOverride());
    EXPECT_EQ(2054u, m_wnd.host.GetPreviousOverride());
    CItemsTreeWnd& tree = m_pView->GetTree();
    HTREEITEM hRoot = tree.GetRootItem();
    ASSERT_TRUE(hRoot != NULL);
    EXPECT_STREQ("Restore Pages", tree.GetItemText(hRoot));
    EXPECT_TRUE(FindByType(tree, CKPage_DataViewRestore::kTypeMyFolders) != NULL);
    // The engine works on the page's own tree, so ticks made in the control are what it sees.
    EXPECT_EQ(&tree, theBackupManager.m_pDataView);
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "restore_data_view_page");

    // The My Folders button leads to the files-and-folders page.
    m_pView->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DATA_MY_FOLDERS, BN_CLICKED), 0);
    qxtest::PumpMessages();
    ASSERT_EQ(2056u, m_wnd.host.GetCurrentPageDlg());
    // One entry per page shown, in the order of the visits.
    const std::vector<std::pair<int, UINT>> sideBar = {{2, 2058}, {2, 2056}};
    EXPECT_EQ(sideBar, m_wnd.sideBar);
    CRestoreShellTreeCtrl* pTree = m_pFolders->GetTree();
    ASSERT_NE(nullptr, pTree);
    HTREEITEM hJob = pTree->GetRootItem();
    ASSERT_TRUE(hJob != NULL);
    EXPECT_STREQ("Restore Pages", pTree->GetItemText(hJob));
    EXPECT_TRUE(pTree->GetItemState(hJob, TVIS_EXPANDED) & TVIS_EXPANDED);

    // The job's item is fixed; its first folder ticked with the space key
    // ticks everything below it.
    HTREEITEM hTop = pTree->GetChildItem(hJob);
    ASSERT_TRUE(hTop != NULL);
    pTree->SelectItem(hTop);
    // The key is sent to the tree itself and acts on the selected item, which is why the item is
    // selected first.
    pTree->SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    HTREEITEM hSub = FolderItem("Sub Dir");
    ASSERT_TRUE(hSub != NULL);
    EXPECT_TRUE(pTree->IsItemChecked(hSub));

    // "Alternate" with a folder that does not exist yet.
    CComboBox* pCombo = static_cast<CComboBox*>(m_pFolders->GetDlgItem(IDC_RESF_RESTORE_TO));
    pCombo->SetCurSel(CKPage_DataFolderViewRes::kAlternate);
    // SetCurSel does not send CBN_SELCHANGE; Windows does so only for the user's own choice. The
    // test sends it, since the page shows the folder field in answer to it.
    m_pFolders->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RESF_RESTORE_TO, CBN_SELCHANGE), (LPARAM)pCombo->m_hWnd);
    EXPECT_TRUE(m_pFolders->GetDlgItem(IDC_RESF_ALTERNATE)->IsWindowVisible());
    const CString target = Folder() + "\\Restored Here\\New";
    m_pFolders->SetDlgItemText(IDC_RESF_ALTERNATE, target);
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "restore_folders_page");
    // Called directly, as the host would on the way to the page 2069: the page accepts the folder
    // and writes choice and location to the settings without being left.
    EXPECT_TRUE(m_pFolders->OnKillActive(-1, 2069));
    EXPECT_EQ(CKPage_DataFolderViewRes::kAlternate, theGlobals.m_Registry.RestoreType);
    EXPECT_STREQ(target, theGlobals.m_Registry.RestoreLocation);

    ASSERT_EQ(0, RunRestore());
    // Below the target the restore rebuilds the source path without its drive: Mid(3) cuts "C:\",
    // so "C:\T\Src" is expected as target plus "\T\Src".
    ExpectRestored(target + "\\" + m_src.Mid(3));
    // The streamed text is evaluated only if the check fails, and then the list has at least one
    // entry.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
}

// Both pages are shown and nothing is ticked. The page lets the user go on; it is the start of the
// restore that refuses.
TEST_F(RestorePages, NothingTickedRestoresNothing)
{
    Boxes boxes;
    BackUpAndOpen();
    AddRestorePages();
    ASSERT_TRUE(m_wnd.host.SetPage(0));
    ASSERT_TRUE(m_wnd.host.SetPage(1));
    theGlobals.m_Registry.RestoreType = CKPage_DataFolderViewRes::kSingleFolder;
    theGlobals.m_Registry.RestoreLocation = Folder() + "\\Nothing";
    // Leaving the page succeeds, because an empty selection is not what this page checks on the
    // way out.
    EXPECT_TRUE(m_pFolders->OnKillActive(-1, 2069));
    // The start page answers this code with its "nothing selected" box.
    EXPECT_EQ(1026, RunRestore());
    // A refused start must not leave even an empty target folder behind.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(Folder() + "\\Nothing"));
}

// With no archive open the "My Profile" page has no tree to read. It has to say so in one box,
// still appear, and not repeat the box when the user comes back to it.
TEST_F(RestorePages, AnArchiveWithoutItsTreeIsReportedOnce)
{
    Boxes boxes;
    AddRestorePages();
    theBackupManager.Zip_CloseZipFile();
    ASSERT_TRUE(m_wnd.host.SetPage(0));
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(std::string(qxtest::ResourceText(539 + 36)), boxes.texts[0]);
    // The failed fill does not stop the page from becoming the current one.
    EXPECT_EQ(2058u, m_wnd.host.GetCurrentPageDlg());
    // A later visit does not fill again.
    ASSERT_TRUE(m_wnd.host.SetPage(1));
    ASSERT_TRUE(m_wnd.host.SetPage(0));
    EXPECT_EQ(1u, boxes.texts.size());
}

// Accepted are a drive letter with colon and slash, of either kind, and a UNC path with both
// server and share. Refused are paths that depend on a current folder or drive, such as
// "C:Restore" and "\Restore", and UNC paths with a part left empty. No window or engine is needed,
// so this is a plain TEST.
TEST(RestoreFoldersPath, FullPathsOnly)
{
    struct Case
    {
        const char* path;
        BOOL full;
    };
    const Case kCases[] = {
        {"C:\\Restore", TRUE},      {"c:/x", TRUE},          {"D:\\", TRUE},
        {"\\\\server\\share", TRUE}, {"\\\\server\\share\\a", TRUE},
        {"", FALSE},                {"Restore", FALSE},      {"C:", FALSE},
        {"C:Restore", FALSE},       {"\\Restore", FALSE},    {"\\\\server", FALSE},
        {"\\\\server\\", FALSE},    {"\\\\\\share", FALSE},  {"..\\up", FALSE},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.full, CKPage_DataFolderViewRes::IsFullPath(c.path)) << c.path;
}

// The folder is checked only on the way to 2069, and only when the choice uses one. A refusal
// shows one box, moves the focus to the folder field and leaves the stored settings as they were.
TEST_F(RestorePages, AnAlternateFolderThatIsNoFullPathKeepsThePageTowardsTheStartPage)
{
    Boxes boxes;
    AddRestorePages();
    theBackupManager.Zip_CloseZipFile();
    ASSERT_TRUE(m_wnd.host.SetPage(1));
    theGlobals.m_Registry.RestoreType = 0;
    theGlobals.m_Registry.RestoreLocation = "C:\\kept";
    struct Case
    {
        int choice;
        const char* folder;
        UINT target;
        BOOL leaves;
    };
    // The first three rows stop at the check. The fourth has an equally bad folder but heads for
    // 2058, so it passes and "relative" is stored as typed. The fifth needs no folder, and the
    // last is a share that need not exist.
    const Case kCases[] = {
        {CKPage_DataFolderViewRes::kAlternate, "", 2069, FALSE},
        {CKPage_DataFolderViewRes::kSingleFolder, "relative\\folder", 2069, FALSE},
        {CKPage_DataFolderViewRes::kAlternate, "C:folder", 2069, FALSE},
        // Back to the other pages the choice is only kept.
        {CKPage_DataFolderViewRes::kAlternate, "relative", 2058, TRUE},
        {CKPage_DataFolderViewRes::kOriginal, "", 2069, TRUE},
        {CKPage_DataFolderViewRes::kSingleFolder, "\\\\server\\share\\new", 2069, TRUE},
    };
    CComboBox* pCombo = static_cast<CComboBox*>(m_pFolders->GetDlgItem(IDC_RESF_RESTORE_TO));
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.choice) + " " + c.folder + " -> " + std::to_string(c.target));
        boxes.texts.clear();
        // Both settings are reset for each case; otherwise a value stored by one case could pass
        // for a value kept by the next.
        theGlobals.m_Registry.RestoreType = 0;
        theGlobals.m_Registry.RestoreLocation = "C:\\kept";
        pCombo->SetCurSel(c.choice);
        m_pFolders->SetDlgItemText(IDC_RESF_ALTERNATE, c.folder);
        // The focus is parked on the combo box, so finding it on the folder field later shows that
        // the refusal moved it there.
        m_pFolders->GetDlgItem(IDC_RESF_RESTORE_TO)->SetFocus();
        EXPECT_EQ(c.leaves, m_pFolders->OnKillActive(-1, c.target));
        if (c.leaves) {
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_EQ(c.choice, theGlobals.m_Registry.RestoreType);
            // Choice 0 does not use the folder field, so the stored location survives; the other
            // choices replace it with the field's text.
            EXPECT_STREQ(c.choice == 0 ? "C:\\kept" : c.folder, theGlobals.m_Registry.RestoreLocation);
        } else {
            ASSERT_EQ(1u, boxes.texts.size());
            EXPECT_EQ(std::string(qxtest::ResourceText(IDS_INVALID_PATH)), boxes.texts[0]);
            EXPECT_EQ(m_pFolders->GetDlgItem(IDC_RESF_ALTERNATE)->m_hWnd, ::GetFocus());
            EXPECT_EQ(0, theGlobals.m_Registry.RestoreType);
            EXPECT_STREQ("C:\\kept", theGlobals.m_Registry.RestoreLocation);
            // The refusal must not take away the way forward: after correcting the folder, the
            // user still gets to 2069.
            EXPECT_EQ(2069u, m_wnd.host.GetNextOverride());
        }
    }
}

// The page reads type and location anew whenever it is shown. A type outside 0 to 2 counts as 0,
// and a location that is empty or no longer exists is replaced in the field by the default restore
// folder.
TEST_F(RestorePages, TheRestoreToChoiceComesFromTheSettingsOnEveryVisit)
{
    Boxes boxes;
    AddRestorePages();
    theBackupManager.Zip_CloseZipFile();
    const CString existing = Folder() + "\\Existing";
    ::CreateDirectoryA(existing, NULL);
    struct Case
    {
        int stored;
        CString location;
        int shown;
        CString folder;
    };
    // Columns: stored type, stored location, choice shown, folder shown. With choice 0 the folder
    // field is filled as well, although it is hidden.
    const Case kCases[] = {
        {1, existing, 1, existing},
        {2, existing, 2, existing},
        {0, existing, 0, existing},
        {3, existing, 0, existing},   // outside the choices
        {-1, existing, 0, existing},
        {1, Folder() + "\\Gone", 1, GetDefaultRestoreFolder()},
        {2, "", 2, GetDefaultRestoreFolder()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + std::string(c.location));
        // Set before the page is shown, since that is when it reads them.
        theGlobals.m_Registry.RestoreType = c.stored;
        theGlobals.m_Registry.RestoreLocation = c.location;
        ASSERT_TRUE(m_wnd.host.SetPage(1));
        CComboBox* pCombo = static_cast<CComboBox*>(m_pFolders->GetDlgItem(IDC_RESF_RESTORE_TO));
        EXPECT_EQ(c.shown, pCombo->GetCurSel());
        CString folder;
        m_pFolders->GetDlgItemText(IDC_RESF_ALTERNATE, folder);
        EXPECT_STREQ(c.folder, folder);
        // Label, field and browse button come and go together, for the choices that need a folder.
        for (UINT nID : {IDC_RESF_ALTERNATE_LABEL, IDC_RESF_ALTERNATE, IDC_RESF_BROWSE})
            EXPECT_EQ(c.shown != 0, m_pFolders->GetDlgItem(nID)->IsWindowVisible() != FALSE) << nID;
        // Going back to the other page makes the next SetPage(1) a new visit. What leaving writes
        // to the settings does not matter, as the next case sets both again.
        ASSERT_TRUE(m_wnd.host.SetPage(0));
    }
    // Only the closed archive's report of the "My Profile" page.
    EXPECT_EQ(1u, boxes.texts.size());
}

// Covers the two buttons beside the choice: a cancelled browse leaves the field alone, a picked
// folder is taken over, and the options button asks for the preferences.
TEST_F(RestorePages, BrowseAndOptionsButtons)
{
    Boxes boxes;
    RecordedActions actions;
    AddRestorePages();
    theBackupManager.Zip_CloseZipFile();
    // A choice that uses a folder, so that the field and the browse button are in play.
    theGlobals.m_Registry.RestoreType = 1;
    ASSERT_TRUE(m_wnd.host.SetPage(1));
    actions.folder = "";
    CString before;
    m_pFolders->GetDlgItemText(IDC_RESF_ALTERNATE, before);
    m_pFolders->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RESF_BROWSE, BN_CLICKED), 0);
    CString after;
    m_pFolders->GetDlgItemText(IDC_RESF_ALTERNATE, after);
    EXPECT_STREQ(before, after);
    actions.folder = "E:\\Picked";
    m_pFolders->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RESF_BROWSE, BN_CLICKED), 0);
    m_pFolders->GetDlgItemText(IDC_RESF_ALTERNATE, after);
    EXPECT_STREQ("E:\\Picked", after);
    EXPECT_EQ(2, actions.browsed);

    std::vector<std::string> preferences;
    // Replaces the preferences dialog by a recorder of its argument. The former runner is put back
    // right after the click, because the second half of the test needs the program's own.
    LaterDialogRunner previous = SetLaterDialogRunner(LaterDialog::Preferences, [&](const CString& argument) {
        preferences.push_back(argument.GetString());
        return IDOK;
    });
    m_pFolders->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RESF_OPTIONS, BN_CLICKED), 0);
    SetLaterDialogRunner(LaterDialog::Preferences, previous);
    EXPECT_EQ(std::vector<std::string>{"4"}, preferences);
    // Through the program's own hook the real dialog opens there (shown,
    // not answered by the box recorder).
    qxtest::ScriptedPrompts shown;
    shown.Answer(AFX_PROMPT_SHOW);
    // The same click as before, now through the program's own runner: the argument recorded above
    // has to lead to the restore page of the preferences.
    EXPECT_EQ(static_cast<UINT>(IDD_PREF_RESTORE), preferences_probe::PageShownBy([&] {
                  m_pFolders->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RESF_OPTIONS, BN_CLICKED), 0);
              }));
}

// Restores from the list's menu with a recording session: which commands are greyed, which files
// each one hands over, to which folder, and that check all and clear all reach every row.
TEST_F(RestorePages, TheListMenuRestoresSelectedAndCheckedFilesIntoTheChosenFolder)
{
    Boxes boxes;
    RecordedActions actions;
    BackUpAndOpen();
    OpenSourceFolderInList();
    CRestoreShellListCtrl* pList = m_pFolders->GetList();
    const int rowA = ListRow("a.txt");
    const int rowHidden = ListRow("hidden.txt");
    const int rowReadOnly = ListRow("readonly.txt");
    const int rowSub = ListRow("Sub Dir");
    ASSERT_GE(rowSub, 0);
    // Turns a row into the object pointer that the session should have received. It is for file
    // rows only.
    auto fileOf = [&](int row) { return pList->GetEntry(row)->GetFile()->m_pObjectInfo; };

    // Nothing ticked: "Restore checked files..." is greyed.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_RESTORE_FOLDERS_MENU));
    m_pFolders->PrepareListMenu(*menu.GetSubMenu(0));
    // GetMenuState returns a set of flags, so the grey bit is tested by itself.
    EXPECT_TRUE(::GetMenuState(menu.GetSubMenu(0)->m_hMenu, ID_RESF_RESTORE_CHECKED, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(::GetMenuState(menu.GetSubMenu(0)->m_hMenu, ID_RESF_RESTORE_SELECTED, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(::GetMenuState(menu.GetSubMenu(0)->m_hMenu, ID_RESF_PROPERTIES, MF_BYCOMMAND) & MF_GRAYED);

    // No folder picked: nothing happens.
    pList->SelectItem(rowA);
    actions.folder = "";
    m_pFolders->RunListCommand(ID_RESF_RESTORE_SELECTED);
    EXPECT_TRUE(m_quick.runs.empty());

    actions.folder = Folder() + "\\Quick";
    m_pFolders->RunListCommand(ID_RESF_RESTORE_SELECTED);
    ASSERT_EQ(1u, m_quick.runs.size());
    EXPECT_STREQ(actions.folder, m_quick.runs[0].folder);
    EXPECT_EQ(std::vector<CObjectInfo*>{fileOf(rowA)}, m_quick.runs[0].files);
    // The page passes itself as the owner of the run.
    EXPECT_EQ(m_pFolders, m_quick.runs[0].pOwner);

    // A selected folder row has no file to restore.
    pList->SelectItem(rowSub);
    // The folder picked above is still set, so a missing run can only be due to the row.
    m_pFolders->RunListCommand(ID_RESF_RESTORE_SELECTED);
    EXPECT_EQ(1u, m_quick.runs.size());

    // The ticked rows, in row order; the sub-folder's tick brings no file.
    for (int row : {rowReadOnly, rowHidden, rowSub}) {
        pList->SelectItem(row);
        pList->SetCheck(row, CCheckListCtrl::CHECK_OP_CHECK);
        // SetCheck alone is not enough here: the page learns of a tick through this notification
        // and passes it on to the tree, as the check on "Sub Dir" below shows.
        NMHDR nm = {pList->m_hWnd, IDC_FOLDERS_LIST, CLN_CHECKCHANGED};
        m_pFolders->SendMessage(WM_NOTIFY, IDC_FOLDERS_LIST, (LPARAM)&nm);
    }
    EXPECT_TRUE(m_pFolders->GetTree()->IsItemChecked(FolderItem("Sub Dir")));
    // Loaded again, so that greying from the first PrepareListMenu call cannot carry over into
    // this check.
    CMenu fresh;
    ASSERT_TRUE(fresh.LoadMenu(IDR_RESTORE_FOLDERS_MENU));
    m_pFolders->PrepareListMenu(*fresh.GetSubMenu(0));
    EXPECT_FALSE(::GetMenuState(fresh.GetSubMenu(0)->m_hMenu, ID_RESF_RESTORE_CHECKED, MF_BYCOMMAND) & MF_GRAYED);
    m_pFolders->RunListCommand(ID_RESF_RESTORE_CHECKED);
    ASSERT_EQ(2u, m_quick.runs.size());
    std::vector<CObjectInfo*> expected;
    // Built by walking the rows upwards, while the ticks above were set in a different sequence:
    // the files must follow the rows, not the order of ticking.
    for (int row = 0; row < pList->GetItemCount(); ++row) {
        if (row == rowHidden || row == rowReadOnly)
            expected.push_back(fileOf(row));
    }
    EXPECT_EQ(expected, m_quick.runs[1].files);
    // Two runs but one session: the page obtains it once and clears it for each request.
    EXPECT_EQ(1, m_quick.sessions);

    // Check all and clear all; the quick restores left the ticks alone.
    m_pFolders->RunListCommand(ID_RESF_CHECK_ALL);
    for (int row = 0; row < pList->GetItemCount(); ++row)
        EXPECT_EQ(2, pList->GetCheck(row)) << row;
    m_pFolders->RunListCommand(ID_RESF_CLEAR_ALL);
    for (int row = 0; row < pList->GetItemCount(); ++row)
        EXPECT_EQ(1, pList->GetCheck(row)) << row << " " << pList->GetItemText(row, 0).GetString();
    EXPECT_TRUE(actions.executed.empty());
}

// Both commands extract the selected file first and then open that copy. The number of runs and
// the number of opened files are followed separately, since a run may fail and then nothing may be
// opened.
TEST_F(RestorePages, RunAndViewOpenOnlyTheFileJustExtracted)
{
    Boxes boxes;
    RecordedActions actions;
    BackUpAndOpen();
    OpenSourceFolderInList();
    CRestoreShellListCtrl* pList = m_pFolders->GetList();
    pList->SelectItem(ListRow("a.txt"));

    m_pFolders->RunListCommand(ID_RESF_RUN);
    ASSERT_EQ(1u, m_quick.runs.size());
    const CString temp = m_quick.runs[0].folder;
    const CString work = Job().GetWorkFolder();
    // The extraction folder has to lie below the job's work folder, which a comparison of the
    // leading characters shows.
    EXPECT_STREQ(work, temp.Left(work.GetLength()));
    ASSERT_EQ(1u, actions.executed.size());
    EXPECT_EQ("open|" + std::string(temp) + "\\a.txt|", actions.executed[0]);

    m_pFolders->RunListCommand(ID_RESF_VIEW_NOTEPAD);
    ASSERT_EQ(2u, m_quick.runs.size());
    EXPECT_STRNE(temp, m_quick.runs[1].folder);  // a new folder each time
    char windows[MAX_PATH] = "";
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    ASSERT_EQ(2u, actions.executed.size());
    // Notepad gets the file as a parameter, in quotes so that a path with spaces stays one
    // argument.
    EXPECT_EQ("open|" + std::string(windows) + "\\notepad.exe|\"" + std::string(m_quick.runs[1].folder) +
                  "\\a.txt\"",
              actions.executed[1]);

    // A failed extraction opens nothing; a folder row extracts nothing.
    m_quick.fail = true;
    m_pFolders->RunListCommand(ID_RESF_RUN);
    m_pFolders->RunListCommand(ID_RESF_VIEW_NOTEPAD);
    // Both failing commands did start a run, 2 + 2 = 4, while the opened files stay at two, as the
    // last check of this test shows.
    EXPECT_EQ(4u, m_quick.runs.size());
    pList->SelectItem(ListRow("Sub Dir"));
    // Switched off again, so the missing fifth run is due to the folder row and not to the failure
    // flag.
    m_quick.fail = false;
    m_pFolders->RunListCommand(ID_RESF_RUN);
    EXPECT_EQ(4u, m_quick.runs.size());
    EXPECT_EQ(2u, actions.executed.size());
}

// With no factory there is no session to work with; the commands must then end quietly, without a
// box and without opening anything.
TEST_F(RestorePages, WithoutAQuickRestoreTheMenuStartsNothing)
{
    Boxes boxes;
    RecordedActions actions;
    BackUpAndOpen();
    // Set before the page is shown, so the page cannot have obtained a session. TearDown puts the
    // former factory back.
    SetQuickRestoreFactory(nullptr);
    OpenSourceFolderInList();
    m_pFolders->GetList()->SelectItem(ListRow("a.txt"));
    actions.folder = Folder() + "\\Quick";
    m_pFolders->RunListCommand(ID_RESF_RESTORE_SELECTED);
    m_pFolders->RunListCommand(ID_RESF_RUN);
    EXPECT_TRUE(actions.executed.empty());
    EXPECT_TRUE(boxes.texts.empty());
}

// The only test here that lets the real quick restore read the encrypted archive. It checks the
// extracted bytes themselves, which the recording session cannot provide.
TEST_F(RestorePages, TheEnginesQuickRestorePutsCheckedFilesIntoTheFolderAndViewOpensTheOneExtracted)
{
    Boxes boxes;
    RecordedActions actions;
    BackUpAndOpen();
    SetQuickRestoreFactory(m_previousFactory);  // the engine's own
    OpenSourceFolderInList();
    CRestoreShellListCtrl* pList = m_pFolders->GetList();
    for (const char* name : {"hidden.txt", "readonly.txt"}) {
        const int row = ListRow(name);
        pList->SelectItem(row);
        pList->SetCheck(row, CCheckListCtrl::CHECK_OP_CHECK);
        NMHDR nm = {pList->m_hWnd, IDC_FOLDERS_LIST, CLN_CHECKCHANGED};
        m_pFolders->SendMessage(WM_NOTIFY, IDC_FOLDERS_LIST, (LPARAM)&nm);
    }
    actions.folder = Folder() + "\\Quick";
    m_pFolders->RunListCommand(ID_RESF_RESTORE_CHECKED);
    // The page is given back when the worker has ended.
    for (int i = 0; i < 1000 && !m_pFolders->IsWindowEnabled(); ++i)
        qxtest::PumpMessages(20);
    // The wait above is bounded, so a run that does not end fails here instead of hanging the
    // suite.
    ASSERT_TRUE(m_pFolders->IsWindowEnabled());
    // Goes through the whole table and not just the ticked files, so that an extra file in the
    // target folder is noticed as well.
    for (const SourceFile& f : Sources()) {
        // The wanted files are expected directly in the chosen folder, without the source path
        // that the full restore rebuilds.
        const CString path = actions.folder + "\\" + f.relative;
        const bool wanted = strcmp(f.relative, "hidden.txt") == 0 || strcmp(f.relative, "readonly.txt") == 0;
        EXPECT_EQ(wanted, ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) << f.relative;
        if (wanted)
            EXPECT_TRUE(qxtest::ReadFileBytes(path.GetString()) == f.bytes) << f.relative;
    }

    pList->SelectItem(ListRow("a.txt"));
    m_pFolders->RunListCommand(ID_RESF_VIEW_NOTEPAD);
    ASSERT_EQ(1u, actions.executed.size());
    const std::string& opened = actions.executed[0];
    const size_t quote = opened.find('"');
    ASSERT_NE(std::string::npos, quote) << opened;
    // The recorded call ends in a quoted path, and the - 2 drops both quotes: for x|"ab" the size
    // is 6 and the quote is at 2, so 6 - 2 - 2 = 2 characters, "ab", are taken from position 3.
    const std::string file = opened.substr(quote + 1, opened.size() - quote - 2);
    EXPECT_EQ("a.txt", file.substr(file.rfind('\\') + 1));
    EXPECT_EQ("alpha alpha alpha", qxtest::ReadFileBytes(file));
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
}

// Two separate matters of layout and navigation: a double click on a folder row moves the tree's
// selection there, and a narrow window pushes the splitter to the left so that the list keeps its
// width.
TEST_F(RestorePages, DoubleClickOpensFolderRowsAndTheSplitterKeepsTheListRoom)
{
    Boxes boxes;
    BackUpAndOpen();
    OpenSourceFolderInList();
    CRestoreShellTreeCtrl* pTree = m_pFolders->GetTree();
    const HTREEITEM hSource = pTree->GetSelectedItem();
    // The message carries the row in lParam. A file row must leave the tree's selection where it
    // is.
    m_pFolders->SendMessage(WM_CHECKLIST_DBLCLK, 0, ListRow("a.txt"));
    EXPECT_EQ(hSource, pTree->GetSelectedItem());
    m_pFolders->SendMessage(WM_CHECKLIST_DBLCLK, 0, ListRow("Sub Dir"));
    EXPECT_EQ(FolderItem("Sub Dir"), pTree->GetSelectedItem());
    EXPECT_GE(ListRow("b.txt"), 0);

    CRect split;
    m_pFolders->GetSplitter().GetWindowRect(&split);
    m_pFolders->ScreenToClient(&split);
    EXPECT_EQ(CKPage_DataFolderViewRes::kSplitterStart, split.left);
    m_wnd.host.MoveWindow(0, 0, 380, kClientHeight);
    CRect rcClient;
    m_pFolders->GetClientRect(&rcClient);
    m_pFolders->GetSplitter().GetWindowRect(&split);
    m_pFolders->ScreenToClient(&split);
    // The splitter stops 200 short of the right edge: in a client area 380 wide its right side
    // would be at 180.
    EXPECT_EQ(rcClient.right - 200, split.right);
    CRect list;
    m_pFolders->GetList()->GetWindowRect(&list);
    m_pFolders->ScreenToClient(&list);
    EXPECT_GE(list.left, split.right);
}

// Tests the check on leaving "My Profile" with hand-made tree items instead of an archive. SetUp
// replaces the item pages of types 17, 27 and 84 by CheckedItemPage; type 17 is judged by whether
// it has a target, the other two by the page's own answer.
class RestoreSelectionCheck : public RestorePages
{
protected:
    void SetUp() override
    {
        RestorePages::SetUp();
        for (int type : {17, 27, 84}) {
            RestoreItemPage entry;
            entry.templateId = IDD_FRAME_SUB_A;
            // The answer is copied when the page is made, so a test has to change m_answers before
            // the item is first selected or checked. The type is captured by value because the
            // loop variable is gone by the time this runs.
            entry.create = [this, type] {
                CheckedItemPage* pPage = new CheckedItemPage;
                pPage->answer = m_answers[type];
                m_made[type].push_back(pPage);
                return pPage;
            };
            if (type == 17) {
                // Records which item's data a page was bound to, in the order of binding.
                entry.bind = [this](CKPageDlg*, DWORD_PTR data) { m_bound.push_back(data); };
                entry.check = RestoreCheck::NeedsTarget;
                // Looking up data that no test has entered adds it as FALSE, so an identity counts
                // as being without a target unless told otherwise.
                entry.hasTarget = [this](DWORD_PTR data) { return m_targets[data]; };
            } else {
                entry.check = RestoreCheck::AskPage;
            }
            // The entry that was registered before is kept for TearDown, as the registration
            // outlives the test.
            m_previous[type] = SetRestoreItemPage(type, entry);
        }
        // No archive is open in these tests, so the page's own fill brings in nothing; Fill builds
        // the items instead.
        theBackupManager.Zip_CloseZipFile();
    }
    void TearDown() override
    {
        // Put back before the base class takes the window and the engine down.
        for (auto& previous : m_previous)
            SetRestoreItemPage(previous.first, previous.second);
        RestorePages::TearDown();
    }

    // The page's tree with items of the given types below one root.
    void Fill(const std::vector<std::pair<int, DWORD_PTR>>& items)
    {
        // Local to this helper: it takes the box about the closed archive, so the recorder that a
        // test creates afterwards starts with an empty list. Fill has to be called before that
        // recorder is made.
        Boxes boxes;  // the closed archive's report
        AddRestorePages();
        ASSERT_TRUE(m_wnd.host.SetPage(0));
        CItemsTreeWnd& tree = m_pView->GetTree();
        tree.DeleteAllItems();
        HTREEITEM hRoot = tree.InsertItem("root");
        tree.SetItemState(hRoot, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED), TVIS_STATEIMAGEMASK);
        for (const auto& item : items) {
            HTREEITEM h = tree.InsertItem("item", hRoot);
            CTreeItemData* pData = new CTreeItemData;
            pData->type = item.first;
            pData->data = item.second;
            // m_data owns the item data, and the tree holds bare pointers to it. That works
            // because TearDown destroys the window before the fixture's members are released.
            m_data.emplace_back(pData);
            tree.SetItemData(h, reinterpret_cast<DWORD_PTR>(pData));
            tree.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED), TVIS_STATEIMAGEMASK);
            // Kept in the order of the argument, so an index used with Tick or m_items is the
            // position in the list passed to Fill.
            m_items.push_back(h);
        }
    }
    void Tick(size_t index) { m_pView->GetTree().CheckItem(m_items[index], CItemsTreeWnd::CT_CHECK); }

    std::map<int, BOOL> m_answers = {{17, TRUE}, {27, TRUE}, {84, TRUE}};
    std::map<DWORD_PTR, BOOL> m_targets;
    // The pages made so far, by type and in order of creation. The pointers are for looking at
    // only; nothing is deleted through them.
    std::map<int, std::vector<CheckedItemPage*>> m_made;
    std::vector<DWORD_PTR> m_bound;
    std::vector<HTREEITEM> m_items;
    std::vector<std::unique_ptr<CTreeItemData>> m_data;
    std::map<int, RestoreItemPage> m_previous;
};

// One item of type 3 together with one of type 43 passes; a second item of type 3 is refused, both
// on the way to 2069 and through the My Folders button.
TEST_F(RestoreSelectionCheck, TwoOutlookProfilesAreRefused)
{
    Fill({{3, 1}, {3, 2}, {43, 0}});
    Boxes boxes;
    Tick(0);
    Tick(2);
    EXPECT_TRUE(m_pView->OnKillActive(-1, 2069));
    Tick(1);
    EXPECT_TRUE(m_pView->OnKillActive(-1, 2054));  // only the way forward is checked
    // Clears the next page, so that the 2069 found after the refusal must have been set again by
    // the check.
    m_wnd.host.SetBtnNextPage(0);
    EXPECT_FALSE(m_pView->OnKillActive(-1, 2069));
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_RESTORE_ONE_PROFILE)), boxes.texts[0]);
    EXPECT_EQ(2069u, m_wnd.host.GetNextOverride());
    // The buttons to the other pages stop as well.
    m_pView->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DATA_MY_FOLDERS, BN_CLICKED), 0);
    qxtest::PumpMessages();
    EXPECT_EQ(2u, boxes.texts.size());
    EXPECT_EQ(2058u, m_wnd.host.GetCurrentPageDlg());
}

// Items of the same type but with different data get a page each. The check accepts a ticked
// identity with a target; for one without it shows a box, brings up that item's page and sends it
// the command to select an identity.
TEST_F(RestoreSelectionCheck, AnIdentityWithoutTargetShowsItsPageAndAsksForOne)
{
    Fill({{17, 100}, {17, 200}});
    Boxes boxes;
    m_targets[100] = TRUE;
    m_targets[200] = FALSE;
    // Selecting an identity twice shows one page; the other gets its own.
    m_pView->GetTree().SelectItem(m_items[0]);
    m_pView->GetTree().SelectItem(m_items[1]);
    m_pView->GetTree().SelectItem(m_items[0]);
    // Three selections, two pages: the third one finds the page made for the first item.
    ASSERT_EQ(2u, m_made[17].size());
    EXPECT_EQ((std::vector<DWORD_PTR>{100, 200}), m_bound);
    const int index200 = m_pView->GetItemPageIndex(m_items[1]);
    EXPECT_NE(m_pView->GetItemPageIndex(m_items[0]), index200);

    Tick(0);
    EXPECT_TRUE(m_pView->CheckSelection());
    Tick(1);
    EXPECT_FALSE(m_pView->CheckSelection());
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_RESTORE_NEED_IDENTITY)), boxes.texts[0]);
    EXPECT_EQ(index200, m_pView->GetItemHost().GetCurrentIndex());
    qxtest::PumpMessages();
    auto asked = [](const std::vector<UINT>& commands) {
        return std::count(commands.begin(), commands.end(), UINT(ID_SELECT_IDENTITY));
    };
    // The pages were made in the order of selection, so [1] belongs to data 200, the item without
    // a target. Only that page may be asked.
    EXPECT_EQ(1, asked(m_made[17][1]->commands));
    EXPECT_EQ(0, asked(m_made[17][0]->commands));
}

// The check creates the page of a ticked item that was never selected, asks it and leaves it in
// the background. If the page says no, it is brought to the front.
TEST_F(RestoreSelectionCheck, PagesNeverShownAreMadeToAnswer)
{
    Fill({{27, 0}, {84, 0}, {25, 0}});
    Boxes boxes;
    // Has to come before the check that makes this page, since the page takes its answer over at
    // creation.
    m_answers[84] = FALSE;
    Tick(0);
    Tick(2);
    EXPECT_TRUE(m_pView->CheckSelection());
    ASSERT_EQ(1u, m_made[27].size());
    EXPECT_EQ(std::vector<UINT>{2069}, m_made[27][0]->asked);
    const int intro = m_pView->GetItemHost().GetCurrentIndex();
    EXPECT_NE(m_pView->GetItemPageIndex(m_items[0]), intro);  // made, not shown

    Tick(1);
    EXPECT_FALSE(m_pView->CheckSelection());
    ASSERT_EQ(1u, m_made[84].size());
    // The refusing page is now the one shown, so the user sees where the problem lies.
    EXPECT_EQ(m_pView->GetItemPageIndex(m_items[1]), m_pView->GetItemHost().GetCurrentIndex());
    EXPECT_EQ(1u, m_made[27].size());  // the page made before is asked again
    EXPECT_EQ(2u, m_made[27][0]->asked.size());
    EXPECT_TRUE(boxes.texts.empty());  // the page says why itself
}

// The space key on the parent works as a switch: the first press ticks both children, the second
// clears them.
TEST_F(RestoreSelectionCheck, TickingAParentTicksItsChildren)
{
    Fill({{27, 0}, {84, 0}});
    CItemsTreeWnd& tree = m_pView->GetTree();
    const HTREEITEM hRoot = tree.GetRootItem();
    tree.SelectItem(hRoot);
    tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(tree.IsItemChecked(m_items[0]));
    EXPECT_TRUE(tree.IsItemChecked(m_items[1]));
    tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(tree.IsItemChecked(m_items[0]));
    EXPECT_FALSE(tree.IsItemChecked(m_items[1]));
}

// Selecting the item of type kTypeMyFolders acts like the My Folders button, check included: with
// two items of type 3 ticked the page stays, and with one it changes to 2056.
TEST_F(RestoreSelectionCheck, SelectingTheMyFoldersItemLeavesForItsPageAfterTheCheck)
{
    Fill({{3, 1}, {3, 2}, {CKPage_DataViewRestore::kTypeMyFolders, 0}});
    Boxes boxes;
    Tick(0);
    Tick(1);
    m_pView->GetTree().SelectItem(m_items[2]);
    qxtest::PumpMessages();
    EXPECT_EQ(2058u, m_wnd.host.GetCurrentPageDlg());
    EXPECT_EQ(1u, boxes.texts.size());
    m_pView->GetTree().CheckItem(m_items[1], CItemsTreeWnd::CT_UNCHECK);
    // The selection goes elsewhere first, because a tree control reports no change when the item
    // already selected is selected again.
    m_pView->GetTree().SelectItem(m_items[0]);
    m_pView->GetTree().SelectItem(m_items[2]);
    qxtest::PumpMessages();
    EXPECT_EQ(2056u, m_wnd.host.GetCurrentPageDlg());
}
