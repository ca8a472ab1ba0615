/*
 * Tests the collection stage of the backup engine against the one global `theBackupManager`:
 * filling the category tree, ticking rows, saving and restoring the ticks, and building the totals
 * and the run report. A test fills the tree with FillDataView first, since the engine keeps the
 * tree as its data view and reads the ticks from it; then it ticks rows and calls
 * BuildSelectedItems, SaveSelections or the verification worker. The engine outlives each test, so
 * the fixture saves the job settings, clears the engine before and after, and puts the settings
 * back. Test data lives under one registry key and the fixture's own folder.
 */
#include <afx.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "RegistryTestSupport.h"
#include "CItemsTreeWnd.h"
#include "CTreeItemData.h"
#include "EngineMessages.h"
#include "EngineTestFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// The same key in two spellings: the registry API takes the root handle and this path, while the
// job's key list takes the full text with the root's name. Change both together, or the tests
// create one key and collect another.
const char kTestKey[] = "Software\\QxCollectTest";
const char kFullKey[] = "HKEY_CURRENT_USER\\Software\\QxCollectTest";
// These numbers are the type column of kRows, and FindItem looks rows up by them.
const int kTypeRegistry = 43;
const int kTypeFavorites = 14;
const int kTypeWab = 15;
const int kTypeMsn = 64;

// The category tree as the data page shows it.
struct Row
{
    // One expected row: the text is compared with case, the image has to serve as both the normal
    // and the selected one, and the type is read from the CTreeItemData behind the item.
    const char* text;
    int image;
    int type;
    UINT state;
};
// The order counts, because the first test steps through this table and the tree side by side, the
// root first. Types are unique here, which lets FindItem stop at its first match.
const Row kRows[] = {
    {"Backup Items", 30, 0, CItemsTreeWnd::CHECK_FIXED},
    {"Outlook (2002/2003)", 3, 2, CItemsTreeWnd::CHECK_FIXED},
    {"Outlook Express", 7, 16, CItemsTreeWnd::CHECK_FIXED},
    // Without their handlers MSN and Eudora are not available.
    {"MSN 8,9", 29, 64, CItemsTreeWnd::CHECK_FIXED},
    {"Eudora", 22, 28, CItemsTreeWnd::CHECK_FIXED},
    {"Registry", 23, 43, CItemsTreeWnd::CHECK_UNCHECKED},
    {"Windows Settings", 26, 47, CItemsTreeWnd::CHECK_UNCHECKED},
    {"Internet Explorer", 25, 44, CItemsTreeWnd::CHECK_UNCHECKED},
    {"Favorites", 10, 14, CItemsTreeWnd::CHECK_UNCHECKED},
    {"My Documents", 41, 84, CItemsTreeWnd::CHECK_UNCHECKED},
    {"Windows Address Book (WAB)", 28, 15, CItemsTreeWnd::CHECK_UNCHECKED},
    {"Desktop", 32, 27, CItemsTreeWnd::CHECK_UNCHECKED},
    {"Windows Fonts", 14, 25, CItemsTreeWnd::CHECK_UNCHECKED},
    {"Media playlist (m3u, pls, wpl)", 45, 85, CItemsTreeWnd::CHECK_UNCHECKED},
};

// Receives what the verification worker sends and posts.
struct VerifyReceiver
{
    // statusTexts and statusTypes grow together, so entry i of one belongs to entry i of the
    // other.
    std::vector<std::string> statusTexts;
    std::vector<WPARAM> statusTypes;
    std::vector<WPARAM> verifyResults;  // wParam of each WM_ENGINE_VERIFYDONE
    bool stopOnFirstText = false;
};
// A window procedure has no object of its own, so it finds the test's receiver here. It points to
// a local of the test and has to be NULL again before that local dies.
VerifyReceiver* g_pReceiver = NULL;

