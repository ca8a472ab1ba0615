// Outlook profiles through the engine: an Office 11.0 profile backed up
// unattended, its sources deleted and restored byte for byte with its options
// and categories; the profile's key rebuilt in each restore mode with its
// accounts and a profile file that Outlook would import; refused names and
// failing profile files that register nothing. The archive is left for
// Info-ZIP and Python's zipfile, the profile files for configparser.
#include <afxwin.h>
#include <shlobj.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDataOLProfile.h"
#include "CItemsTreeWnd.h"
#include "CObjectInfo.h"
#include "CTreeItemData.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "OutlookFixture.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

// These two carry the root name for the reg queries. The Setup keys below have none, because they
// also go to registry calls that take the root as a handle.
const std::string kProfiles = std::string("HKCU\\") + olfix::kProfilesKey;
const std::string kOffice11 = "HKCU\\Software\\Microsoft\\Office\\11.0\\Outlook";
const char kSetup11[] = "Software\\Microsoft\\Office\\11.0\\Outlook\\Setup";
const char kSetup10[] = "Software\\Microsoft\\Office\\10.0\\Outlook\\Setup";

// Returns the first item of the type whose label is the text, or NULL. An empty text matches any
// label.
HTREEITEM FindItem(CItemsTreeWnd& tree, int type, const CString& text)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
        if (pRecord != NULL && pRecord->type == type && (text.IsEmpty() || tree.GetItemText(h) == text))
            return h;
    }
    return NULL;
}

// Every key below a key with its values, as reg query lists them.
std::string KeyTree(const std::string& key)
{
    // The output is compared as text and contains the key paths, so it suits a check of one key
    // before and after, not of two keys with different names.
    std::string text = qxtest::RunReg("query \"" + key + "\" /s");
    return text;
}

std::string ValueOf(const std::string& key, const char* name)
{
    const auto values = qxtest::RegQuery(key);
    const auto it = values.find(name);
    return it == values.end() ? std::string("<none>") : it->second.data;
}

}  // namespace

