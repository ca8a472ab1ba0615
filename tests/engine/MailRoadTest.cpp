// Whole runs of the address book, Eudora and MSN categories through the
// engine, from keys and folders of the test in the prefix: backed up
// unattended, the sources deleted or changed, restored byte for byte and, for
// MSN, the settings read back with Wine's reg.exe. The archive is left for
// Info-ZIP and Python's zipfile (program_road_check.sh).
#include <afxwin.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CItemsTreeWnd.h"
#include "CTreeItemData.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

// SetUp hands these three keys to SavedKey, and TearDown releases them again. The first two are
// used below HKEY_CURRENT_USER, the App Paths key below HKEY_LOCAL_MACHINE.
const char kWabKey[] = "Software\\Microsoft\\WAB";
const char kMsnKey[] = "Software\\Microsoft\\MSN6";
const char kEudoraAppPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Eudora.exe";
const char kStoreRoot[] = "\\MSMail\\Software\\Microsoft\\MSMail\\1.0";
const char kAlice[] = "alice@example.com";
const char kBob[] = "bob@example.org";

// Walks the rows from the root with GetNextItemEx and returns the first whose record carries the
// type. Rows without a record are passed over. NULL means there is no such row, which Restore
// turns into -2.
HTREEITEM FindByType(CItemsTreeWnd& tree, int type)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
        if (pRecord != NULL && static_cast<int>(pRecord->type) == type)
            return h;
    }
    return NULL;
}

// Returns the first row whose whole text equals the given one, case included. Mailbox rows are
// looked up without their extension, so "Bills" stands for Personal.fol\Bills.mbx.
HTREEITEM FindByText(CItemsTreeWnd& tree, const char* text)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        if (tree.GetItemText(h) == text)
            return h;
    }
    return NULL;
}