// Runs on the thread that created the window, so the worker's messages reach the receiver's
// vectors on the test's own thread.
LRESULT CALLBACK ReceiverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ENGINE_STATUSTEXT) {
        // The message hands over a global memory block, which is freed below whether or not a
        // receiver is set.
        HGLOBAL hText = reinterpret_cast<HGLOBAL>(lParam);
        if (g_pReceiver != NULL) {
            // push_back builds a std::string from the pointer, so the text is copied before the
            // block is unlocked and freed.
            g_pReceiver->statusTexts.push_back(static_cast<const char*>(::GlobalLock(hText)));
            ::GlobalUnlock(hText);
            g_pReceiver->statusTypes.push_back(wParam);
            if (g_pReceiver->stopOnFirstText)
                theBackupManager.m_evVerifyStop.Set();  // the dialog's Cancel
        }
        ::GlobalFree(hText);
        return 1;
    }
    // Without a receiver the message falls through to the default procedure, so a late one does
    // not touch a dead local.
    if (msg == WM_ENGINE_VERIFYDONE && g_pReceiver != NULL) {
        g_pReceiver->verifyResults.push_back(wParam);
        return 0;
    }
    return ::DefWindowProcA(hWnd, msg, wParam, lParam);
}

// Gives each test a cleared engine, a job named "CollectJob" with no registry keys, and an empty
// tree in a host window that is never shown.
class Collect : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CBackupManager& engine = theBackupManager;
        CProjectDataManager& job = engine.m_ProjectDataManager;
        m_savedJobName = job.m_csJobName;
        m_savedMedia = job.m_nMediaType;
        m_savedLocalPath = job.m_csLocalLanPath;
        m_bSavedWholeRegistry = job.m_bWholeRegistry;
        // Adding a list copies its strings, so the saved keys survive the RemoveAll below.
        m_savedKeys.AddTail(&job.m_listRegistryKeys);
        job.m_csJobName = "CollectJob";
        job.m_bWholeRegistry = FALSE;
        job.m_listRegistryKeys.RemoveAll();
        engine.ClearAll();
        // A stop event left set would end the next collection at once with result 9, as
        // AStopEndsTheCollection shows.
        engine.m_evVerifyStop.Reset();

        m_hHost = ::CreateWindowExA(0, "STATIC", "collect test", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
        ASSERT_TRUE(m_hHost != NULL);
        // The tree is a child window and needs a parent. A failed ASSERT here is fatal in SetUp,
        // so googletest skips the test body and still runs TearDown.
        ASSERT_TRUE(m_tree.Create(WS_CHILD, CRect(0, 0, 200, 300), CWnd::FromHandle(m_hHost), 5000));
        m_tree.Intilize();
    }
    void TearDown() override
    {
        CBackupManager& engine = theBackupManager;
        // Tests put their own lambdas into the engine's hooks, and one of them refers to a vector
        // local to its test. The hooks are therefore wired again before the other calls on the
        // engine.
        engine.WireRunScriptHooks();
        engine.m_evVerifyStop.Reset();
        engine.ClearAll();
        m_tree.DestroyWindow();
        if (m_hHost != NULL)
            ::DestroyWindow(m_hHost);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
        CProjectDataManager& job = engine.m_ProjectDataManager;
        // Runs while the job still has the test's name and media settings; the saved ones come
        // back only after it.
        job.DeleteWorkFolder(TRUE);
        job.m_csJobName = m_savedJobName;
        job.m_nMediaType = m_savedMedia;
        job.m_csLocalLanPath = m_savedLocalPath;
        job.m_bWholeRegistry = m_bSavedWholeRegistry;
        // AddTail appends, so the test's keys have to go first or they would stay in the job.
        job.m_listRegistryKeys.RemoveAll();
        job.m_listRegistryKeys.AddTail(&m_savedKeys);
        EngineTestFixture::TearDown();
    }

    // Walks the tree from the root and returns the first item whose record has the type, or NULL
    // if there is none. Items without a record are passed over.
    HTREEITEM FindItem(CItemsTreeWnd& tree, int type)
    {
        for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
            const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
            if (pRecord != NULL && pRecord->type == type)
                return h;
        }
        return NULL;
    }
    // Goes through the tree's own CheckItem, so a fixed row stays unticked without an error. The
    // ASSERT leaves only this helper; the calling test goes on with a recorded failure.
    void Tick(int type)
    {
        HTREEITEM h = FindItem(m_tree, type);
        ASSERT_TRUE(h != NULL) << type;
        m_tree.CheckItem(h, CItemsTreeWnd::CT_CHECK);
    }
    // A registry key of three values and a folder of three files for the
    // two handlers of this program.
    void MakeRegistryKey()
    {
        // Creates the key and enters it in the job's list. That alone collects nothing: the
        // Registry row has to be ticked too.
        HKEY key = NULL;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_CURRENT_USER, kTestKey, &key));
        // The size of 6 is the five letters of "value" and the closing zero, which REG_SZ data has
        // to include.
        for (const char* name : {"A", "B", "C"})
            ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("value"), 6);
        ::RegCloseKey(key);
        theBackupManager.m_ProjectDataManager.m_listRegistryKeys.AddTail(kFullKey);
    }
    CString MakeMyFolders()
    {
        CString folder = Folder() + "\\Data";
        ::CreateDirectoryA(folder, NULL);
        ::CreateDirectoryA(folder + "\\Sub", NULL);
        // The sizes add up to 1000 + 2000 + 3000 = 6000 bytes in 3 files, the numbers
        // BuildSelectedItemsTotalsAndReportsEachHandler expects. The third file lies in Sub, so a
        // collection that skipped subfolders would give 3000 bytes in 2 files.
        qxtest::WriteFileBytes((folder + "\\one.txt").GetString(), std::string(1000, 'a'));
        qxtest::WriteFileBytes((folder + "\\two.txt").GetString(), std::string(2000, 'b'));
        qxtest::WriteFileBytes((folder + "\\Sub\\three.txt").GetString(), std::string(3000, 'c'));
        CDataShellFolders& myFolders = theBackupManager.m_DataShellFolders;
        // My Folders has no row in kRows. With this hook answering TRUE its folders are collected
        // without a tick.
        myFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        myFolders.S_AddFolder(folder, TRUE);
        return folder;
    }
    // Takes a copy of the report as standard strings, so that whole vectors can be compared and
    // googletest prints the lines that differ.
    std::vector<std::string> ReportLines() const
    {
        std::vector<std::string> lines;
        const CStringArray& report = theBackupManager.m_arrRunReport;
        for (INT_PTR i = 0; i < report.GetSize(); i++)
            lines.push_back(report[i].GetString());
        return lines;
    }
    // Compares whole lines: "Reading Registry" is not found in a line such as "Reading Registry:
    // failed (6)".
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        for (const std::string& l : lines) {
            if (l == line)
                return true;
        }
        return false;
    }

    HWND m_hHost = NULL;
    CItemsTreeWnd m_tree;