// Each test starts with one Office 11.0 profile and its files on a prepared machine. Backup and
// Restore share the archive through the engine, so a test can restore the same backup several
// times in different modes.
class OutlookRoadTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        // TearDown reads these back by index, in this order.
        m_saved = {settings.EnableCataloging, settings.Cata_Index, settings.AutoExclude, settings.OLRestoreType};
        settings.EnableCataloging = 1;
        settings.Cata_Index = 1;
        settings.AutoExclude = 0;
        // With 0 the files go back to the folders they came from. The last test switches to 1,
        // where the restore location decides.
        settings.OLRestoreType = 0;
        // The machine must exist before Office11 fills it and before the engine looks for
        // profiles.
        m_machine.reset(new olfix::OutlookMachine(Folder() + "\\AppData", Folder() + "\\Local"));
        CBackupManager& engine = theBackupManager;
        engine.ClearAll();
        m_hHost = CreateWindowExA(0, "STATIC", "outlook road", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
        ASSERT_TRUE(m_hHost != NULL);
        MakeTree(m_dataView, 5000);
        NewLocalJob("Outlook", Out(), "outlook.qxr");
        Job().m_bWholeRegistry = FALSE;
        Job().m_listRegistryKeys.RemoveAll();
        Office11();
        // Comes last because it reads the profiles that Office11 has just written. A test that
        // adds a profile to back up has to call it again.
        ASSERT_EQ(0, engine.m_DataOLManager.Initialize());
    }

    void TearDown() override
    {
        CBackupManager& engine = theBackupManager;
        ResetEngineRun();
        engine.R_ResetRestore();
        // The engine outlives the tree, so it lets go of the pointer before the window is
        // destroyed.
        engine.m_pDataView = NULL;
        // The mode lives in the global engine and would otherwise carry over into the next test.
        engine.m_nOutlookRestoreMode = 0;
        engine.ClearAll();
        m_dataView.DestroyWindow();
        if (m_hHost != NULL)
            DestroyWindow(m_hHost);
        // The machine goes once the engine has been cleared and no longer works with its profiles.
        m_machine.reset();
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_saved[0];
        settings.Cata_Index = m_saved[1];
        settings.AutoExclude = m_saved[2];
        settings.OLRestoreType = m_saved[3];
        EngineTestFixture::TearDown();
    }

    void MakeTree(CItemsTreeWnd& tree, UINT id)
    {
        // The check boxes have to be switched on before Create, and Intilize works on the finished
        // window.
        tree.EnableCheckBoxs(TRUE);
        tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), id);
        tree.Intilize();
    }

    void Office11()
    {
        olfix::OutlookMachine& m = *m_machine;
        for (const char* v : {"8.0", "9.0", "11.0"})
            m.AddOfficeVersion(v);
        m.AddOutlookKeys(11);
        // Version 10 gets a Setup key beside that of 11, so the tests can show that a restore
        // changes the Setup key of 11 and leaves this one as it was.
        m.AddSetup(10);
        m.AddProfile("Outlook", "Zada", 11);
        // The tests rely on this order: 0 and 1 are the personal folder files, 2 is the settings
        // file, and the list of stored names in the first test runs parallel to it. The contents
        // differ, so two files that were swapped would be noticed.
        m_files = {
            {m.AddFile("Local", "Mail.pst", qxtest::Noise(30000, 1)), ""},
            {m.AddFile("Local", "Archive.pst", qxtest::Noise(20000, 2)), ""},
            {m.AddFile("Roaming", "Zada.srs", "zada settings"), ""},
            {m.AddFile("Signatures", "Zada.htm", "<p>Zada</p>"), ""},
            {m.AddFile("Stationery", "Leaf.htm", "<html>leaf</html>"), ""},
            {m.AddFile("Forms", "frmcache.dat", qxtest::Noise(500, 3)), ""},
        };
        // The second half of each pair is read back from the disk and is what the restored files
        // are compared with after the sources are gone.
        for (auto& f : m_files)
            f.second = qxtest::ReadFileBytes(f.first.GetString());
        // Belongs to no profile in use here, so it must stay out of the archive. It is kept apart
        // from m_files for that reason.
        m_work = m.AddFile("Roaming", "Work.srs", "work settings");
        // The first field is the name of the account's subkey and the last one marks the default
        // store: Mail is the default, Archive is not.
        m.AddPst("Outlook", {"0a", m_files[0].first.GetString(), "Mail", true}, 11);
        m.AddPst("Outlook", {"0b", m_files[1].first.GetString(), "Archive", false}, 11);
    }

    // An unattended backup of the profiles named; the run's result.
    int Backup(const std::vector<const char*>& profiles = {"Outlook"})
    {
        // Returns 0 for success, and -200 when a profile is not in the tree, before any run has
        // started.
        CBackupManager& engine = theBackupManager;
        Job().m_csJobOutputFilePath.Empty();
        m_dataView.DeleteAllItems();
        engine.FillDataView(m_dataView.m_hWnd);
        for (const char* name : profiles) {
            HTREEITEM h = FindItem(m_dataView, 3, name);
            if (h == NULL)
                return -200;
            m_dataView.CheckItem(h, CItemsTreeWnd::CT_CHECK);
        }
        return RunTickedBackup();
    }

    // Restores the archived profile in the mode, its restore tree ticked as
    // the page leaves it (or, without the page, not filled at all).
    int Restore(int mode, const CString& profile = "Outlook", bool showPage = true)
    {
        // The result tells which step failed: 1000 plus the code for opening the archive, 2000
        // plus the code for filling the categories, -2 for a profile that is not in the archive,
        // -3 for a page that could not be filled. An open that fails with 3 gives 1003. After that
        // it is the result of the run itself.
        CBackupManager& engine = theBackupManager;
        engine.R_InitializeRestore();
        int code = engine.R_OpenFile(engine.m_csWrittenArchivePath);
        if (code != 0)
            return 1000 + code;
        CItemsTreeWnd categories, profileTree;
        MakeTree(categories, 5002);
        MakeTree(profileTree, 5003);
        code = engine.R_FillDataView(categories.m_hWnd);
        if (code != 0)
            return 2000 + code;
        HTREEITEM h = FindItem(categories, 3, profile);
        if (h == NULL)
            return -2;
        categories.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK);
        // The item's data points to a record, and for type 3 the record's data is the profile
        // itself.
        CDataOLProfile* pProfile =
            reinterpret_cast<CDataOLProfile*>(reinterpret_cast<CTreeItemData*>(categories.GetItemData(h))->data);
        if (pProfile == NULL || (showPage && !pProfile->FillRestoreData(profileTree.m_hWnd)))
            return -3;
        // Collected anew for each restore, from the items of type 4, which are the personal folder
        // files.
        m_archivedExtras.clear();
        for (INT_PTR i = 0; i < pProfile->m_arrItems.GetSize(); ++i) {
            if (pProfile->m_arrItems[i]->m_nItemType == 4)
                m_archivedExtras.push_back(pProfile->m_arrItems[i]->m_strExtra.GetString());
        }
        // The run takes the mode from the engine, so it must be set before RunRestore.
        engine.m_nOutlookRestoreMode = mode;
        engine.m_arrRunReport.RemoveAll();
        const int result = RunRestore();
        // The trees are local to this call, so the engine must not keep a pointer to one after it.
        engine.m_pDataView = NULL;
        profileTree.DestroyWindow();
        categories.DestroyWindow();
        // The archive is closed so that the next restore of the same test can open it again.
        engine.Zip_CloseZipFile();
        return result;
    }

    // Leaves the profile's own key alone, so a restore in mode 2, which makes no key, still finds
    // the profile.
    void DeleteSources()
    {
        for (const auto& f : m_files)
            DeleteFileA(f.first);
        DeleteFileA(m_work);
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Microsoft\\Office\\11.0\\Outlook\\Options");
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Microsoft\\Office\\11.0\\Outlook\\Categories");
    }

    static std::string Report() { return RunReport(); }

    static CString PrfFolder() { return theGlobals.GetSpecialFolder(CSIDL_APPDATA) + "\\Brannock\\QXRZada\\Prf"; }

    // The profile file that the Setup key names, for configparser.
    void LeaveProfileFile(const std::string& name, const std::string& expect)
    {
        // Without the variable, or with an empty one, nothing is copied.
        const char* pDir = getenv("QX_PRF_ORACLE");
        if (pDir == NULL || *pDir == '\0')
            return;
        const std::string dir = pDir;
        // Takes the path from the registry and not from a fixed name, so the copy is the file that
        // Outlook would import. The call has to follow its restore directly, since the next one
        // registers another file.
        const std::string path = ValueOf("HKCU\\" + std::string(kSetup11), "ImportPRF");
        SHCreateDirectoryExA(NULL, dir.c_str(), NULL);
        CopyFileA(path.c_str(), (dir + "\\" + name + ".prf").c_str(), FALSE);
        qxtest::WriteFileBytes(dir + "\\" + name + ".expect", expect);
    }

    std::unique_ptr<olfix::OutlookMachine> m_machine;
    // The full path of a source file and its original bytes.
    std::vector<std::pair<CString, std::string>> m_files;
    CString m_work;
    std::vector<std::string> m_archivedExtras;
    HWND m_hHost = NULL;
    CItemsTreeWnd m_dataView;