// The key is created where it is missing, and an empty name writes the key's default value. The
// size counts the terminating zero, which belongs to the data of REG_SZ and REG_EXPAND_SZ values.
void SetString(HKEY root, const std::string& key, const char* name, const std::string& value, DWORD type = REG_SZ)
{
    RegSetKeyValueA(root, key.c_str(), name, type, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

// One record serves three steps: MakeEudora writes the bytes below the data folder, the oracle
// list names them by their archive name, and the tests compare them with the file after the
// restore.
struct MailFile
{
    const char* relative;  // below the Eudora data folder
    const char* stored;    // its archive name
    std::string bytes;
};

// Every group of Eudora's data folder and nested mailboxes.
const std::vector<MailFile>& EudoraFiles()
{
    // Built on the first call and shared by all later ones, so the bytes compared after a restore
    // are the same ones that were written before the backup. The mailboxes are stored below
    // "Eduora" and the other groups below "Eudora"; both spellings are archive names and have to
    // stay as they are. 2001.MBX covers an upper-case extension two .fol folders deep.
    static const std::vector<MailFile> files = {
        {"nndbase.txt", "Eudora\\ad\\nndbase.txt", "alias friend friend@example.org\r\n"},
        {"nndbase.toc", "Eudora\\ad\\nndbase.toc", qxtest::Noise(300, 1)},
        {"eudora.ini", "Eudora\\Set\\eudora.ini", "[Settings]\r\nRealName=Test User\r\n"},
        {"signatur.pce", "Eudora\\Sig\\signatur.pce", "-- \r\nTest\r\n"},
        {"Sigs\\Work.txt", "Eudora\\Sig\\Sigs\\Work.txt", "work signature"},
        {"Nickname\\Club.txt", "Eudora\\Nick\\Nickname\\Club.txt", "alias club club@example.org"},
        {"filters.pce", "Eudora\\Filt\\filters.pce", "rule Junk"},
        {"attach\\photo.jpg", "Eudora\\Attach\\attach\\photo.jpg", qxtest::Noise(5000, 2)},
        {"usuggest.tlx", "Eudora\\Spell\\usuggest.tlx", "suggest"},
        {"lmos.dat", "Eudora\\Server\\lmos.dat", qxtest::Noise(64, 3)},
        {"rcpdbase.txt", "Eudora\\Recip\\rcpdbase.txt", "someone@example.org"},
        {"plugins\\sub\\plug.dll", "Eudora\\plug\\plugins\\sub\\plug.dll", qxtest::Noise(2000, 4)},
        {"Embedded\\logo.gif", "Eudora\\Graph\\Embedded\\logo.gif", qxtest::Noise(700, 5)},
        {"History.lst", "Eudora\\History\\History.lst", "history"},
        {"In.mbx", "Eduora\\MBX\\In.mbx", "From ???@??? Mon Jan 01 00:00:00 2001\r\nSubject: hi\r\n\r\nbody\r\n"},
        {"Out.mbx", "Eduora\\MBX\\Out.mbx", "From ???@??? Tue Jan 02 00:00:00 2001\r\n\r\nout\r\n"},
        {"Personal.fol\\Bills.mbx", "Eduora\\MBX\\Personal.fol\\Bills.mbx", qxtest::Noise(9000, 6)},
        {"Personal.fol\\Old.fol\\2001.MBX", "Eduora\\MBX\\Personal.fol\\Old.fol\\2001.MBX", "old mail"},
    };
    return files;
}

}  // namespace

// Fixture for runs that need keys, folders and windows of their own. A test first builds its
// sources with the Make methods, then lets the engine's handlers look for them, and only then
// calls Backup and Restore. The handlers live in the global engine and outlast each test, so
// TearDown has to clear them as well as the keys.
class MailRoadTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        // Both settings are global and go back in TearDown. The store path is emptied so that a
        // value already set on this machine cannot take part in the search for Eudora's data
        // folder.
        m_savedWabBackup = settings.WabSaveBackup;
        m_savedStorePath = settings.EudorasStorePath;
        settings.EudorasStorePath.Empty();
        m_local = Folder() + "\\Local";
        // Local application data now points into the test's folder. MakeMsn puts its stores below
        // the same m_local, which is how the MSN handler comes to find them.
        m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_LOCAL_APPDATA, m_local.GetString()}}));
        m_wab.reset(new qxtest::SavedKey(HKEY_CURRENT_USER, kWabKey, 0));
        m_msn.reset(new qxtest::SavedKey(HKEY_CURRENT_USER, kMsnKey, 1));
        m_eudora.reset(new qxtest::SavedKey(HKEY_LOCAL_MACHINE, kEudoraAppPath, 2));
        // A popup that is never shown; the trees and the list are child windows and need a parent.
        // If an assertion here fails, the test body is skipped but TearDown still runs, so it has
        // to cope with a missing host window.
        m_hHost = CreateWindowExA(0, "STATIC", "mail road", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
        ASSERT_TRUE(m_hHost != NULL);
        ASSERT_TRUE(m_dataView.Create(WS_CHILD, CRect(0, 0, 200, 300), CWnd::FromHandle(m_hHost), 5000));
        m_dataView.Intilize();
        NewLocalJob("MailRoad", Out(), "mail.qxr");
        // The job itself asks for no registry content, neither the whole registry nor single keys,
        // so that a run is about the chosen categories.
        Job().m_bWholeRegistry = FALSE;
        Job().m_listRegistryKeys.RemoveAll();
    }

    void TearDown() override
    {
        CBackupManager& engine = theBackupManager;
        ResetEngineRun();
        engine.R_ResetRestore();
        // The engine is global while the tree is a member of this fixture, so the pointer has to
        // go before the window and the object do.
        engine.m_pDataView = NULL;
        engine.m_bUnattendedRun = FALSE;
        engine.m_KRSEngine.m_strMsnUser.Empty();
        engine.m_KRSEngine.m_strEudoraUser.Empty();
        // Takes the place of the lambdas that the run-script test puts into the engine's hooks;
        // otherwise they would still answer for the tests that follow.
        engine.WireRunScriptHooks();
        engine.ClearAll();
        // The casts give the braced list one common type; three pointers to different handler
        // classes could not form an initializer list for the loop.
        for (CDataBase* p : {static_cast<CDataBase*>(&engine.m_DataWAB), static_cast<CDataBase*>(&engine.m_DataMSN),
                             static_cast<CDataBase*>(&engine.m_DataEudora)})
            p->ClearAll();
        // Harmless when SetUp stopped before the tree was created: a CWnd without a window just
        // returns FALSE.
        m_dataView.DestroyWindow();
        if (m_hHost != NULL)
            DestroyWindow(m_hHost);
        // Released in the reverse order of SetUp, and all before the handlers start over below. A
        // handler initialized earlier would look at the test's keys and folders instead of the
        // ones put back.
        m_eudora.reset();
        m_msn.reset();
        m_wab.reset();
        m_folders.reset();
        // What the handlers found belongs to the keys just put back.
        engine.m_DataMSN.Initialize();
        engine.m_DataEudora.ForgetDataFolder();
        engine.m_DataWAB.Initialize();
        // The address book lies below the user's profile, not in the test's folder, so it needs a
        // removal of its own. Tests that never called MakeAddressBook leave the path empty, and an
        // empty path must not reach RemoveTree.
        if (!m_wabHome.empty())
            qxtest::RemoveTree(m_wabHome);
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.WabSaveBackup = m_savedWabBackup;
        settings.EudorasStorePath = m_savedStorePath;
        EngineTestFixture::TearDown();
    }

    // The address book below the user's profile, named by WAB4 and WAB5 keys
    // with the profile's variable; WAB5's file is the address book.
    CString MakeAddressBook(const std::string& bytes)
    {
        char profile[MAX_PATH] = "";
        GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH);
        // The process id keeps runs that share a profile apart. This member holds the expanded
        // path for the test's own file access, while the registry values below hold the variable
        // unexpanded, so the handler has to expand it itself.
        m_wabHome = std::string(profile) + "\\QxMailRoad" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_wabHome.c_str(), NULL);
        const std::string tail = "\\QxMailRoad" + std::to_string(GetCurrentProcessId());
        SetString(HKEY_CURRENT_USER, std::string(kWabKey) + "\\WAB4\\Wab File Name", "",
                  "%USERPROFILE%" + tail + "\\A.wab", REG_EXPAND_SZ);
        SetString(HKEY_CURRENT_USER, std::string(kWabKey) + "\\WAB5\\Wab File Name", "",
                  "%USERPROFILE%" + tail + "\\B.wab", REG_EXPAND_SZ);
        // Gives the older book a text of its own, so a test can tell that neither backup nor
        // restore touched it.
        qxtest::WriteFileBytes(m_wabHome + "\\A.wab", "the older book");
        qxtest::WriteFileBytes(m_wabHome + "\\B.wab", bytes);
        return (m_wabHome + "\\B.wab").c_str();
    }

    // Eudora's program folder with "deudora.ini" asking for the application
    // data folder; the data folder with every group.
    CString MakeEudora()
    {
        // The handler has to follow a chain: the "Path" value leads to the program folder,
        // "deudora.ini" there has an empty DataFolder and UseAppData=1, and so the data folder is
        // Qualcomm\Eudora below application data.
        const CString program = Folder() + "\\Eudora";
        WriteBelow(program, "deudora.ini", "[Settings]\r\nDataFolder=\r\nUseAppData=1\r\n");
        SetString(HKEY_LOCAL_MACHINE, kEudoraAppPath, "Path", std::string(program));
        const CString data = Folder() + "\\AppData\\Qualcomm\\Eudora";
        for (const MailFile& f : EudoraFiles())
            WriteBelow(data, f.relative, f.bytes);
        // Two files that must stay out of the archive: a text file inside a mailbox folder, and a
        // signature one folder below Sigs. Depth alone does not exclude a file, since
        // plugins\sub\plug.dll is expected to be stored.
        WriteBelow(data, "Personal.fol\\notes.txt", "not a mailbox");
        WriteBelow(data, "Sigs\\Deep\\skipped.txt", "below a plain folder");
        return data;
    }

    // Two users sharing one data folder, each with a store root.
    CString MakeMsn()
    {
        // Every value contains the user's name, so a value restored to the wrong user, or not
        // restored at all, shows up in a comparison.
        for (const char* user : {kAlice, kBob}) {
            const std::string key = std::string(kMsnKey) + "\\Users\\" + user;
            SetString(HKEY_CURRENT_USER, key, "GUID", std::string("{guid-of-") + user + "}");
            SetString(HKEY_CURRENT_USER, key, "Rules", std::string("rules of ") + user);
            SetString(HKEY_CURRENT_USER, key + kStoreRoot, "Store Root", std::string("C:\\old\\") + user);
        }
        const CString db = m_local + "\\Microsoft\\MSN\\db";
        WriteBelow(db, "alice-example-com.sdf", qxtest::Noise(12000, 7));
        WriteBelow(db, "ALICE-Example-Com-2.sdf", "second store");
        WriteBelow(db, "bob-example-org.sdf", "bob's store");
        WriteBelow(db, "old-alice-example-com.sdf", "only contains the prefix");
        WriteBelow(db, "alice-example-com.txt", "not a store");
        return db;
    }

    // An unattended backup of the categories; the result of code 6.
    int Backup(std::vector<int> types) { return UnattendedBackup(m_dataView, types); }

    // Restores the categories as their pages leave them; prepare may change
    // the pages' choices first. The result of code 17.
    int Restore(std::vector<int> types, const std::function<void(CItemsTreeWnd&, CCheckListCtrl&)>& prepare = nullptr)
    {
        // Goes through the restore as its pages would: open the archive last written, fill the
        // category tree, tick each category and fill its page, then run. The result tells where it
        // ended: 1000 and up for opening, 2000 and up for filling the tree, -2 to -5 for a missing
        // row or a page that failed, and otherwise the run's own code.
        CBackupManager& engine = theBackupManager;
        engine.R_InitializeRestore();
        // Uses the path the engine noted at its last backup, so a backup has to come first.
        // Several restores may follow one backup.
        int code = engine.R_OpenFile(engine.m_csWrittenArchivePath);
        if (code != 0)
            return 1000 + code;
        CItemsTreeWnd categories, eudora;
        for (CItemsTreeWnd* pTree : {&categories, &eudora}) {
            pTree->EnableCheckBoxs(TRUE);
            pTree->Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost),
                          pTree == &categories ? 5002 : 5003);
            pTree->Intilize();
        }
        CCheckListCtrl msn;
        msn.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 200, 100), WS_CHILD | LVS_REPORT, 5012);
        msn.AddColumn("MSN Data", 150);
        msn.EnableCheckBoxes(TRUE);
        code = engine.R_FillDataView(categories.m_hWnd);
        int result = code != 0 ? 2000 + code : 0;
        // A failure does not end the loop; a later one overwrites the result. The handlers' pages
        // are filled from the archive, so this has to come after R_OpenFile.
        for (int type : types) {
            HTREEITEM h = FindByType(categories, type);
            if (h == NULL)
                result = -2;
            else
                categories.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK);
            if (type == CDataWAB::kType && !engine.m_DataWAB.FillRestoreData())
                result = -3;
            if (type == CDataEudora::kType && !engine.m_DataEudora.FillRestoreData(eudora.m_hWnd))
                result = -4;
            if (type == CDataMSN::kType && !engine.m_DataMSN.FillRestoreData(msn.m_hWnd))
                result = -5;
        }
        // Called once the pages are filled, because filling sets the ticks that prepare wants to
        // change. It is skipped after a failure, when the pages may be incomplete.
        if (result == 0 && prepare)
            prepare(eudora, msn);
        if (result == 0)
            result = RunRestore();
        // The trees and the list are locals, so the engine must let go of its view before they are
        // destroyed.
        engine.m_pDataView = NULL;
        msn.DestroyWindow();
        eudora.DestroyWindow();
        categories.DestroyWindow();
        engine.Zip_CloseZipFile();
        return result;
    }

    static std::string Report() { return RunReport(); }

    static std::string Value(const std::string& key, const char* name)
    {
        const auto values = qxtest::RegQuery("HKEY_CURRENT_USER\\" + key);
        const auto it = values.find(name);
        return it != values.end() ? it->second.data : "<none>";
    }

    CString m_local;
    std::string m_wabHome;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_folders;
    // Held by pointer so that TearDown can choose the moment they are released instead of leaving
    // it to the fixture's destructor.
    std::unique_ptr<qxtest::SavedKey> m_wab, m_msn, m_eudora;
    HWND m_hHost = NULL;
    CItemsTreeWnd m_dataView;
    int m_savedWabBackup = 1;
    CString m_savedStorePath;
};