private:
    CString m_savedJobName;
    int m_savedMedia = 0;
    CString m_savedLocalPath;
    BOOL m_bSavedWholeRegistry = FALSE;
    CStringList m_savedKeys;
};

TEST_F(Collect, DataViewHoldsTheCategoriesInOrder)
{
    // The result is 1 with a window and also without one at the end of this test, so m_pDataView
    // is what tells the two apart.
    EXPECT_EQ(1, theBackupManager.FillDataView(m_tree.m_hWnd));
    EXPECT_EQ(&m_tree, theBackupManager.m_pDataView);
    HTREEITEM h = m_tree.GetRootItem();
    EXPECT_TRUE(m_tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED);
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.text);
        ASSERT_TRUE(h != NULL);
        EXPECT_STREQ(r.text, m_tree.GetItemText(h));
        // Starting at -1 makes the comparison fail if the tree fills in neither image.
        int image = -1, selected = -1;
        m_tree.GetItemImage(h, image, selected);
        EXPECT_EQ(r.image, image);
        EXPECT_EQ(r.image, selected);
        EXPECT_EQ(r.type, reinterpret_cast<const CTreeItemData*>(m_tree.GetItemData(h))->type);
        EXPECT_EQ(r.state, m_tree.GetItemCheckState(h));
        h = m_tree.GetNextItemEx(h);
    }
    // The walk has to end exactly with the table; a further row in the tree would leave h set.
    EXPECT_TRUE(h == NULL);

    // No window, no data view.
    EXPECT_EQ(1, theBackupManager.FillDataView(NULL));
    EXPECT_TRUE(theBackupManager.m_pDataView == NULL);
}