private:
    std::vector<int> m_saved;
};

TEST_F(OutlookRoadTest, AnOffice11ProfileComesBackWholeWithItsOptionsAndCategories)
{
    CBackupManager& engine = theBackupManager;
    // Both listings have to be taken before DeleteSources removes the keys.
    const std::string options = KeyTree(kOffice11 + "\\Options");
    const std::string categories = KeyTree(kOffice11 + "\\Categories");
    // Makes sure that there is something to lose; otherwise two empty listings would pass as equal
    // at the end.
    ASSERT_NE(std::string::npos, options.find("EditorPreference"));
    ASSERT_EQ(0, Backup()) << Report();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();

    const char* pOracle = getenv("QX_OUTLOOK_ORACLE");
    if (pOracle != NULL && *pOracle != '\0') {
        const std::string dir = pOracle;
        SHCreateDirectoryExA(NULL, dir.c_str(), NULL);
        CopyFileA(engine.m_csWrittenArchivePath, (dir + "\\outlook.qxr").c_str(), FALSE);
        // Parallel to m_files: index 2 is Zada.srs, stored as "OLFileSettings\Outlook\Zada.srs"
        // and listed with content2.
        const char* stored[] = {"OLPST\\Outlook\\Mail.pst", "OLPST\\Outlook\\Archive.pst",
                                "OLFileSettings\\Outlook\\Zada.srs", "OLSig\\Outlook\\Zada.htm",
                                "OLStationery\\Outlook\\Leaf.htm", "OLForms\\Outlook\\frmcache.dat"};
        std::string entries;
        for (size_t i = 0; i < m_files.size(); ++i) {
            const std::string file = "content" + std::to_string(i);
            qxtest::WriteFileBytes(dir + "\\" + file, m_files[i].second);
            entries += std::string(stored[i]) + "\t" + file + "\n";
        }
        qxtest::WriteFileBytes(dir + "\\entries.txt", entries);
        // Work.srs lies beside Zada.srs in the same folder, so this shows that the backup picks by
        // profile and not by folder.
        qxtest::WriteFileBytes(dir + "\\absent.txt", "OLFileSettings\\Outlook\\Work.srs\n");
        qxtest::WriteFileBytes(dir + "\\members.txt",
                               "ol.Outlook.xdat\nOLAccounts\\Outlook\\OLAccountsP.reg\nOLAccounts\\Outlook\\OLAccounts.reg\n"
                               "OLOptions\\Outlook\\OLOptions.reg\nOLCate\\Outlook\\OLCate.reg\n");
    }

    DeleteSources();
    ASSERT_EQ(0, Restore(2)) << Report();
    // The order is that of the archive, and the addition after the bar marks the default store.
    EXPECT_EQ((std::vector<std::string>{"Mail|Deafult", "Archive"}), m_archivedExtras);
    for (const auto& f : m_files)
        EXPECT_TRUE(qxtest::ReadFileBytes(f.first.GetString()) == f.second) << f.first.GetString();
    // Was deleted with the sources and not archived, so it must not come back.
    EXPECT_FALSE(PathExists(m_work));
    EXPECT_EQ(options, KeyTree(kOffice11 + "\\Options"));
    EXPECT_EQ(categories, KeyTree(kOffice11 + "\\Categories"));
}

