// Outlook Express identities through the engine: two identities (one "Main
// Identity") with the folder files that make_dbx.py writes (nested folders)
// and every registry part, backed up unattended, the sources deleted, and
// restored into an existing identity and into one made for the restore. Files
// come back byte for byte (an existing one renamed .xbak), keys as Wine's
// reg.exe reads them under the target's GUID. The archive is left for unzip
// and Python's zipfile (program_road_check.sh). A running Outlook Express
// (the mailwindow program) is closed first.
#include <afxwin.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CDataOEIdentity.h"
#include "CItemsTreeWnd.h"
#include "CTreeItemData.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "MailProgramClose.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// The first two identities are complete and must be listed by the engine. The last two are written
// with gaps in SetUp and must be passed over, which is why the first test expects a count of 2 and
// not 4.
const char kMainId[] = "{1D7A5C21-0000-4E0A-8A11-000000000001}";
const char kTravelId[] = "{1D7A5C21-0000-4E0A-8A11-000000000002}";
const char kOldId[] = "{1D7A5C21-0000-4E0A-8A11-000000000003}";
const char kRootlessId[] = "{1D7A5C21-0000-4E0A-8A11-000000000004}";
// The order matters: the first test keeps the original bytes by index and numbers its content
// files in this order. Two dimensions keep the names inside the array; the longest, "Deleted
// Items.dbx", takes 18 of the 20 bytes with its null.
const char kStoreFiles[][20] = {"Folders.dbx", "Inbox.dbx", "Outbox.dbx", "Sent Items.dbx", "Projects.dbx",
                                "Archive 2004.dbx", "Deleted Items.dbx", "Drafts.dbx"};

// Empty when the variable is missing; SetUp stops on that before it builds copy paths from it.
std::string Fixtures()
{
    return qxtest::FixtureFolder("QX_DBX_FIXTURES");
}

// The key is below HKEY_CURRENT_USER and is created with its missing parents. A failed assertion
// leaves just this helper, so the caller goes on.
void SetString(const std::string& key, const char* name, const std::string& value, DWORD type = REG_SZ)
{
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_WRITE, NULL, &h, NULL));
    // The size counts the terminating null, as string values are stored: "Travel" takes 7 bytes.
    RegSetValueExA(h, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
}

void SetDword(const std::string& key, const char* name, DWORD value)
{
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_WRITE, NULL, &h, NULL));
    RegSetValueExA(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(h);
}

// Has no root name, because the registry calls get HKEY_CURRENT_USER as a handle while Value puts
// "HKCU\" in front for the query.
std::string IdentityKey(const std::string& id)
{
    return "Identities\\" + id;
}

std::string OEKey(const std::string& id)
{
    return IdentityKey(id) + "\\Software\\Microsoft\\Outlook Express\\5.0";
}

// The registry parts of one identity, each with a value naming its owner.
void WriteIdentity(const std::string& id, const std::string& name, const std::string& store)
{
    SetString(IdentityKey(id), "Username", name);
    SetString(IdentityKey(id), "User ID", id);
    // The 5.0 store root is what makes an identity count here; it is written as an expandable
    // string, unlike the other texts.
    SetString(OEKey(id), "Store Root", store, REG_EXPAND_SZ);
    // A second root under 4.0 that points elsewhere. If the engine took this one, the files of the
    // real store would be missing from the archive and the comparisons after the restore would
    // fail.
    SetString(IdentityKey(id) + "\\Software\\Microsoft\\Outlook Express\\4.0", "Store Root", "C:\\old");
    SetString(OEKey(id) + "\\Rules\\Mail\\000", "Name", "Rule of " + name);
    SetString(OEKey(id) + "\\Block Senders\\Mail\\Criteria\\0", "Value", "spam@" + name + ".example");
    // The one number among the parts; it is expected back as the text "0x1".
    SetDword(OEKey(id) + "\\Mail", "Show Toolbar", 1);
    SetString(OEKey(id) + "\\Mail", "Owner", name);
    SetString(OEKey(id) + "\\signatures\\00000000", "text", "Regards, " + name);
    SetString(IdentityKey(id) + "\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001", "Account Name",
              "Account of " + name);
}