// One run of all three: the archive holds what the handlers name, and every
// file comes back as it was after the sources went; the restored MSN user's
// store root is gone, the other user's kept.
TEST_F(MailRoadTest, AddressBookEudoraAndMsnComeBackWhole)
{
    CBackupManager& engine = theBackupManager;
    const std::string book = qxtest::Noise(30000, 11);
    const CString wab = MakeAddressBook(book);
    const CString eudora = MakeEudora();
    const CString db = MakeMsn();
    // The handlers look up their sources here, so this has to come after the three Make calls.
    engine.m_DataWAB.Initialize();
    engine.m_DataEudora.Initialize();
    engine.m_DataMSN.Initialize();
    ASSERT_TRUE(engine.m_DataMSN.IsAvailable());
    ASSERT_TRUE(engine.m_DataEudora.IsAvailable());
    EXPECT_STREQ(eudora, engine.m_DataEudora.GetDataFolder());
    EXPECT_STREQ(wab, engine.m_DataWAB.GetFilePath());
    ASSERT_EQ(2, engine.m_DataMSN.GetUserCount());
    // The order in which the users are listed is not taken for granted. The choice of Alice
    // matters: the backup stores the current user's files only, which is why Bob's store is
    // expected to be absent. An index of -1 asks for the current user.
    const int alice = engine.m_DataMSN.GetSignInName(0) == kAlice ? 0 : 1;
    engine.m_DataMSN.SetCurrentUser(alice);
    EXPECT_EQ(std::string("{guid-of-") + kAlice + "}", std::string(engine.m_DataMSN.GetUserGUID(-1)));

    ASSERT_EQ(0, Backup({15, 28, 64})) << Report();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();

    // With the variable set, the archive and a description of it are left for the outside check.
    // Each line of entries.txt is an archive name, a tab and the file that holds the expected
    // bytes: content0 is the address book, content1 to content18 are Eudora's files, content19 and
    // content20 Alice's stores. absent.txt lists names that must not occur.
    const char* pOracle = getenv("QX_MAIL_ORACLE");
    if (pOracle != NULL && *pOracle != '\0') {
        const std::string dir = pOracle;
        SHCreateDirectoryExA(NULL, dir.c_str(), NULL);
        CopyFileA(engine.m_csWrittenArchivePath, (dir + "\\mail.qxr").c_str(), FALSE);
        std::vector<std::pair<std::string, std::string>> stored = {{"Wab\\B.wab", book}};
        for (const MailFile& f : EudoraFiles())
            stored.push_back({f.stored, f.bytes});
        // Read from disk, so this block has to run before the sources are removed below.
        stored.push_back({"WinSet\\MSN\\alice-example-com.sdf", qxtest::ReadFileBytes(std::string(db) + "\\alice-example-com.sdf")});
        stored.push_back({"WinSet\\MSN\\ALICE-Example-Com-2.sdf", "second store"});
        std::string entries;
        for (size_t i = 0; i < stored.size(); ++i) {
            const std::string file = "content" + std::to_string(i);
            qxtest::WriteFileBytes(dir + "\\" + file, stored[i].second);
            entries += stored[i].first + "\t" + file + "\n";
        }
        qxtest::WriteFileBytes(dir + "\\entries.txt", entries);
        qxtest::WriteFileBytes(dir + "\\absent.txt",
                               "Wab\\A.wab\nWinSet\\MSN\\bob-example-org.sdf\nWinSet\\MSN\\old-alice-example-com.sdf\n"
                               "WinSet\\MSN\\alice-example-com.txt\nEduora\\MBX\\Personal.fol\\notes.txt\n"
                               "Eudora\\Sig\\Sigs\\Deep\\skipped.txt\n");
        qxtest::WriteFileBytes(dir + "\\members.txt", "wab.kdat\neduora.xdat\nmsn.kdat\nMSN\\Set\\MSNSettings.reg\n");
    }

    // The sources go; Alice's settings change; the address book is replaced.
    qxtest::RemoveTree(std::string(eudora));
    qxtest::RemoveTree(std::string(db));
    // The restore should find an existing book here and, with WabSaveBackup at 1, keep it as
    // .xbak. The text differs from the stored book so that the two cannot be confused.
    qxtest::WriteFileBytes(std::string(wab), "a newer book");
    const std::string aliceKey = std::string(kMsnKey) + "\\Users\\" + kAlice;
    const std::string bobKey = std::string(kMsnKey) + "\\Users\\" + kBob;
    SetString(HKEY_CURRENT_USER, aliceKey, "Rules", "changed");
    theGlobals.m_Registry.WabSaveBackup = 1;

    ASSERT_EQ(0, Restore({15, 28, 64})) << Report();
    for (const MailFile& f : EudoraFiles()) {
        SCOPED_TRACE(f.relative);
        EXPECT_TRUE(qxtest::ReadFileBytes(std::string(eudora) + "\\" + f.relative) == f.bytes);
    }
    // The folder was removed as a whole and this file was never stored, so nothing could bring it
    // back. The same reasoning holds for Bob's store further down.
    EXPECT_FALSE(PathExists(eudora + "\\Personal.fol\\notes.txt"));
    EXPECT_TRUE(qxtest::ReadFileBytes(std::string(wab)) == book);
    EXPECT_EQ("a newer book", qxtest::ReadFileBytes(std::string(wab) + ".xbak"));
    EXPECT_EQ("the older book", qxtest::ReadFileBytes(m_wabHome + "\\A.wab"));
    EXPECT_EQ("second store", qxtest::ReadFileBytes(std::string(db) + "\\ALICE-Example-Com-2.sdf"));
    EXPECT_FALSE(PathExists(db + "\\bob-example-org.sdf"));
    // The stored value has replaced "changed". Alice's key was never deleted, so a missing store
    // root means that the restore removed it, while Bob's untouched value shows that it did so for
    // the restored user alone.
    EXPECT_EQ("rules of alice@example.com", Value(aliceKey, "Rules"));
    EXPECT_EQ("<none>", Value(aliceKey + kStoreRoot, "Store Root"));
    EXPECT_EQ("C:\\old\\bob@example.org", Value(bobKey + kStoreRoot, "Store Root"));
}