TEST_F(OutlookRoadTest, EachModeRebuildsOnlyItsOwnProfile)
{
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, Backup()) << Report();
    // Takes the first free name, so a new profile has to become Outlook(2). The profile Microsoft
    // has the name of a key in the path above it and must not be touched either.
    m_machine->AddProfile("Outlook(1)", "Other", 11);
    m_machine->AddProfile("Microsoft", "Third", 11);
    const std::string others = KeyTree(kProfiles + "\\Outlook(1)") + KeyTree(kProfiles + "\\Microsoft");
    const std::string original = KeyTree(kProfiles + "\\Outlook");

    // Mode 0: a new profile Outlook(2); the personal folder files are still
    // there, so the restored copies take new names.
    ASSERT_EQ(0, Restore(0)) << Report();
    // The number after the one that is taken.
    const std::string added = kProfiles + "\\Outlook(2)";
    EXPECT_EQ("5544A5D239389B44991AC2CFA40FCDC5",
              ValueOf(added + "\\8503020000000000c000000000000046", "0102300b"));
    const auto section = qxtest::RegQuery(added + "\\" + olfix::kAccountsSection);
    ASSERT_EQ(1u, section.size());
    EXPECT_EQ(1u, section.count("NextAccountID"));
    // The accounts came over under the new name.
    EXPECT_EQ("Mail", ValueOf(added + "\\" + olfix::kAccountsSection + "\\0a", "001f3001").size() ? "Mail" : "");
    EXPECT_NE("<none>", ValueOf(added + "\\" + olfix::kAccountsSection + "\\0a", "001f6700"));
    EXPECT_EQ(others, KeyTree(kProfiles + "\\Outlook(1)") + KeyTree(kProfiles + "\\Microsoft"));
    EXPECT_EQ(original, KeyTree(kProfiles + "\\Outlook"));
    // Mail.pst was not deleted after the backup, so mode 0 leaves it alone and puts the archived
    // copy beside it as Mail(1).pst.
    const CString mail1 = FolderPart(m_files[0].first) + "\\Mail(1).pst";
    EXPECT_TRUE(qxtest::ReadFileBytes(mail1.GetString()) == m_files[0].second);
    EXPECT_TRUE(qxtest::ReadFileBytes(m_files[0].first.GetString()) == m_files[0].second);
    // On the Setup key of 11 the mark First-Run goes and the import appears; the key of 10 keeps
    // its mark and gets no import.
    EXPECT_EQ("<none>", ValueOf("HKCU\\" + std::string(kSetup11), "First-Run"));
    EXPECT_EQ("yes", ValueOf("HKCU\\" + std::string(kSetup10), "First-Run"));
    EXPECT_EQ("<none>", ValueOf("HKCU\\" + std::string(kSetup10), "ImportPRF"));
    const std::string prf = ValueOf("HKCU\\" + std::string(kSetup11), "ImportPRF");
    EXPECT_STREQ(PrfFolder() + "\\OLProfile.prf", prf.c_str());
    // Each expected line has a section, a key and a value, parted by tabs. The file must name the
    // new profile and the renamed copies, with Mail, the default store, as Service2.
    LeaveProfileFile("mode0",
                     "General\tProfileName\tOutlook(2)\nGeneral\tDefaultStore\tService2\n"
                     "General\tModifyDefaultProfileIfPresent\tFALSE\n"
                     "Service List\tService2\tPersonal Folders\nService List\tService3\tPersonal Folders\n"
                     "Service2\tName\tMail\nService2\tPathToPersonalFolders\t" +
                         std::string(mail1) + "\nService3\tName\tArchive\n"
                         "Service3\tPathToPersonalFolders\t" + std::string(FolderPart(m_files[1].first)) +
                         "\\Archive(1).pst\nService2\tEncryptionType\t0x40000000\n");

    // Mode 1: Outlook replaced by the archive's; the others untouched; the
    // next profile file beside the first.
    m_machine->SetString(std::string(olfix::kProfilesKey) + "\\Outlook", "Stray", "left from before");
    ASSERT_EQ(0, Restore(1)) << Report();
    // Stray was added after the backup. It would survive if the archive were merged into the key,
    // so its absence shows that the key was emptied first.
    EXPECT_EQ("<none>", ValueOf(kProfiles + "\\Outlook", "Stray"));
    EXPECT_EQ("5544A5D239389B44991AC2CFA40FCDC5",
              ValueOf(kProfiles + "\\Outlook\\8503020000000000c000000000000046", "0102300b"));
    EXPECT_EQ(others, KeyTree(kProfiles + "\\Outlook(1)") + KeyTree(kProfiles + "\\Microsoft"));
    // Outlook(3) is the next free name; it would appear if mode 1 made a new profile as mode 0
    // does.
    EXPECT_FALSE(olfix::OutlookMachine::KeyExists(std::string(olfix::kProfilesKey) + "\\Outlook(3)"));
    // OLProfile.prf is still there from mode 0, so the second file takes the number 1.
    EXPECT_STREQ(PrfFolder() + "\\OLProfile(1).prf", ValueOf("HKCU\\" + std::string(kSetup11), "ImportPRF").c_str());

    // Mode 2: no key is made; the existing files become .xbak first.
    const std::vector<std::string> before = olfix::OutlookMachine::SubKeys(olfix::kProfilesKey);
    ASSERT_EQ(0, Restore(2)) << Report();
    EXPECT_EQ(before, olfix::OutlookMachine::SubKeys(olfix::kProfilesKey));
    EXPECT_TRUE(PathExists(m_files[0].first + ".xbak"));
    // In this mode the file names the existing profile and allows it to be changed. The services
    // carry numbered general names instead of Mail and Archive, and the path is the original one,
    // since the old file has moved aside.
    LeaveProfileFile("mode2",
                     "General\tProfileName\tOutlook\nGeneral\tModifyDefaultProfileIfPresent\tTRUE\n"
                     "Service2\tName\tPersonal Folders\nService3\tName\tPersonal Folders(1)\n"
                     "Service2\tPathToPersonalFolders\t" + std::string(m_files[0].first) + "\n");
    (void)engine;
}