std::string Value(const std::string& key, const char* name)
{
    const auto values = qxtest::RegQuery("HKCU\\" + key);
    const auto it = values.find(name);
    return it == values.end() ? "<none>" : it->second.data;
}

// Walks the tree from the root item and returns the first record of the type, or NULL. Items
// without a record are passed over. With a text, the item's label must match it exactly; without
// one, the type alone decides.
HTREEITEM FindByType(CItemsTreeWnd& tree, int type, const char* text = NULL)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
        if (pRecord != NULL && static_cast<int>(pRecord->type) == type &&
            (text == NULL || tree.GetItemText(h) == text))
            return h;
    }
    return NULL;
}

}  // namespace

// Keeps two stores with the same files and the registry parts of four identities. The SavedKey
// members are built before SetUp and destroyed after TearDown, so their lifetime encloses the
// writes to the two registry branches made in between.
class OutlookExpressRoadTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        ASSERT_FALSE(Fixtures().empty()) << "QX_DBX_FIXTURES is not set";
        CMRegistryData& settings = theGlobals.m_Registry;
        // TearDown puts these back by index, so the order here and there must stay the same.
        m_saved = {settings.EnableCataloging, settings.AutoExclude, settings.RenameOutlookExpress};
        settings.EnableCataloging = 1;
        settings.AutoExclude = 0;
        // With this set, the first test expects the existing Inbox.dbx to survive under the name
        // Inbox.dbx.xbak.
        settings.RenameOutlookExpress = 1;
        m_local = Folder() + "\\User\\Local";
        CreateFolder(m_local);
        // Must be in place before the restore: the store of the identity made there is expected
        // below this local application data folder.
        m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_LOCAL_APPDATA, m_local.GetString()}}));
        m_stores[0] = (Folder() + "\\User\\OE\\Main").GetString();
        m_stores[1] = (Folder() + "\\User\\OE\\Travel").GetString();
        // Both stores get the same files, so the bytes read from Main's store later serve to check
        // Travel's as well.
        for (const std::string& store : m_stores) {
            CreateFolder(store.c_str());
            for (const char* file : kStoreFiles)
                CopyFileA((Fixtures() + "\\store\\" + file).c_str(), (store + "\\" + file).c_str(), FALSE);
        }
        // The identities must be in the registry before the OE manager is initialized further
        // down, since that is where it reads them.
        WriteIdentity(kMainId, "Main Identity", m_stores[0]);
        WriteIdentity(kTravelId, "Travel", m_stores[1]);
        // Left out: only version 4, and an empty store root.
        SetString(IdentityKey(kOldId), "Username", "Old");
        // The root names a real, filled store, so it is the missing 5.0 key that keeps this
        // identity out, not a missing folder.
        SetString(IdentityKey(kOldId) + "\\Software\\Microsoft\\Outlook Express\\4.0", "Store Root", m_stores[0]);
        SetString(IdentityKey(kRootlessId), "Username", "Rootless");
        SetString(OEKey(kRootlessId), "Store Root", "");
        // An account outside the identities. After the restore it is expected in its own place and
        // also below both target identities.
        SetString("Software\\Microsoft\\Internet Account Manager\\Accounts\\00000009", "Account Name", "Shared");

        CBackupManager& engine = theBackupManager;
        // Clears what an earlier test left in the shared engine before the manager reads the new
        // keys.
        engine.ClearAll();
        engine.m_DataOEManager.Initialize();
        engine.m_DataShellFolders.ClearAll();
        // A hidden window that serves as the parent of this fixture's trees.
        m_hHost = CreateWindowExA(0, "STATIC", "oe road", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
        ASSERT_TRUE(m_hHost != NULL);
        ASSERT_TRUE(m_dataView.Create(WS_CHILD, CRect(0, 0, 200, 300), CWnd::FromHandle(m_hHost), 5000));
        m_dataView.Intilize();
        NewLocalJob("OutlookExpress", Out(), "oe.qxr");
        // With no whole registry and an empty key list, the job adds no registry keys of its own
        // to those of the ticked identities.
        Job().m_bWholeRegistry = FALSE;
        Job().m_listRegistryKeys.RemoveAll();
    }

    // Takes things down against the order of SetUp: the engine lets go of its run and its tree
    // first, then the windows go, then the folder redirection, and the base fixture comes last.
    void TearDown() override
    {
        CBackupManager& engine = theBackupManager;
        ResetEngineRun();
        engine.R_ResetRestore();
        // The engine is global and outlives the tree, so its pointer must go before the window
        // does.
        engine.m_pDataView = NULL;
        engine.ClearAll();
        engine.m_DataOEManager.ClearAll();
        m_dataView.DestroyWindow();
        // NULL when the window could not be created; TearDown runs after a failed SetUp too.
        if (m_hHost != NULL)
            DestroyWindow(m_hHost);
        m_folders.reset();
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_saved[0];
        settings.AutoExclude = m_saved[1];
        settings.RenameOutlookExpress = m_saved[2];
        EngineTestFixture::TearDown();
    }

    // Fills the tree anew, ticks both identities and returns the result of the run, 0 for success.
    // An identity that the tree does not show gives -200, so that case is told apart from a failed
    // run.
    int Backup()
    {
        CBackupManager& engine = theBackupManager;
        Job().m_csJobOutputFilePath.Empty();
        m_dataView.DeleteAllItems();
        engine.FillDataView(m_dataView.m_hWnd);
        for (const char* name : {"Main Identity", "Travel"}) {
            HTREEITEM h = FindByType(m_dataView, 17, name);
            if (h == NULL)
                return -200;
            m_dataView.CheckItem(h, CItemsTreeWnd::CT_CHECK);
        }
        return RunTickedBackup();
    }

    // Joins the engine's report lines, each ended by a line feed, so that one search covers the
    // whole report and a failed check can print it.
    static std::string Report()
    {
        std::string text;
        const CStringArray& report = theBackupManager.m_arrRunReport;
        for (INT_PTR i = 0; i < report.GetSize(); ++i)
            text += std::string(report[i]) + "\n";
        return text;
    }

    CString m_local;
    // Index 0 is Main's store and index 1 is Travel's; the loops over both identities rely on
    // this.
    std::string m_stores[2];
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_folders;
    qxtest::SavedKey m_identities{HKEY_CURRENT_USER, "Identities", 0};
    qxtest::SavedKey m_accounts{HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Account Manager", 1};
    HWND m_hHost = NULL;
    CItemsTreeWnd m_dataView;

private:
    std::vector<int> m_saved;
};