// The address book's restore follows the setting for the old file, and
// without an address book on this computer nothing is written anywhere.
TEST_F(MailRoadTest, AddressBookRestoreKeepsOrReplacesTheExistingFile)
{
    CBackupManager& engine = theBackupManager;
    const CString wab = MakeAddressBook("stored book");
    engine.m_DataWAB.Initialize();
    ASSERT_EQ(0, Backup({15})) << Report();

    struct Case
    {
        const char* name;
        int saveBackup;
        bool registered;
        int want;
        const char* wantBackup;  // NULL: no ".xbak"
    };
    // The rows run in order against one archive. The unregistered row has to stay last, because it
    // deletes the key and nothing in the loop creates it again.
    const Case cases[] = {
        {"kept as .xbak", 1, true, 0, "current book"},
        {"overwritten", 0, true, 0, NULL},
        {"no address book here", 1, false, 1, NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the same state: the current book in place and no .xbak from the
        // round before, which would otherwise pass for a fresh one.
        qxtest::WriteFileBytes(std::string(wab), "current book");
        DeleteFileA(wab + ".xbak");
        theGlobals.m_Registry.WabSaveBackup = c.saveBackup;
        if (!c.registered)
            RegDeleteTreeA(HKEY_CURRENT_USER, kWabKey);
        // The handler has to look again after the key may have gone; without this the last row
        // would still work with the path found earlier.
        engine.m_DataWAB.Initialize();
        EXPECT_EQ(c.want, Restore({15})) << Report();
        EXPECT_EQ(c.registered ? "stored book" : "current book", qxtest::ReadFileBytes(std::string(wab)));
        // ReadFileBytes gives "<missing>" for a file that does not exist, so a NULL in the table
        // becomes a check that no .xbak was written.
        EXPECT_EQ(c.wantBackup != NULL ? c.wantBackup : "<missing>", qxtest::ReadFileBytes(std::string(wab) + ".xbak"));
        if (!c.registered) {
            EXPECT_NE(std::string::npos, Report().find("No address book is registered on this computer")) << Report();
        }
    }

    // Viewing extracts the stored book once while the copy lasts.
    engine.R_InitializeRestore();
    // The address book key is gone since the last row, so viewing works from the archive alone.
    ASSERT_EQ(0, engine.R_OpenFile(engine.m_csWrittenArchivePath));
    ASSERT_TRUE(engine.m_DataWAB.FillRestoreData());
    EXPECT_STREQ("B.wab", engine.m_DataWAB.GetBackedUpFileName());
    const CString first = engine.m_DataWAB.GetExtractedFile();
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_EQ("stored book", qxtest::ReadFileBytes(std::string(first)));
    // The mark shows whether the copy is reused: a second extraction would write "stored book"
    // over it. Once the copy is deleted, the next call has to extract again and the stored text is
    // back.
    qxtest::WriteFileBytes(std::string(first), "marked");
    EXPECT_STREQ(first, engine.m_DataWAB.GetExtractedFile());
    EXPECT_EQ("marked", qxtest::ReadFileBytes(std::string(first))) << "not extracted again";
    DeleteFileA(first);
    EXPECT_EQ("stored book", qxtest::ReadFileBytes(std::string(engine.m_DataWAB.GetExtractedFile())));
    engine.Zip_CloseZipFile();
}

// Eudora's data folder from its program's "deudora.ini".
TEST_F(MailRoadTest, EudoraDataFolderComesFromItsIniFile)
{
    struct Case
    {
        const char* name;
        const char* ini;  // NULL: no App Paths key
        std::string want;
    };
    const std::string appData = std::string(Folder()) + "\\AppData\\Qualcomm\\Eudora";
    const Case cases[] = {
        {"data folder named", "[Settings]\r\nDataFolder=D:\\Mail\\Eudora\r\nUseAppData=1\r\n", "D:\\Mail\\Eudora"},
        {"application data", "[Settings]\r\nDataFolder=\r\nUseAppData=1\r\n", appData},
        {"neither", "[Settings]\r\nUseAppData=0\r\n", ""},
        {"not installed", NULL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round starts without the key, so the row with no ini file really sees a computer
        // without Eudora and not the key of the row before.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kEudoraAppPath);
        if (c.ini != NULL) {
            const CString program = Folder() + "\\Program";
            WriteBelow(program, "deudora.ini", c.ini);
            SetString(HKEY_LOCAL_MACHINE, kEudoraAppPath, "Path", std::string(program));
        }
        // A new handler has nothing remembered from earlier rounds. The engine's own handler lives
        // on, so it has to be told to forget its folder before the tree is filled.
        CDataEudora handler;
        EXPECT_EQ(c.want, std::string(handler.GetDataFolder()));
        EXPECT_EQ(!c.want.empty(), handler.IsAvailable() != FALSE);
        // The main data tree offers Eudora only where it is.
        theBackupManager.m_DataEudora.ForgetDataFolder();
        m_dataView.DeleteAllItems();
        theBackupManager.FillDataView(m_dataView.m_hWnd);
        // The row exists in either case, otherwise FindByType would return NULL. What changes is
        // its box: fixed when no data folder was found, free to tick when there is one.
        EXPECT_EQ(c.want.empty() ? CItemsTreeWnd::CHECK_FIXED : CItemsTreeWnd::CHECK_UNCHECKED,
                  m_dataView.GetItemCheckState(FindByType(m_dataView, 28)));
    }
}

// A partial Eudora restore puts back only the ticked mailbox and group; full
// restore takes every stored item whatever is ticked.
TEST_F(MailRoadTest, EudoraPartialAndFullRestore)
{
    CBackupManager& engine = theBackupManager;
    const CString eudora = MakeEudora();
    engine.m_DataEudora.Initialize();
    ASSERT_EQ(0, Backup({28})) << Report();
    // Both rounds use one archive and the same two ticks and differ only in SetRestoreAll. Round 0
    // brings back eudora.ini and Personal.fol\Bills.mbx, round 1 all 18 files.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "partial" : "full");
        qxtest::RemoveTree(std::string(eudora));
        ASSERT_EQ(0, Restore({28}, [round](CItemsTreeWnd& tree, CCheckListCtrl&) {
            // A filled page starts with its items ticked, so they are cleared before the two
            // wanted ones are set. The lambda returns nothing because ASSERT_TRUE requires that; a
            // failed one leaves the lambda, not Restore.
            tree.UnCheckAll();
            HTREEITEM hBills = FindByText(tree, "Bills");
            HTREEITEM hSettings = FindByText(tree, "Eudora Settings");
            ASSERT_TRUE(hBills != NULL && hSettings != NULL);
            tree.CheckItem(hBills, CItemsTreeWnd::CT_CHECK);
            tree.CheckItem(hSettings, CItemsTreeWnd::CT_CHECK);
            theBackupManager.m_DataEudora.SetRestoreAll(round == 1);
        })) << Report();
        for (const MailFile& f : EudoraFiles()) {
            SCOPED_TRACE(f.relative);
            const bool want = round == 1 || std::string(f.relative) == "eudora.ini" ||
                              std::string(f.relative) == "Personal.fol\\Bills.mbx";
            const std::string bytes = qxtest::ReadFileBytes(std::string(eudora) + "\\" + f.relative);
            // The folder was removed before the restore, so a file that was not chosen has to be
            // missing altogether.
            EXPECT_TRUE(want ? bytes == f.bytes : bytes == "<missing>");
        }
    }
}

// Run-script values for MSN and Eudora, a damaged selection file, a stop.
TEST_F(MailRoadTest, RunScriptUsersDamagedSelectionsAndStops)
{
    CBackupManager& engine = theBackupManager;
    const CString eudora = MakeEudora();
    MakeMsn();
    const CString other = Folder() + "\\OtherMail";
    WriteBelow(other, "In.mbx", "other inbox");
    WriteBelow(other, "eudora.ini", "[Settings]\r\n");
    engine.m_DataEudora.Initialize();
    engine.m_DataMSN.Initialize();
    // With these two hooks the engine takes the job for one defined by a run script that selects
    // Eudora and MSN. They are set before the tree is filled and before the handlers build their
    // items.
    engine.m_fnIsScriptDefinedJob = [] { return TRUE; };
    engine.m_fnScriptSelectsItem = [](int type, const CString&, DWORD_PTR) { return type == 28 || type == 64; };
    engine.FillDataView(m_dataView.m_hWnd);
    engine.m_bUnattendedRun = TRUE;

    struct MsnCase
    {
        const char* user;
        int want;
        const char* wantUser;  // the current user afterwards
        bool wantError;
    };
    // The rows build on each other. The first finds Bob although the case differs, "Default" keeps
    // whoever is current, and the unknown user gives 6 and an error but leaves Bob in place. In
    // another order the expected users would change.
    const MsnCase msnCases[] = {
        {"BOB@Example.ORG", 0, kBob, false},
        {"Default", 0, kBob, false},
        {"nobody@example.net", 6, kBob, true},
    };
    for (const MsnCase& c : msnCases) {
        SCOPED_TRACE(c.user);
        // Report and failure flag add up over calls, so both are cleared for each row; the error
        // of one row would otherwise count for the next.
        engine.m_arrRunReport.RemoveAll();
        engine.m_bRunFailed = FALSE;
        engine.m_KRSEngine.m_strMsnUser = c.user;
        EXPECT_EQ(c.want, engine.m_DataMSN.BuildSelectedItems());
        EXPECT_STREQ(c.wantUser, engine.m_DataMSN.GetSignInName(-1));
        EXPECT_EQ(c.wantError, engine.m_bRunFailed != FALSE);
        EXPECT_EQ(c.wantError, Report().find("Failed to locate MSN user: nobody@example.net") != std::string::npos)
            << Report();
        if (c.want == 0) {
            ASSERT_EQ(2, engine.m_DataMSN.GetItemCount()) << "Bob's store and settings";
            EXPECT_STREQ("WinSet\\MSN\\bob-example-org.sdf", engine.m_DataMSN.m_arrItems[0]->GetArchivePath());
        }
    }

    struct EudoraCase
    {
        const char* folder;
        CString wantFolder;
    };
    const EudoraCase eudoraCases[] = {
        {"default", eudora},
        {"DEFAULT", eudora},
        {"", CString()},
    };
    // The last two rows expect a folder known only at run time, so they are appended to a copy of
    // the table. Their NULL marks that the loop supplies the text.
    std::vector<EudoraCase> cases(std::begin(eudoraCases), std::end(eudoraCases));
    cases.push_back({NULL, other});
    cases.push_back({NULL, other});
    const std::string otherText = std::string(other);
    const std::string inbox = otherText + "\\in.mbx";
    for (size_t i = 0; i < cases.size(); ++i) {
        // The index decides what a NULL row means: row 3 passes the folder itself, row 4 a mailbox
        // inside it, written "in.mbx" although the file is In.mbx. Both have to lead to the same
        // folder. A row added in front would shift these numbers.
        const std::string folder = cases[i].folder != NULL ? cases[i].folder : i == 3 ? otherText : inbox;
        SCOPED_TRACE(folder);
        engine.m_KRSEngine.m_strEudoraUser = folder.c_str();
        const int result = engine.m_DataEudora.BuildSelectedItems();
        if (cases[i].wantFolder.IsEmpty()) {
            EXPECT_EQ(6, result);
            continue;
        }
        EXPECT_EQ(0, result) << Report();
        EXPECT_STREQ(cases[i].wantFolder, engine.m_DataEudora.GetTreeFolder());
        EXPECT_GT(engine.m_DataEudora.GetItemCount(), 0);
    }

    // Damaged selection files leave every row and item as filled.
    engine.m_bUnattendedRun = FALSE;
    // From here on the selection comes from the job's files and no longer from a script, so the
    // hooks and both user values are put back first.
    engine.WireRunScriptHooks();
    engine.m_KRSEngine.m_strEudoraUser.Empty();
    engine.m_KRSEngine.m_strMsnUser.Empty();
    engine.m_arrRunReport.RemoveAll();
    // The lengths are given because the bytes contain zeros; built from the bare literal, the
    // string would end at the first one. The second text is 4 bytes and the 8 of " garbage", which
    // makes 12.
    qxtest::WriteFileBytes(std::string(Job().GetJobFilePath("msn.xsel", TRUE)), std::string("\x05\x00\xff\xff\xff", 5));
    qxtest::WriteFileBytes(std::string(Job().GetJobFilePath("Eudora.xsel", TRUE)), std::string("\x01\x00\x00\x7f garbage", 12));
    CCheckListCtrl list;
    list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 200, 100), WS_CHILD | LVS_REPORT, 5012);
    list.AddColumn("MSN Data", 150);
    list.EnableCheckBoxes(TRUE);
    // Damage is reported but is no failure: the result is 0 and both of Alice's or Bob's rows keep
    // the ticks that filling gave them.
    EXPECT_EQ(0, engine.m_DataMSN.FillBackupData(list.m_hWnd));
    EXPECT_EQ(2, list.GetCheckedCount());
    CItemsTreeWnd tree;
    tree.EnableCheckBoxs(TRUE);
    tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5003);
    tree.Intilize();
    EXPECT_EQ(0, engine.m_DataEudora.FillBackupData(tree.m_hWnd, CString()));
    EXPECT_TRUE(tree.IsItemChecked(tree.GetRootItem()));
    const std::string report = Report();
    EXPECT_NE(std::string::npos, report.find("Ignored the damaged selection file msn.xsel")) << report;
    EXPECT_NE(std::string::npos, report.find("Ignored the damaged selection file Eudora.xsel")) << report;

    // A stop ends both with 9 and no item list.
    engine.m_evVerifyStop.Set();
    // One Set serves both calls, as the event is still signalled for the second. It is reset
    // afterwards because the engine outlives this test and would stop later work.
    EXPECT_EQ(9, engine.m_DataMSN.BuildSelectedItems());
    EXPECT_EQ(9, engine.m_DataEudora.BuildSelectedItems());
    engine.m_evVerifyStop.Reset();
    list.DestroyWindow();
    tree.DestroyWindow();
}