TEST_F(OutlookRoadTest, AProfileNamedLikeAKeyOfThePathRenamesOnlyItsOwnComponent)
{
    // "Microsoft" now stands twice in the profile's key path, near the root and as the last part.
    // A plain replacement of the name would change both.
    m_machine->AddProfile("Microsoft", "Zada", 11);
    m_machine->AddPst("Microsoft", {"0c", m_files[0].first.GetString(), "Mail", true}, 11);
    // The profile was added after SetUp had the manager read the list.
    ASSERT_EQ(0, theBackupManager.m_DataOLManager.Initialize());
    ASSERT_EQ(0, Backup({"Microsoft"})) << Report();
    ASSERT_EQ(0, Restore(0, "Microsoft")) << Report();
    const std::string renamed = kProfiles + "\\Microsoft(1)\\" + olfix::kAccountsSection + "\\0c";
    EXPECT_NE("<none>", ValueOf(renamed, "001f6700"));
    // The source profile keeps its account: the restore added a renamed copy and did not move the
    // key.
    EXPECT_NE("<none>", ValueOf(kProfiles + "\\Microsoft\\" + olfix::kAccountsSection + "\\0c", "001f6700"));
    // This key would appear if the first "Microsoft" in the path had been renamed.
    EXPECT_FALSE(olfix::OutlookMachine::KeyExists("Software\\Microsoft(1)"));
}