TEST_F(OutlookExpressRoadTest, IdentitiesComeBackIntoAnExistingAndANewIdentity)
{
    CBackupManager& engine = theBackupManager;
    CDataOEManager& oe = engine.m_DataOEManager;
    // Old and Rootless are left out of the count.
    ASSERT_EQ(2, oe.GetIdentityCount());
    ASSERT_EQ(0, Backup()) << Report();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();
    EXPECT_NE(std::string::npos, Report().find("Identity: Main Identity")) << Report();

    // Without the variable, or with an empty one, nothing is left for the outside tools. This
    // block must run before the sources are deleted, because it copies the expected contents from
    // the stores.
    const char* pOracle = getenv("QX_OE_ORACLE");
    if (pOracle != NULL && *pOracle != '\0') {
        const std::string dir = pOracle;
        SHCreateDirectoryExA(NULL, dir.c_str(), NULL);
        CopyFileA(engine.m_csWrittenArchivePath, (dir + "\\oe.qxr").c_str(), FALSE);
        std::string entries, members;
        // Runs on across both identities: Main's eight files become content0 to content7 and
        // Travel's content8 to content15. Travel's Inbox.dbx, second in the list, gives the line
        // "OE\Travel\Inbox.dbx", a tab and "content9".
        int n = 0;
        for (int i = 0; i < 2; ++i) {
            const std::string user = i == 0 ? "Main Identity" : "Travel";
            for (const char* file : kStoreFiles) {
                const std::string content = "content" + std::to_string(n++);
                CopyFileA((m_stores[i] + "\\" + file).c_str(), (dir + "\\" + content).c_str(), FALSE);
                entries += "OE\\" + user + "\\" + file + "\t" + content + "\n";
            }
            // Each pattern takes the user name once. The first one gives "OE\Rules\Main
            // Identity\OERules.reg" for Main.
            for (const char* part : {"Rules\\%s\\OERules.reg", "Sig\\%s\\OESig.reg", "Pref\\%s\\OEPref.reg",
                                     "Block\\%s\\OEBSenders.reg", "Accounts\\%s\\OEAccounts.reg",
                                     "Accounts\\%s\\OEAccounts1.reg"}) {
                char member[MAX_PATH];
                snprintf(member, sizeof(member), part, user.c_str());
                members += std::string("OE\\") + member + "\n";
            }
        }
        // The item lists are named by GUID and lie at the top of the archive, not below OE.
        members += std::string(kMainId) + ".xdat\n" + kTravelId + ".xdat\n";
        qxtest::WriteFileBytes(dir + "\\entries.txt", entries);
        qxtest::WriteFileBytes(dir + "\\members.txt", members);
        qxtest::WriteFileBytes(dir + "\\absent.txt", "Missing.dbx\n");
    }

    // The sources go: Main's files (one kept, changed) and both identities'
    // parts; Travel is gone entirely.
    std::vector<std::string> originals;
    for (const char* file : kStoreFiles)
        originals.push_back(qxtest::ReadFileBytes(m_stores[0] + "\\" + file));
    qxtest::RemoveTree(m_stores[0]);
    qxtest::RemoveTree(m_stores[1]);
    // Main's folder is made again with one file in it, so the restore meets both cases: seven
    // names that are free and one that is taken.
    CreateFolder(m_stores[0].c_str());
    qxtest::WriteFileBytes(m_stores[0] + "\\Inbox.dbx", "changed since");
    // Main's identity key and its store root stay, so it can still serve as an existing target.
    // The Mail and Block Senders parts stay as well; these deletions concern the parts that have
    // to come back from the archive.
    RegDeleteTreeA(HKEY_CURRENT_USER, (OEKey(kMainId) + "\\Rules").c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, (OEKey(kMainId) + "\\signatures").c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, (IdentityKey(kMainId) + "\\Software\\Microsoft\\Internet Account Manager").c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, IdentityKey(kTravelId).c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Account Manager");

    // Reads the registry again. Otherwise the manager would still list Travel, whose key has just
    // been deleted.
    engine.Initialize();
    ASSERT_EQ(1, oe.GetIdentityCount());
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(engine.m_csWrittenArchivePath));
    // Check boxes are switched on before the window is created, and Intilize needs the window to
    // exist.
    auto makeTree = [this](CItemsTreeWnd& tree, UINT id) {
        tree.EnableCheckBoxs(TRUE);
        tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), id);
        tree.Intilize();
    };
    CItemsTreeWnd categories, mainTree, travelTree;
    makeTree(categories, 5002);
    makeTree(mainTree, 5003);
    makeTree(travelTree, 5004);
    ASSERT_EQ(0, engine.R_FillDataView(categories.m_hWnd));
    // The archived identities are counted apart from those in the registry, of which there is one
    // at this point.
    ASSERT_EQ(2, oe.GetArchivedCount());
    CDataOEIdentity* pMain = NULL;
    CDataOEIdentity* pTravel = NULL;
    for (int i = 0; i < 2; ++i) {
        // A name other than "Main Identity" lands in pTravel, so the check after the loop shows
        // that both were found.
        CDataOEIdentity* p = oe.GetArchived(i);
        (p->m_strName == "Main Identity" ? pMain : pTravel) = p;
        HTREEITEM h = FindByType(categories, 17, p->m_strName);
        ASSERT_TRUE(h != NULL);
        categories.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK);
    }
    ASSERT_TRUE(pMain != NULL && pTravel != NULL);
    EXPECT_EQ(kMainId, std::string(pMain->m_strId));
    // Each archived identity fills a tree of its own, while the categories tree holds the ticks
    // for both.
    ASSERT_TRUE(pMain->FillRestoreData(mainTree.m_hWnd));
    ASSERT_TRUE(pTravel->FillRestoreData(travelTree.m_hWnd));
    // Index 0 is Main, the one identity still in the registry.
    pMain->SetTargetIdentity(oe.GetIdentity(0));
    CString newName, newId;
    // Gives the new identity's index in the same list, or a negative number on failure. The name
    // and the GUID come back through the arguments; the GUID is needed for the expected paths
    // below.
    const int created = oe.CreateDefaultIdentity(newName, newId);
    ASSERT_LE(0, created);
    EXPECT_EQ("Kelvane Backup Identity", std::string(newName));
    pTravel->SetTargetIdentity(oe.GetIdentity(created));
    EXPECT_TRUE(oe.GetIdentity(created)->m_bTaken);

    EngineRunWindow window;
    engine.R_PreStartRestore();
    // A 0 here means that the restore has started. Its outcome is the value that the window
    // receives under 17, so that is waited for first, then the end of the run for up to ten
    // seconds.
    ASSERT_EQ(0, engine.R_StartRestore(window.Handle())) << Report();
    ASSERT_TRUE(window.WaitFor({17}));
    engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
    qxtest::PumpMessages(0);
    EXPECT_EQ(0, static_cast<int>(window.Value(17))) << Report();
    // The trees are local to this test, so the engine must not keep a pointer to one.
    engine.m_pDataView = NULL;
    engine.Zip_CloseZipFile();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();

    // Files: into Main's store, the changed Inbox kept as .xbak; into the new
    // identity's store below the local application data folder.
    const std::string newStore =
        std::string(m_local) + "\\Identities\\" + std::string(newId) + "\\Microsoft\\Outlook Express";
    // Inbox.dbx has index 1 and must hold the archived bytes again, not "changed since".
    for (size_t i = 0; i < sizeof(kStoreFiles) / sizeof(kStoreFiles[0]); ++i) {
        SCOPED_TRACE(kStoreFiles[i]);
        EXPECT_TRUE(qxtest::ReadFileBytes(m_stores[0] + "\\" + kStoreFiles[i]) == originals[i]);
        EXPECT_TRUE(qxtest::ReadFileBytes(newStore + "\\" + kStoreFiles[i]) == originals[i]);
    }
    EXPECT_EQ("changed since", qxtest::ReadFileBytes(m_stores[0] + "\\Inbox.dbx.xbak"));

    // Keys under each target's GUID.
    struct Want
    {
        // A key below HKEY_CURRENT_USER, a value name and the data as the query prints it.
        std::string key;
        const char* name;
        std::string data;
    };
    const std::string n(newId);
    // The rows with n show that Travel's contents moved under the new GUID while Username and
    // Store Root are the new identity's own: texts such as "Rule of Travel" stay as archived, and
    // only their place in the registry changes.
    const Want kWant[] = {
        {OEKey(kMainId) + "\\Rules\\Mail\\000", "Name", "Rule of Main Identity"},
        {OEKey(kMainId) + "\\signatures\\00000000", "text", "Regards, Main Identity"},
        {OEKey(kMainId) + "\\Mail", "Owner", "Main Identity"},
        {IdentityKey(kMainId) + "\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001", "Account Name",
         "Account of Main Identity"},
        // The main identity's accounts are the machine's too.
        {"Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001", "Account Name",
         "Account of Main Identity"},
        {"Software\\Microsoft\\Internet Account Manager\\Accounts\\00000009", "Account Name", "Shared"},
        {IdentityKey(kMainId) + "\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000009", "Account Name",
         "Shared"},
        {OEKey(n) + "\\Rules\\Mail\\000", "Name", "Rule of Travel"},
        {OEKey(n) + "\\Block Senders\\Mail\\Criteria\\0", "Value", "spam@Travel.example"},
        {OEKey(n) + "\\Mail", "Show Toolbar", "0x1"},
        {OEKey(n) + "\\signatures\\00000000", "text", "Regards, Travel"},
        {IdentityKey(n) + "\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001", "Account Name",
         "Account of Travel"},
        {IdentityKey(n) + "\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000009", "Account Name",
         "Shared"},
        {IdentityKey(n), "Username", "Kelvane Backup Identity"},
        {OEKey(n), "Store Root", newStore},
    };
    for (const Want& w : kWant) {
        SCOPED_TRACE(w.key);
        EXPECT_EQ(w.data, Value(w.key, w.name));
    }
    // Nothing of the archived identity's own GUID, and no doubled path.
    EXPECT_TRUE(qxtest::RegQuery("HKCU\\" + IdentityKey(kTravelId)).empty());
    HKEY h = NULL;
    // A target path put below the identity's key a second time would show up as a key Identities
    // inside it.
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, (IdentityKey(n) + "\\Identities").c_str(), 0, KEY_READ, &h));
    EXPECT_NE(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CURRENT_USER, (IdentityKey(kTravelId) + "\\Software").c_str(), 0, KEY_READ, &h));
    travelTree.DestroyWindow();
    mainTree.DestroyWindow();
    categories.DestroyWindow();
}