TEST_F(Collect, CheckedItemsAndTextsByType)
{
    CBackupManager& engine = theBackupManager;
    // Asked before the tree is filled, the engine answers "not ticked" and an empty text.
    EXPECT_FALSE(engine.IsTreeItemChecked(kTypeRegistry, ""));
    EXPECT_STREQ("", engine.GetTreeItemText(kTypeRegistry));
    engine.FillDataView(m_tree.m_hWnd);
    Tick(kTypeRegistry);
    Tick(kTypeMsn);  // fixed: stays unticked

    struct Case
    {
        const char* name;
        int type;
        const char* itemName;
        BOOL want;
    };
    // An empty name stands for any name, while a given name has to match the row's text as well as
    // its type. MSN was passed to Tick above and still counts as unticked, because its row is
    // fixed.
    const Case kCases[] = {
        {"ticked, any name", kTypeRegistry, "", TRUE},
        {"ticked, its name", kTypeRegistry, "Registry", TRUE},
        {"names compare with case", kTypeRegistry, "registry", FALSE},
        {"another name", kTypeRegistry, "Favorites", FALSE},
        {"not ticked", kTypeFavorites, "", FALSE},
        {"fixed items cannot be ticked", kTypeMsn, "", FALSE},
        {"the fixed root counts as ticked by no one", 0, "", FALSE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, engine.IsTreeItemChecked(c.type, c.itemName));
    }
    EXPECT_STREQ("Backup Items", engine.GetTreeItemText(0));
    EXPECT_STREQ("Media playlist (m3u, pls, wpl)", engine.GetTreeItemText(85));
    EXPECT_STREQ("", engine.GetTreeItemText(3));  // no Outlook profile
}

TEST_F(Collect, TicksComeBackFromTheJobsSelectionFile)
{
    CBackupManager& engine = theBackupManager;
    engine.FillDataView(m_tree.m_hWnd);
    Tick(kTypeRegistry);
    Tick(kTypeFavorites);
    engine.SaveSelections();
    CString file = Folder() + "\\AppData\\Brannock\\QXRZada\\Jobs\\CollectJob\\MainTree.xsel";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(file)) << file.GetString();

    // A second, empty tree shows that the ticks come from the file and not from m_tree, which
    // still holds its own. FillDataView makes it the engine's data view.
    CItemsTreeWnd again;
    ASSERT_TRUE(again.Create(WS_CHILD, CRect(0, 0, 200, 300), CWnd::FromHandle(m_hHost), 5001));
    again.Intilize();
    engine.FillDataView(again.m_hWnd);
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.text);
        // Only the two ticked types differ from the table; the fixed rows have to come back fixed.
        UINT want = r.type == kTypeRegistry || r.type == kTypeFavorites ? CItemsTreeWnd::CHECK_CHECKED : r.state;
        EXPECT_EQ(want, again.GetItemCheckState(FindItem(again, r.type)));
    }

    // An unattended run saves nothing; a missing file leaves all unticked.
    ASSERT_TRUE(::DeleteFileA(file));
    engine.m_bUnattendedRun = TRUE;
    engine.SaveSelections();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(file));
    // The flag belongs to the global engine and the fixture does not set it back itself, so the
    // test does.
    engine.m_bUnattendedRun = FALSE;
    // The rows still carry their ticks from the first fill. Emptying the tree makes the next fill
    // start from nothing but the missing file.
    again.DeleteAllItems();
    engine.FillDataView(again.m_hWnd);
    EXPECT_EQ((UINT)CItemsTreeWnd::CHECK_UNCHECKED, again.GetItemCheckState(FindItem(again, kTypeRegistry)));
    again.DestroyWindow();
}