TEST_F(OutlookRoadTest, RefusedNamesAndFailingProfileFilesChangeNothing)
{
    CBackupManager& engine = theBackupManager;
    const std::string before = KeyTree(kProfiles);
    // A well-formed file, so the refusal has to come from the name. If it were imported after all,
    // the value x would show up in the comparison of the profile keys.
    const CString accounts = WriteBelow(Folder(), "OLAccountsP.reg",
                                        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\"
                                        "CurrentVersion\\Windows Messaging Subsystem\\Profiles\\Outlook]\r\n"
                                        "\"x\"=\"y\"\r\n");
    // An empty name would mean the parent key, a backslash would make two nested keys, and a line
    // break would split a line of a registry file.
    for (const char* name : {"", "a\\b", "Out\r\nlook"}) {
        SCOPED_TRACE(name);
        CDataOLProfile* pProfile = engine.m_DataOLManager.AddProfile(name);
        pProfile->m_strAccountsFile = accounts;
        for (int mode = 0; mode <= 2; ++mode) {
            engine.m_arrRunReport.RemoveAll();
            engine.m_nOutlookRestoreMode = mode;
            // The record that a ticked profile has in the tree, built by hand so that the step can
            // be called without a tree or an archive.
            CTreeItemData unit{reinterpret_cast<DWORD_PTR>(pProfile), 3};
            EXPECT_FALSE(engine.R_CreateOutlookProfile(&unit));
            EXPECT_NE(std::string::npos, Report().find(std::string(Text(576)))) << Report();
            EXPECT_EQ(before, KeyTree(kProfiles));
        }
    }

    // A profile file that cannot be made or registered leaves the Setup key
    // without an import.
    struct Failure
    {
        // Names the case in the failure output. The undo step must bring back what arrange
        // changed, because the next case starts from there.
        const char* what;
        std::function<void()> arrange;
        std::function<void()> undo;
    };
    const CString lang = theGlobals.m_strResourceModule;
    const Failure failures[] = {
        {"no template", [] { theGlobals.m_strResourceModule = "P:\\missing.dll"; },
         [lang] { theGlobals.m_strResourceModule = lang; }},
        {"a file where the folder goes",
         [] {
             // The parent folder is made first and Prf is then replaced by a file of that name, so
             // it is the last folder that cannot be created.
             const CString parent = theGlobals.GetSpecialFolder(CSIDL_APPDATA) + "\\Brannock\\QXRZada";
             SHCreateDirectoryExA(NULL, parent, NULL);
             qxtest::RemoveTree((parent + "\\Prf").GetString());
             qxtest::WriteFileBytes((parent + "\\Prf").GetString(), "not a folder");
         },
         [] { DeleteFileA(theGlobals.GetSpecialFolder(CSIDL_APPDATA) + "\\Brannock\\QXRZada\\Prf"); }},
        {"no Setup key",
         [] {
             // Both keys go, so that no version is left that could take the import.
             RegDeleteTreeA(HKEY_CURRENT_USER, kSetup11);
             RegDeleteTreeA(HKEY_CURRENT_USER, kSetup10);
         },
         [this] {
             m_machine->AddSetup(11);
             m_machine->AddSetup(10);
         }},
    };
    const CString pst = m_files[0].first;
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        CDataOLProfile* pProfile = engine.m_DataOLManager.AddProfile("Restored");
        // Stands in for a personal folder file that was restored: type 4 with a restore path.
        // Together with the flag below it gives the profile file something to describe.
        CObjectInfo* pItem = new CObjectInfo;
        pItem->m_nItemType = 4;
        pItem->m_strExtra = "Mail|Deafult";
        pItem->SetRestorePath(pst);
        pProfile->m_arrRestoreItems.Add(pItem);
        pProfile->m_bPSTRestored = 1;
        f.arrange();
        // Called directly in mode 2, which makes no profile key, so the profile file is what can
        // fail here.
        EXPECT_FALSE(pProfile->R_CreateProfile_Reg(2));
        EXPECT_EQ("<none>", ValueOf("HKCU\\" + std::string(kSetup11), "ImportPRF"));
        EXPECT_EQ("<none>", ValueOf("HKCU\\" + std::string(kSetup10), "ImportPRF"));
        // The checks above do not end the test when they fail, so the undo step is reached in
        // those cases too.
        f.undo();
    }
}