// Unattended, a running Outlook Express is closed without a question; one
// that stays open at the time limit stops the run with its error lines.
TEST_F(OutlookExpressRoadTest, UnattendedRunClosesOutlookExpressOrStops)
{
    CBackupManager& engine = theBackupManager;
    CMRegistryData& settings = theGlobals.m_Registry;
    // The settings and the tick are global, so they are put back at the end for the tests that
    // follow.
    const int savedTime = settings.OECloseTime;
    const int savedAuto = settings.AutoCloseOE;
    settings.OECloseTime = 1;
    // The automatic close is switched off, so it is the unattended run itself that has to close
    // the program.
    settings.AutoCloseOE = 0;
    const UINT savedTick = SetMailCloseTick(20);
    qxtest::AllowDialogs countdown;  // shown, and ends by itself
    // The first pass has a program that obeys the close, the second one that ignores it. The
    // program object belongs to one pass, so the two never run together.
    for (bool closes : {true, false}) {
        SCOPED_TRACE(closes ? "closes" : "stays");
        qxtest::MailProgram program("Outlook Express Browser Class", "Inbox - Outlook Express", closes);
        ASSERT_TRUE(program.Shown());
        m_dataView.DeleteAllItems();
        engine.FillDataView(m_dataView.m_hWnd);
        m_dataView.CheckItem(FindByType(m_dataView, 17, "Main Identity"), CItemsTreeWnd::CT_CHECK);
        // BuildSelectedItems is called directly here, so the report, the failure flag and the
        // unattended flag have to be set by hand before it.
        engine.m_arrRunReport.RemoveAll();
        engine.m_bRunFailed = FALSE;
        engine.m_bUnattendedRun = TRUE;
        CCancelAllPrompts unattended;
        CPromptHandler* pPrevious = AfxSetPromptHandler(&unattended);
        const int result = engine.BuildSelectedItems();
        // The handler is a local object, so the previous one must be back before this pass ends.
        AfxSetPromptHandler(pPrevious);
        engine.m_bUnattendedRun = FALSE;
        const std::string report = Report();
        if (closes) {
            EXPECT_EQ(0, result) << report;
            EXPECT_NE(std::string::npos, report.find("Outlook Express was closed")) << report;
            EXPECT_EQ(std::string::npos, report.find("still running")) << report;
            EXPECT_NE(std::string::npos, report.find("Identity: Main Identity")) << report;
            // The window may close before the program has ended, so its end gets up to two
            // seconds.
            EXPECT_TRUE(program.Ended(2000));
        } else {
            // The run stops with 9 and has to report both the program that is still running and
            // the failed close, the second in the wording of the resources.
            EXPECT_EQ(9, result) << report;
            EXPECT_NE(std::string::npos, report.find("Outlook Express is still running")) << report;
            EXPECT_NE(std::string::npos, report.find(qxtest::ResourceText(IDS_OE_CLOSE_FAILED_BACKUP).GetString()))
                << report;
            EXPECT_TRUE(engine.m_bRunFailed);
            // The program that ignored the close is still there: the run gives up and does not end
            // it by force.
            EXPECT_TRUE(program.Shown());
        }
        // Empties the identities, so that the second pass does not start with the items built in
        // the first.
        for (int i = 0; i < engine.m_DataOEManager.GetIdentityCount(); ++i)
            engine.m_DataOEManager.GetIdentity(i)->ClearAll();
    }
    SetMailCloseTick(savedTick);
    settings.OECloseTime = savedTime;
    settings.AutoCloseOE = savedAuto;
}