TEST_F(Collect, AJobFileThatCannotBeWrittenLeavesTheSavedSelectionAsItWas)
{
    CBackupManager& engine = theBackupManager;
    engine.FillDataView(m_tree.m_hWnd);
    Tick(kTypeRegistry);
    const CString folder = CProjectDataManager::GetJobFolderPath("CollectJob", TRUE);
    ::CreateDirectoryA(folder, NULL);
    const std::string selection = std::string(folder) + "\\MainTree.xsel";
    qxtest::WriteFileBytes(selection, "the saved job's selection");
    // A folder with the name of the job file makes writing that file fail whatever rights the user
    // has.
    ASSERT_TRUE(::CreateDirectoryA(folder + "\\JobSettings.dat", NULL));

    // The failure has to show in the result, and the old selection has to stay byte for byte.
    // Ticks and job settings are thus kept together: neither is replaced alone.
    EXPECT_NE(0, engine.SaveSelections());
    EXPECT_EQ("the saved job's selection", qxtest::ReadFileBytes(selection));

    // The folder is empty, so it can be removed, and the same call now succeeds and replaces the
    // selection.
    ASSERT_TRUE(::RemoveDirectoryA(folder + "\\JobSettings.dat"));
    EXPECT_EQ(0, engine.SaveSelections());
    EXPECT_NE("the saved job's selection", qxtest::ReadFileBytes(selection));
}

TEST_F(Collect, ARunScriptTicksWhatItSelects)
{
    CBackupManager& engine = theBackupManager;
    engine.m_fnIsScriptDefinedJob = [] { return TRUE; };
    std::vector<int> asked;
    // Records each type it is asked about and selects two of them. No row is ticked by hand here,
    // so a tick can only come from FillDataView asking this hook.
    engine.m_fnScriptSelectsItem = [&asked](int type, const CString&, DWORD_PTR) {
        asked.push_back(type);
        return type == kTypeRegistry || type == 85;
    };
    engine.FillDataView(m_tree.m_hWnd);
    EXPECT_EQ((UINT)CItemsTreeWnd::CHECK_CHECKED, m_tree.GetItemCheckState(FindItem(m_tree, kTypeRegistry)));
    EXPECT_EQ((UINT)CItemsTreeWnd::CHECK_CHECKED, m_tree.GetItemCheckState(FindItem(m_tree, 85)));
    EXPECT_EQ((UINT)CItemsTreeWnd::CHECK_UNCHECKED, m_tree.GetItemCheckState(FindItem(m_tree, kTypeFavorites)));
    // Only the types a script can name are asked about: not the root, the
    // mail folders or Outlook's category.
    for (int type : asked) {
        EXPECT_NE(0, type);
        EXPECT_NE(2, type);
        EXPECT_NE(16, type);
    }
}

TEST_F(Collect, BuildSelectedItemsTotalsAndReportsEachHandler)
{
    CBackupManager& engine = theBackupManager;
    MakeRegistryKey();
    MakeMyFolders();
    engine.FillDataView(m_tree.m_hWnd);
    Tick(kTypeRegistry);
    // Cleared just before the run, so that the flag checked below tells about this run alone.
    engine.m_bRunFailed = FALSE;

    EXPECT_EQ(0, engine.BuildSelectedItems());
    std::vector<std::string> lines = ReportLines();
    // The registry's one export and the three files of My Folders.
    const ULONGLONG registrySize = engine.m_DataRegistry.GetItemsSize();
    // The size of the registry export is not known beforehand and is taken from the handler. It
    // has to be above zero, or the sums below would hold even with nothing exported.
    ASSERT_GT(registrySize, 0u);
    const std::vector<std::string> want = {
        "Reading Registry",
        "Selected items: 1",
        "Selected items size: " + std::string(theGlobals.FormatSize((__int64)registrySize)),
        "",
        "Reading My Folders",
        "Selected items: 3",
        "Selected items size: " + std::string(theGlobals.FormatSize(6000)),
        "",
    };
    // Guards the iterator arithmetic below, which would step before the start of a shorter report.
    ASSERT_GE(lines.size(), want.size());
    // Only the end of the report is compared, so lines written before the two handlers do not
    // matter.
    EXPECT_EQ(want, std::vector<std::string>(lines.end() - want.size(), lines.end()));
    EXPECT_EQ(registrySize + 6000, engine.GetTotalSize());
    // One registry export and three files make 4; the three values in the key are not counted one
    // by one.
    EXPECT_EQ(4, engine.GetTotalFiles());
    EXPECT_FALSE(engine.m_bRunFailed);
    // Both handlers' lists went to the control files, the scripted My
    // Folders list too, and My Programs' list of programs (none).
    EXPECT_EQ(3, engine.m_DataMainFiles.GetItemCount());
}