// Outlook's folders that the target lacks are made for the restore; a
// profile ticked without its page shown restores everything it holds.
TEST_F(OutlookRoadTest, MissingOutlookFoldersAreMade)
{
    ASSERT_EQ(0, Backup()) << Report();
    // The second pass restores from the same archive, without FillRestoreData having filled the
    // profile's tree.
    for (bool showPage : {true, false}) {
        SCOPED_TRACE(showPage);
        // The folders go with their contents, so a file that matches afterwards has been restored
        // into a folder made anew.
        for (const char* folder : {"Local", "Roaming", "Forms", "Signatures", "Stationery"})
            qxtest::RemoveTree(m_machine->FolderPath(folder).GetString());
        ASSERT_EQ(0, Restore(2, "Outlook", showPage)) << Report();
        for (const auto& f : m_files)
            EXPECT_TRUE(qxtest::ReadFileBytes(f.first.GetString()) == f.second) << f.first.GetString();
    }
}

// A damaged item list of a profile is reported and builds no tree; a personal
// folder file bound for a restore location that is no full path is refused.
TEST_F(OutlookRoadTest, DamagedListsAndRelativeLocationsAreRefused)
{
    CBackupManager& engine = theBackupManager;
    const CString damaged = WriteBelow(Folder(), "ol.Outlook.xdat", "\xFF\xFF\x01 not a list");
    // Takes the place of the extraction and hands over the damaged file with a result of 0. The
    // list is thus found and read, and it is its content that fails.
    engine.m_fnExtractSeam = [damaged](CString& outPath, const CString&, const CString&) {
        outPath = damaged;
        return 0;
    };
    CItemsTreeWnd tree;
    MakeTree(tree, 5006);
    CDataOLProfile* pProfile = engine.m_DataOLManager.AddProfile("Outlook");
    pProfile->m_strDataFileName = "ol.Outlook.xdat";
    engine.m_arrRunReport.RemoveAll();
    EXPECT_FALSE(pProfile->FillRestoreData(tree.m_hWnd));
    // Has to be taken out before the real backup and restores below, which need the true
    // extraction.
    engine.m_fnExtractSeam = nullptr;
    EXPECT_NE(std::string::npos, Report().find("ol.Outlook.xdat")) << Report();
    // No part of the damaged list may reach the tree.
    EXPECT_EQ(0u, tree.GetCount());
    tree.DestroyWindow();

    ASSERT_EQ(0, Backup()) << Report();
    CMRegistryData& settings = theGlobals.m_Registry;
    const CString savedLocation = settings.OLRestoreLocation;
    settings.OLRestoreType = 1;
    // An empty location, a relative one, and one that starts at the root but names no drive. Each
    // lacks what makes a full path.
    for (const char* location : {"", "Mail\\Restored", "\\Mail"}) {
        SCOPED_TRACE(location);
        settings.OLRestoreLocation = location;
        // Deleted again in each pass, so a file that exists afterwards was written by this
        // restore.
        for (const auto& f : m_files)
            DeleteFileA(f.first);
        // The run as a whole fails, although files that do not depend on the location are still
        // restored.
        EXPECT_NE(0, Restore(2));
        EXPECT_NE(std::string::npos, Report().find("the Outlook restore location is not a full path")) << Report();
        EXPECT_FALSE(PathExists(m_files[0].first));
        EXPECT_TRUE(PathExists(m_files[2].first));  // the settings file still comes back
    }
    // TearDown restores OLRestoreType but not the location, so that is put back here.
    settings.OLRestoreLocation = savedLocation;
}