TEST_F(Collect, UntickedUnavailableAndMissingItems)
{
    CBackupManager& engine = theBackupManager;
    MakeRegistryKey();
    CDataShellFolders& myFolders = engine.m_DataShellFolders;
    myFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
    myFolders.S_AddFolder(Folder() + "\\Missing", TRUE);
    // No address book registered: a ticked one has nothing to store.
    qxtest::SavedKey wab(HKEY_CURRENT_USER, "Software\\Microsoft\\WAB", 7);
    // Has to follow the change to the WAB key above, so that the handler reads the registry as it
    // now stands.
    engine.m_DataWAB.Initialize();
    engine.FillDataView(m_tree.m_hWnd);
    Tick(kTypeWab);
    engine.m_bRunFailed = FALSE;

    // A handler that fails does not end the collection: the result is still 0, and the failure
    // shows in the report and in m_bRunFailed.
    EXPECT_EQ(0, engine.BuildSelectedItems());
    std::vector<std::string> lines = ReportLines();
    EXPECT_FALSE(Has(lines, "Reading Registry"));
    EXPECT_FALSE(Has(lines, "Reading My Folders")) << "nothing selected: no line";
    EXPECT_TRUE(Has(lines, "Reading Windows Address Book (WAB): failed (6)"));
    EXPECT_TRUE(Has(lines, "Failed to add Folder :" + std::string(Folder()) + "\\Missing"));
    EXPECT_TRUE(engine.m_bRunFailed);
    // The job does list a registry key, but its row is not ticked, so it adds nothing to the
    // total.
    EXPECT_EQ(0u, engine.GetTotalSize());
}

TEST_F(Collect, AStopEndsTheCollection)
{
    CBackupManager& engine = theBackupManager;
    MakeRegistryKey();
    MakeMyFolders();
    engine.FillDataView(m_tree.m_hWnd);
    Tick(kTypeRegistry);
    // Set before the start, so the collection ends ahead of its first handler with result 9 and no
    // "Reading" line. TearDown resets the event.
    engine.m_evVerifyStop.Set();
    EXPECT_EQ(9, engine.BuildSelectedItems());
    std::vector<std::string> lines = ReportLines();
    EXPECT_FALSE(Has(lines, "Reading Registry"));
    EXPECT_FALSE(Has(lines, "Reading My Folders"));
    EXPECT_EQ(0u, engine.GetTotalSize());
}

TEST_F(Collect, WithoutADataViewAHiddenTreeTakesTheSavedTicks)
{
    CBackupManager& engine = theBackupManager;
    MakeRegistryKey();
    engine.FillDataView(m_tree.m_hWnd);
    Tick(kTypeRegistry);
    engine.SaveSelections();
    // Takes the view away after the ticks are saved, so the engine has to build a tree of its own
    // and fill it from the file.
    engine.m_pDataView = NULL;
    const INT_PTR records = engine.m_arrTreeItemData.GetSize();

    EXPECT_EQ(0, engine.BuildSelectedItems());
    EXPECT_TRUE(Has(ReportLines(), "Reading Registry"));
    EXPECT_TRUE(engine.m_pDataView == NULL);
    EXPECT_EQ(records, engine.m_arrTreeItemData.GetSize()) << "the hidden tree's records are gone with it";
}

TEST_F(Collect, VerificationWorkerReportsToItsWindow)
{
    struct Case
    {
        const char* name;
        bool cancel;
        std::vector<WPARAM> wantResults;
    };
    // A stopped collection is reported too: its window must not wait for ever.
    const Case kCases[] = {{"collected", false, {0}}, {"cancelled by the dialog", true, {9}}};

    WNDCLASSA wc = {};
    wc.lpfnWndProc = ReceiverProc;
    wc.hInstance = ::GetModuleHandleA(NULL);
    wc.lpszClassName = "QxVerifyReceiver";
    ::RegisterClassA(&wc);
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = engine.m_ProjectDataManager;
    job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
    job.m_csLocalLanPath = Folder();
    MakeMyFolders();

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HWND hWnd = ::CreateWindowExA(0, "QxVerifyReceiver", "", WS_POPUP, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
        ASSERT_TRUE(hWnd != NULL);
        // Its control id is the number passed to VerifySelectedItems_Start, and the free size of
        // the medium is expected as its text.
        HWND hText = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 90, 20, hWnd, (HMENU)1234, NULL, NULL);
        CWnd wnd;
        wnd.Attach(hWnd);
        VerifyReceiver receiver;
        // The receiver has to be complete before the start, because the worker may send its first
        // text at once.
        receiver.stopOnFirstText = c.cancel;
        g_pReceiver = &receiver;

        ASSERT_TRUE(engine.VerifySelectedItems_Start(&wnd, 1234));
        // Waits up to 20 seconds for the worker to finish. The pump after it delivers messages
        // that were posted and are still in the queue.
        EXPECT_TRUE(engine.m_evVerifyRunning.WaitUntilReset(20000));
        qxtest::PumpMessages(200);

        EXPECT_EQ(c.wantResults, receiver.verifyResults);
        // The stop event has to be clear after a cancelled run as well, or the next verification
        // would stop at its start.
        EXPECT_FALSE(engine.m_evVerifyStop.IsSet());
        ASSERT_FALSE(receiver.statusTexts.empty());
        EXPECT_EQ(42u, receiver.statusTypes[0]);
        char text[100] = "";
        ::GetWindowTextA(hText, text, sizeof(text));
        // The size measured when the verification started.
        EXPECT_STREQ(theGlobals.FormatSize((__int64)job.GetLastMediaFreeSize()), text);
        // Two empty strings would also be equal above, so the text must hold something.
        EXPECT_NE('\0', text[0]);
        g_pReceiver = NULL;
        engine.m_pVerifyWnd = NULL;
        // The destructor of CWnd destroys a window that is still attached. Detaching leaves that
        // to the DestroyWindow below.
        wnd.Detach();
        ::DestroyWindow(hWnd);
    }
}

TEST_F(Collect, MediaFreeSpaceCheck)
{
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = engine.m_ProjectDataManager;
    struct Case
    {
        const char* name;
        int media;
        CString path;
        BOOL want;
        bool wantText;
    };
    const Case kCases[] = {
        {"folder on a drive", CProjectData::MEDIA_LOCALLAN, Folder(), TRUE, true},
        {"missing drive", CProjectData::MEDIA_LOCALLAN, "Q:\\Nowhere", FALSE, false},
        {"tape is not measured", CProjectData::MEDIA_TAPE, "", TRUE, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        job.m_nMediaType = c.media;
        job.m_csLocalLanPath = c.path;
        // The text starts filled, so a case that wants no text also proves that the call emptied
        // it.
        CString text = "before";
        EXPECT_EQ(c.want, engine.CheckMediaFreeSpace(text, TRUE));
        EXPECT_EQ(c.wantText, !text.IsEmpty());
    }
}

TEST_F(Collect, MainMenuGreysAllButTheLastPopup)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreateMenu());
    for (const char* title : {"File", "Tools", "Help"}) {
        CMenu popup;
        ASSERT_TRUE(popup.CreatePopupMenu());
        popup.AppendMenu(MF_STRING, 100, "One");
        popup.AppendMenu(MF_STRING, 101, "Two");
        // Detach passes the popup to the main menu; otherwise the destructor of CMenu would
        // destroy it at the end of each turn.
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), title);
    }
    struct Case
    {
        BOOL enable;
        UINT wantFirst;
        UINT wantLast;
    };
    // The second case runs on the menu the first one greyed, so it shows that the items are really
    // enabled again.
    const Case kCases[] = {{FALSE, MF_GRAYED, 0}, {TRUE, 0, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.enable);
        theBackupManager.EnableMainMenu(c.enable, &menu);
        for (int popup = 0; popup < 3; popup++) {
            HMENU hPopup = ::GetSubMenu(menu.m_hMenu, popup);
            for (UINT id : {100u, 101u}) {
                // The ids 100 and 101 occur in all three popups, so each popup is asked for its
                // own state, reduced to the grey bit.
                UINT state = ::GetMenuState(hPopup, id, MF_BYCOMMAND) & MF_GRAYED;
                EXPECT_EQ(popup < 2 ? c.wantFirst : c.wantLast, state) << popup << " " << id;
            }
        }
    }
    menu.DestroyMenu();
}

}  // namespace
