// The mail programs' restores through the engine: Outlook with its profile
// fixed to the restored PST, an Outlook Express identity rewritten into the
// identity of this computer, Eudora, and MSN with its store root reset. The
// registry is read back with Wine's reg.exe.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <shlobj.h>

#include <map>

#include "CBackupManager.h"
#include "CDataRegFile.h"
#include "CItemsTreeWnd.h"
#include "CProjectDataManager.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "LegacyTestSupport.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

using namespace extractor;
using legacytest::Fixture;

namespace {

// The codes the sink window has received. It lies outside the fixture and so outlives each test;
// SetUp empties it, and a test that starts a second run has to empty it in between.
std::vector<UINT> g_notes;

// The key under which the backup stores the old identity. Without ".kdat" it is the identity's own
// id, which the tests look for in the registry after the import.
const char kOldKey[] = "{0A1B2C3D-0000-4000-8000-00000000AB01}.kdat";
const char kProfiles[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";
const char kMsnUsers[] = "Software\\Microsoft\\MSN6\\Users";

// RegCreateKey opens an existing key and also creates missing parents, so a deep path needs one
// call. The length counts the terminator, as REG_SZ requires. A failed ASSERT ends only this
// helper, not the test.
void SetString(const std::string& key, const char* name, const std::string& value)
{
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, key.c_str(), &h));
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
}

// Stores exactly the bytes given, with no terminator added. The length comes from the string
// object, so NUL bytes inside the value are kept.
void SetBinary(const std::string& key, const char* name, const std::string& bytes)
{
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, key.c_str(), &h));
    RegSetValueExA(h, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(h);
}

std::string Query(const std::string& key, const std::string& name)
{
    const auto values = qxtest::RegQuery("HKCU\\" + key);
    const auto it = values.find(name);
    return it == values.end() ? "<none>" : it->second.data;
}

// The text as reg.exe shows a REG_BINARY of its UTF-16 form with terminator.
std::string WideHex(const std::string& text)
{
    std::string hex;
    char b[8];
    // The added NUL becomes the terminator, so "A" gives 41000000. The high byte is fixed at 00,
    // which fits the ASCII paths used here.
    for (char c : text + '\0') {
        snprintf(b, sizeof(b), "%02X00", static_cast<unsigned char>(c));
        hex += b;
    }
    return hex;
}

bool IsFolder(const std::string& path)
{
    const DWORD a = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too. Without the first test a
    // missing path would count as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string Special(int csidl)
{
    return theGlobals.GetSpecialFolder(csidl).GetString();
}

// Folders of this computer's mail programs that the tests make and remove
// again (only those that did not exist before).
class MadeFolders
{
public:
    // Has to run before the test creates the folder. One that already exists is not recorded, and
    // so the user's own mail data stays when the test ends.
    void Add(const std::string& path)
    {
        if (!IsFolder(path))
            m_made.push_back(path);
    }
    ~MadeFolders()
    {
        // Goes backwards, so that a folder added later, perhaps inside an earlier one, is removed
        // first.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            qxtest::RemoveTree(*it);
    }

private:
    std::vector<std::string> m_made;
};

// Surrounds each test with windows for the trees and the notifications, a scratch folder and
// emptied mail settings. The saved registry keys are members, so they are already moved aside when
// SetUp runs and come back after TearDown.
class MailRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "mail", WS_POPUP, CRect(0, 0, 300, 300), NULL, 0));
        sink = legacytest::MakeNoteSink("QxLegacyMailSink", &g_notes);
        // A sibling of the test folder, not a child. Both have the same parent, which the check
        // for files that escape the data folder relies on.
        out = qxtest::TestFolder() + ".mail";
        qxtest::RemoveTree(out);
        CreateFolder(out.c_str());
        local = Special(CSIDL_LOCAL_APPDATA);
        roaming = Special(CSIDL_APPDATA);
        // Listed before a test or the engine makes any of them, since only folders that are
        // missing now are removed at the end.
        for (const std::string& f : {local + "\\Microsoft\\Outlook", roaming + "\\Microsoft\\Outlook",
                                     local + "\\Microsoft\\FORMS", roaming + "\\Microsoft\\Signatures",
                                     roaming + "\\Microsoft\\Stationery", local + "\\Microsoft\\MSN",
                                     Special(CSIDL_PERSONAL) + "\\My Restored Files", local + "\\Identities"})
            made.Add(f);
        g_notes.clear();
    }
    void TearDown() override
    {
        // The managers are globals, so records left in them would turn up in the next test.
        theBackupManager.ClearAll();
        DestroyWindow(sink);
        parent.DestroyWindow();
        qxtest::RemoveTree(out);
        // The keys written by the imported registry files. Deleting one that a test did not create
        // returns an error that does not matter.
        for (const char* key : {"Software\\QxLegacyOL", "Software\\QxLegacyMSN", "Software\\Microsoft\\QxLegacyOE",
                                "Software\\QxLegacyOEAcct"})
            RegDeleteTreeA(HKEY_CURRENT_USER, key);
    }

    // A zip backup (job.qxr) or a disc folder (backup.qxd).
    void Open(const char* fixture = "run_mail", bool cd = false)
    {
        legacytest::OpenBackup(Fixture(fixture), cd, true);
    }
    void EveryMailType(bool cd);
    // Waits up to a minute for the worker to end. A run that takes longer is reported as a failure
    // and aborted, so that it does not work on while the fixture is taken down.
    bool WaitEnd()
    {
        const DWORD deadline = GetTickCount() + 60000;
        // The sink window belongs to this thread, and its notifications are handled only while the
        // thread takes messages. A plain wait would leave them lying.
        while (theBackupManager.IsRunning() && GetTickCount() < deadline)
            qxtest::PumpMessages(20);
        if (theBackupManager.IsRunning()) {
            ADD_FAILURE() << "the restore run did not end";
            theBackupManager.Abort();
            return false;
        }
        // Takes what was posted just before the worker stopped. Without this last round the final
        // code could be missing from g_notes when the test looks at its end.
        qxtest::PumpMessages(0);
        return true;
    }
    std::string Report()
    {
        return qxtest::ReadFileBytes(theProjectManager.GetAppDataPath("Restore.html").GetString());
    }

    // The keys the mail programs keep, moved aside for the test.
    qxtest::SavedKey identities{HKEY_CURRENT_USER, "Identities", 0};
    qxtest::SavedKey office{HKEY_CURRENT_USER, "Software\\Microsoft\\Office", 1};
    qxtest::SavedKey profiles{HKEY_CURRENT_USER, kProfiles, 2};
    qxtest::SavedKey msn{HKEY_CURRENT_USER, "Software\\Microsoft\\MSN6", 3};
    qxtest::SavedKey accounts{HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Account Manager", 4};
    // Declared after the saved keys and so destroyed before them: the folders go first, then the
    // registry returns to its old state.
    MadeFolders made;
    CWnd parent;
    HWND sink = NULL;
    std::string out, local, roaming;
};

}  // namespace

// Every mail type from the restore tree in one run: each file equal to the
// manifest, the imports, the rewrites into this computer's identity and MSN
// user, the profile pointed at the restored PST (a profile that shared the
// replaced file keeps it under a new name), the MSN store root deleted.
TEST_F(MailRestore, EveryMailTypeFromTheRestoreTree)
{
    EveryMailType(false);
}

TEST_F(MailRestore, EveryMailTypeFromADisc)
{
    EveryMailType(true);
}

namespace {

// The steps build on each other. Folders and registry keys come first, because the Initialize
// calls look for them. The new identity is created before the pages are filled, since it becomes
// the target of the stored one. The stored items are loaded before the tree that shows them, and
// the trees stay alive until the second run has ended, because their ticks decide what is
// restored. The disc variant differs only in the fixture that is opened.
void MailRestore::EveryMailType(bool cd)
{
    qxtest::ScriptedPrompts prompts;
    // Outlook 2002 with two profiles; "Other" shares the PST that the
    // restore replaces.
    const std::string pst = local + "\\Microsoft\\Outlook\\Outlook.pst";
    // A renamed PST of an earlier run would take the name this one expects.
    qxtest::RemoveTree(local + "\\Microsoft\\Outlook");
    qxtest::RemoveTree(roaming + "\\Microsoft\\Outlook");
    CreateFolder((local + "\\Microsoft\\Outlook").c_str());
    CreateFolder((roaming + "\\Microsoft\\Outlook").c_str());
    // The content marks the old file, so that it can be found again under its new name after the
    // restore.
    qxtest::WriteFileBytes(pst, "old pst");
    // This key alone is what makes Initialize report version 10 below.
    SetString("Software\\Microsoft\\Office\\10.0\\Outlook", "x", "");
    const std::string qx = std::string(kProfiles) + "\\QxProfile";
    SetString(qx + "\\a1", "001e6700", "C:\\old.pst");
    SetBinary(qx + "\\a1", "01020fff", "\x01\x02");
    // A second PST in the same profile. The restore must change the path in a1 and leave this one
    // as it is.
    SetString(qx + "\\b2", "001e6700", "C:\\second.pst");
    SetString(std::string(kProfiles) + "\\Other\\c3", "001e6700", pst);
    // Gives the other profile a 01020fff value as well, which has to go when its path is changed
    // to the renamed file.
    SetBinary(std::string(kProfiles) + "\\Other\\c3", "01020fff", "\x03");
    // Two MSN users; only one has a mail store.
    const std::string store = out + "\\msnstore";
    SetString(std::string(kMsnUsers) + "\\new@msn.example", "GUID", "{NEW}");
    SetString(std::string(kMsnUsers) + "\\new@msn.example\\MSMail\\Software\\Microsoft\\MSMail\\1.0", "Store Root",
              store);
    // No store root is set for this user, so Initialize leaves it out and finds one user, not two.
    SetString(std::string(kMsnUsers) + "\\nostore@msn.example", "GUID", "{NONE}");

    Open(cd ? "run_mail_cd" : "run_mail", cd);
    ASSERT_EQ(0, theBackupManager.m_Outlook.Initialize());
    EXPECT_EQ(10, theBackupManager.m_Outlook.m_nOfficeVersion);
    // This Initialize returns a BOOL, while those of Outlook and MSN return 0 for success.
    EXPECT_FALSE(theBackupManager.m_OEManager.Initialize());  // no identities yet
    ASSERT_EQ(0, theBackupManager.m_MSN.Initialize());
    ASSERT_EQ(1, theBackupManager.m_MSN.m_Users.GetSize());
    // With -1 the call gives the one user that was found, without naming an index.
    EXPECT_STREQ("new@msn.example", theBackupManager.MSN_GetSignInName(-1));
    CString id;
    // Returns the index of the new identity and fills in its id. Both are needed to name it as a
    // target later, and the id also leads to its store folder.
    const int index = theBackupManager.m_OEManager.CreateIdentity("Main Identity", id);
    const std::string storeRoot = GetIdentityStoreRoot(id).GetString();
    ASSERT_FALSE(storeRoot.empty());

    // The restore tree: the mail programs of this computer can be ticked.
    const std::string eudora = out + "\\eudora";
    // A data folder stands for an installed Eudora: with it the item can be ticked, and the greyed
    // tree below shows the item without it.
    theBackupManager.m_Eudora.SetDataFolder(eudora.c_str());
    theBackupManager.ClearAll();
    theBackupManager.R_LoadTreeFile();
    CItemsTreeWnd items, ol, oe, eu;
    // Each tree gets a control id of its own, because they share one parent window.
    int n = 6000;
    for (CItemsTreeWnd* t : {&items, &ol, &oe, &eu})
        ASSERT_TRUE(t->Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &parent, n++));
    theBackupManager.m_strRootCaption = "Backup";
    ASSERT_EQ(0, theBackupManager.R_FillDataView(&items));
    HTREEITEM root = items.GetRootItem();
    std::vector<std::string> captions;
    for (HTREEITEM i = items.GetChildItem(root); i != NULL; i = items.GetNextItemEx(i)) {
        // The walk passes through every level, but only the captions directly below the root are
        // collected.
        if (items.GetParentItem(i) == root)
            captions.push_back(items.GetItemText(i).GetString());
        // A fixed item stands for something that cannot be restored here; all others are ticked.
        if (items.GetItemCheckState(i) != CItemsTreeWnd::CHECK_FIXED)
            items.CheckItem(i, CItemsTreeWnd::CT_CHECK);
    }
    EXPECT_EQ((std::vector<std::string>{"Outlook Data (2000/2002/2003)", "Outlook Express Data", "Eudora E-mail",
                                        "MSN 8", "My Folders", "My Programs"}),
              captions);
    // The second group is Outlook Express, as the captions above show. Its child carries the
    // stored identity key as its text, not a readable name.
    HTREEITEM group = items.GetNextSiblingItem(items.GetChildItem(root));
    ASSERT_NE(nullptr, items.GetChildItem(group));
    EXPECT_STREQ(kOldKey, items.GetItemText(items.GetChildItem(group)));
    EXPECT_TRUE(items.IsItemChecked(items.GetChildItem(group)));
    // Without Eudora on this computer its item stays fixed.
    theBackupManager.m_Eudora.SetDataFolder("");
    // A second tree is filled for this check, so that the ticks in the first one stay for the run.
    CItemsTreeWnd greyed;
    ASSERT_TRUE(greyed.Create(WS_CHILD, CRect(0, 0, 200, 200), &parent, n++));
    ASSERT_EQ(0, theBackupManager.R_FillDataView(&greyed));
    for (HTREEITEM c = greyed.GetChildItem(greyed.GetRootItem()); c != NULL; c = greyed.GetNextSiblingItem(c))
        if (greyed.GetItemText(c) == "Eudora E-mail") {
            EXPECT_EQ(static_cast<UINT>(CItemsTreeWnd::CHECK_FIXED), greyed.GetItemCheckState(c));
        }
    greyed.DestroyWindow();

    // The pages: the Outlook and identity trees, the Eudora folder, the MSN rows.
    ASSERT_EQ(0, theBackupManager.OL_FillRestoreView(&ol));
    // The name given here goes into the report, which adds its own word: "Restoring Old Identity
    // Identity".
    ASSERT_EQ(0, theBackupManager.AddIdentity(kOldKey, "Old Identity"));
    // Success is 1 here, not 0. An identity whose list is not read gives 1 too, as the last test
    // shows, so the code alone proves little.
    ASSERT_EQ(1, theBackupManager.GetIdentity(kOldKey)->FillRestoreData(&oe));
    // Ties the stored identity to the new one. A key that was not added before is refused.
    EXPECT_TRUE(theBackupManager.SetIdentityTarget(kOldKey, id, index));
    EXPECT_FALSE(theBackupManager.SetIdentityTarget("{none}.kdat", id, index));
    // The data folder was emptied above. This call sets it again from the folder of the program's
    // path, or the Eudora files would have no target.
    ASSERT_EQ(0, theBackupManager.Eudora_FillRestoreView(&eu, (eudora + "\\Eudora.exe").c_str()));
    for (HTREEITEM i = eu.GetRootItem(); i != NULL; i = eu.GetNextItemEx(i))
        if (eu.GetItemText(i) == "Filters")
            eu.CheckItem(i, CItemsTreeWnd::CT_UNCHECK);  // its names would leave the data folder
    ASSERT_EQ(0, theBackupManager.MSN_FillRestoreView());
    ASSERT_EQ(4u, theBackupManager.m_MSN.m_Rows.size());

    ASSERT_EQ(0, theBackupManager.R_StartRestore(sink, &items));
    // The tree shows six groups, but the run consists of four items.
    EXPECT_EQ(4, theBackupManager.GetRunItemCount());
    ASSERT_TRUE(WaitEnd());
    ASSERT_FALSE(g_notes.empty());
    // Read before the check, so that a run with the wrong last code prints its own report.
    const std::string report = Report();
    EXPECT_EQ(kNotifyFinished, g_notes.back()) << report;

    const std::map<std::string, std::string> bases = {
        {"LOCAL", local}, {"ROAMING", roaming}, {"PST", Special(CSIDL_PERSONAL) + "\\My Restored Files\\PST"},
        {"STORE", storeRoot}, {"EUDORA", eudora}, {"MSNDB", local + "\\Microsoft\\MSN\\db"}, {"MSNSTORE", store}};
    // The disc variant is checked against the same list, so both backups must bring back identical
    // files.
    for (const legacytest::ManifestEntry& e : legacytest::Manifest("run_mail")) {
        // A target starts with the name of a base folder. With LOCAL\Microsoft\x the part before
        // the first backslash is looked up and the rest, backslash included, is appended. A base
        // that is not in the map throws and so fails the test.
        const size_t cut = e.target.find('\\');
        const std::string path = bases.at(e.target.substr(0, cut)) + e.target.substr(cut);
        EXPECT_EQ(e.sha256, legacytest::Sha256OfFile(path)) << e.member;
    }
    // The old PST: kept beside, then taken by the profile that shared it.
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(pst + ".xbak"));
    // The name is the first free one beside Outlook.pst, which is why the folder was removed at
    // the start.
    const std::string moved = local + "\\Microsoft\\Outlook\\Outlook(1).pst";
    EXPECT_EQ("old pst", qxtest::ReadFileBytes(moved));
    // The first section now names the restored file and has lost its 01020fff value, while the
    // second keeps its path. The other profile follows the old file to its new name and loses the
    // value as well.
    EXPECT_EQ(pst, Query(qx + "\\a1", "001e6700"));
    EXPECT_EQ("<none>", Query(qx + "\\a1", "01020fff"));
    EXPECT_EQ("C:\\second.pst", Query(qx + "\\b2", "001e6700"));
    EXPECT_EQ(moved, Query(std::string(kProfiles) + "\\Other\\c3", "001e6700"));
    EXPECT_EQ("<none>", Query(std::string(kProfiles) + "\\Other\\c3", "01020fff"));
    // The test never sets this value, so it came with the imported profile. The import adds to the
    // profile and keeps the sections checked above.
    EXPECT_EQ("1", Query(qx, "QxImported"));
    EXPECT_EQ("1", Query("Software\\QxLegacyOL", "Acct"));

    // The identity: its exports under the chosen identity, the accounts of a
    // "Main Identity" also without the identity key.
    const std::string ident = "Identities\\" + std::string(id.GetString());
    // The same export arrives twice: once at its own place and once below the chosen identity.
    EXPECT_EQ("1", Query("Software\\Microsoft\\QxLegacyOE", "V"));
    EXPECT_EQ("1", Query(ident + "\\Software\\Microsoft\\QxLegacyOE", "V"));
    EXPECT_EQ("1", Query(ident + "\\Software\\Microsoft\\Outlook Express\\5.0\\Rules\\Mail", "R"));
    EXPECT_EQ("1", Query(ident + "\\Software\\QxLegacyOEAcct", "B"));
    EXPECT_EQ("1", Query(ident + "\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001", "A"));
    EXPECT_EQ("1", Query("Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001", "A"));
    // Nothing may be left under the id from the backup, since no identity of this computer has it.
    EXPECT_EQ("<none>", Query("Identities\\{0A1B2C3D-0000-4000-8000-00000000AB01}\\Software\\QxLegacyOEAcct", "B"));

    // MSN: the accounts rewritten for this user, the store root gone.
    EXPECT_EQ("1", Query("Software\\QxLegacyMSN", "S"));
    EXPECT_EQ("1", Query(std::string(kMsnUsers) + "\\new@msn.example\\QxAccounts", "A"));
    EXPECT_EQ("<none>", Query(std::string(kMsnUsers) + "\\new@msn.example\\MSMail\\Software\\Microsoft\\MSMail\\1.0",
                              "Store Root"));

    // Nothing but the restored files below the folders we gave.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((eudora + "\\attach").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((out + "\\escaped.txt").c_str()));
    // Each part of the run has to leave its own line in the report. "Rename file" belongs to the
    // PST that was moved aside.
    for (const char* line : {"Restoring Outlook Data", "Restoring Old Identity Identity", "Restoring Eudora Files",
                             "Restoring MSN Files", "Preparing Outlook Express Data", "Rename file"})
        EXPECT_NE(std::string::npos, report.find(line)) << line;

    // The same Eudora data with the hostile category ticked: refused, the
    // run fails, nothing is written outside the data folder.
    for (HTREEITEM c = items.GetChildItem(root); c != NULL; c = items.GetNextSiblingItem(c))
        if (items.GetItemText(c) != "Eudora E-mail")
            items.CheckItem(c, CItemsTreeWnd::CT_UNCHECK);
    // Ticks the Filters category too, which was left out of the first run so that it could
    // succeed.
    eu.CheckAll();
    // The first run's codes must go, or a second run that sends nothing would be judged by them.
    g_notes.clear();
    ASSERT_EQ(0, theBackupManager.R_StartRestore(sink, &items));
    ASSERT_TRUE(WaitEnd());
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(kNotifyFinishedFailed, g_notes.back());
    const std::string second = Report();
    // One name climbs up with dots, the other starts at a drive. Both must be refused by name in
    // the report.
    EXPECT_NE(std::string::npos, second.find("Refused to restore Eudora\\..\\..\\escaped.txt"));
    EXPECT_NE(std::string::npos, second.find("Refused to restore Eudora\\C:\\escaped.txt"));
    // The places the names could reach. From out\eudora two steps up lead to the folder that holds
    // out, which is also the parent of the test folder. If "Eudora" were kept as a folder, the
    // same steps would end in out itself. The name with a drive would go to C:\.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((out + "\\escaped.txt").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\escaped.txt"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((qxtest::TestFolder() + "\\..\\escaped.txt").c_str()));

    for (CItemsTreeWnd* t : {&items, &ol, &oe, &eu})
        t->DestroyWindow();
}

}  // namespace

namespace {

// Builds a stored item by hand: where the file lay, its name in the backup, its kind and its place
// in the tree. An empty tree path makes an item that no tree shows, such as the helper files that
// come along with others. The record is on the heap and belongs to the list it is added to.
CAddInfo* Record(const char* path, const char* member, DWORD type, const char* tree, DWORD size = 1)
{
    CAddInfo* p = new CAddInfo;
    p->m_strPath = path;
    p->m_strMember = member;
    p->m_nType = type;
    p->m_strTreePath = tree;
    p->m_nSize = size;
    return p;
}

// The order is that of the restore list. An entry without a target gives an empty string, so it
// still counts in a comparison.
std::vector<std::string> Targets(const CDataBase& handler)
{
    std::vector<std::string> targets;
    for (INT_PTR i = 0; i < handler.m_RestoreList.GetSize(); ++i)
        targets.push_back(static_cast<CAddInfo*>(handler.m_RestoreList.GetAt(i))->m_strTarget.GetString());
    return targets;
}

}  // namespace

// Where Outlook's data is found on this computer, where each stored kind
// goes, and the Office 2003 form of a profile's PST path.
TEST_F(MailRestore, OutlookFoldersVersionsAndProfilePaths)
{
    CDataOLManager& ol = theBackupManager.m_Outlook;
    const char* const prof = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";
    struct Case
    {
        const char* name;
        bool folders;
        std::vector<std::string> keys;  // below Software\Microsoft\Office
        bool profile;
        // The result of LocateOutlook: 0 when Outlook can be restored to, 1 when something needed
        // is missing.
        int want;
        // This and the options key are compared only for rows with folders and at least one Office
        // key, so in the first two rows their values play no part.
        int version;
        const char* options;
    };
    // With 9.0 and 11.0 present the newest wins. Version 7 is recorded but the result is still 1.
    // Version 12 is accepted but gets no options key, though the key exists. In the last row
    // version and options are found, and the result is 1 for want of a profile.
    const Case cases[] = {
        {"no folders", false, {"10.0\\Outlook"}, true, 1, 0, ""},
        {"no office", true, {}, true, 1, 0, ""},
        {"office 97", true, {"7.0\\Outlook"}, true, 1, 7, ""},
        {"2000 and 2003", true, {"9.0\\Outlook", "11.0\\Outlook\\Options"}, true, 0, 11,
         "Software\\Microsoft\\Office\\11.0\\Outlook\\Options"},
        {"newer office", true, {"12.0\\Outlook\\Options"}, true, 0, 12, ""},
        {"no profile", true, {"10.0\\Outlook\\Options"}, false, 1, 10, "Software\\Microsoft\\Office\\10.0\\Outlook\\Options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from nothing, since an Office key or folder of the row before would
        // change the result.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Microsoft\\Office");
        RegDeleteTreeA(HKEY_CURRENT_USER, prof);
        qxtest::RemoveTree(local + "\\Microsoft\\Outlook");
        qxtest::RemoveTree(roaming + "\\Microsoft\\Outlook");
        if (c.folders) {
            CreateFolder((local + "\\Microsoft\\Outlook").c_str());
            CreateFolder((roaming + "\\Microsoft\\Outlook").c_str());
        }
        // Creating a key creates its parents, so 11.0\Outlook\Options also makes 11.0\Outlook.
        for (const std::string& k : c.keys)
            SetString("Software\\Microsoft\\Office\\" + k, "x", "");
        if (c.profile)
            SetString(std::string(prof) + "\\Kim\\s1", "x", "");
        EXPECT_EQ(c.want, ol.LocateOutlook());
        if (c.folders && !c.keys.empty()) {
            EXPECT_EQ(c.version, ol.m_nOfficeVersion);
            EXPECT_STREQ(c.options, ol.m_strOptionsKey);
            EXPECT_STREQ("", ol.m_strCategoriesKey);
        }
        if (c.folders) {
            // Holds for rows that return 1 as well: the folder must exist as soon as the Outlook
            // folders do, whatever else is missing.
            EXPECT_TRUE(IsFolder(roaming + "\\Microsoft\\Signatures"));
        }
    }

    // Office 2003: every section of the profile with a UTF-16 path takes the
    // new one; another profile is left alone.
    ol.m_nOfficeVersion = 11;
    // The fields are filled by hand, so that the path change can be tested without a fitting
    // Office in the registry.
    ol.m_strProfilesKey = prof;
    ol.m_Profiles.RemoveAll();
    ol.m_Profiles.Add("Kim");
    ol.m_Profiles.Add("Lee");
    // The same value in two forms: as the digits that a query returns, for comparing, and as the
    // bytes that go into the registry.
    const std::string old = WideHex("C:\\old.pst");
    const std::string oldBytes(reinterpret_cast<const char*>(qxtest::FromHex(old).data()), old.size() / 2);
    // This version keeps the path as binary UTF-16 in 001f6700, where the Outlook 2002 profile
    // above has a string in 001e6700.
    for (const char* s : {"\\Kim\\s1", "\\Kim\\s2", "\\Lee\\s1"})
        SetBinary(std::string(prof) + s, "001f6700", oldBytes);
    SetBinary(std::string(prof) + "\\Kim\\s2", "01020fff", "\x01");
    const std::string path = "E:\\Mail\\Outlook.pst";
    // An empty profile or an empty path must change nothing, which the next query confirms.
    ol.SetProfilePSTPath("", path.c_str());
    ol.SetProfilePSTPath("Kim", "");
    EXPECT_EQ(old, Query(std::string(prof) + "\\Kim\\s1", "001f6700"));
    ol.SetProfilePSTPath("Kim", path.c_str());
    const auto s1 = qxtest::RegQuery("HKCU\\" + std::string(prof) + "\\Kim\\s1");
    ASSERT_EQ(1u, s1.count("001f6700"));
    // The type has to stay binary and the data has to end with the two-byte terminator.
    EXPECT_EQ("REG_BINARY", s1.at("001f6700").type);
    EXPECT_EQ(WideHex(path), s1.at("001f6700").data);
    EXPECT_EQ(WideHex(path), Query(std::string(prof) + "\\Kim\\s2", "001f6700"));
    // Unlike in the Outlook 2002 run, this value stays when the path changes.
    EXPECT_EQ("01", Query(std::string(prof) + "\\Kim\\s2", "01020fff"));
    EXPECT_EQ(old, Query(std::string(prof) + "\\Lee\\s1", "001f6700"));

    // The targets of each stored kind; the accounts bring the profile export.
    theBackupManager.SetMode(1);
    // The records below must be the only ones, because the whole list of targets is compared.
    ol.ClearAll();
    // A PST named like the standard one goes to the Outlook folder, any case allowed; the archive
    // goes to a folder of its own under the user's documents. Kind 5 goes beside the standard file
    // and kind 7 to FORMS. Both registry files go to the work folder, to be imported from there.
    // The last two records give one entry between them, with an empty target.
    ol.m_ItemList.Add(Record("C:\\o\\OUTLOOK.PST", "Outlook\\OUTLOOK.PST", 50, "O\\OUTLOOK.PST"));
    ol.m_ItemList.Add(Record("D:\\m\\archive.pst", "Outlook\\archive.pst", 50, "O\\archive.pst"));
    ol.m_ItemList.Add(Record("C:\\o\\extend.dat", "Outlook\\extend.dat", 5, "O\\extend.dat"));
    ol.m_ItemList.Add(Record("C:\\o\\form.fdm", "Outlook\\form.fdm", 7, "O\\form.fdm"));
    ol.m_ItemList.Add(Record("C:\\o\\OLAccountsP.reg", "Outlook\\OLAccountsP.reg", 77, ""));
    ol.m_ItemList.Add(Record("C:\\o\\OLAccounts.reg", "Outlook\\OLAccounts.reg", 26, "O\\OLAccounts.reg"));
    ol.m_ItemList.Add(Record("C:\\o\\odd.bin", "Outlook\\odd.bin", 99, "O\\odd.bin"));
    ol.m_ItemList.Add(Record("C:\\o\\", "Outlook\\nameless", 9, "O\\nameless"));
    CItemsTreeWnd tree;
    ASSERT_TRUE(tree.Create(WS_CHILD, CRect(0, 0, 200, 200), &parent, 6100));
    // Nothing is ticked by hand here, so the filled tree has to come with its items checked.
    ASSERT_EQ(0, ol.FillRestoreTree(&tree));
    ASSERT_EQ(0, ol.R_StartRestore());
    const std::string work = theProjectManager.GetWorkFolder().GetString();
    const std::string pstFolder = Special(CSIDL_PERSONAL) + "\\My Restored Files\\PST";
    EXPECT_EQ((std::vector<std::string>{local + "\\Microsoft\\Outlook\\OUTLOOK.PST", pstFolder + "\\archive.pst",
                                        local + "\\Microsoft\\Outlook\\extend.dat",
                                        local + "\\Microsoft\\FORMS\\form.fdm", work + "\\OLAccountsP.reg",
                                        work + "\\OLAccounts.reg", ""}),
              Targets(ol));
    // The folder must exist by the time the list is built.
    EXPECT_TRUE(IsFolder(pstFolder));
    ol.ClearAll();
    ol.m_RestoreList.RemoveAll();
    tree.DestroyWindow();
}

// This computer's identities, a new one, its store folder, and which stored
// items of an identity go where.
TEST_F(MailRestore, IdentitiesAndTheirRestoreLists)
{
    CDataOEManager& oe = theBackupManager.m_OEManager;
    const std::string root = out + "\\stores";
    struct Identity
    {
        const char* id;
        const char* name;
        // False gives the identity a store root whose folder does not exist.
        bool folder;
    };
    const Identity ids[] = {{"{A}", "Kim", true}, {"{B}", "Lee", false}, {"{C}", "Pat", true}};
    for (const Identity& i : ids) {
        const std::string store = root + "\\" + i.name;
        if (i.folder)
            CreateFolder(store.c_str());
        SetString(std::string("Identities\\") + i.id, "Username", i.name);
        SetString(std::string("Identities\\") + i.id + "\\Software\\Microsoft\\Outlook Express\\5.0", "Store Root", store);
    }
    ASSERT_TRUE(oe.Initialize());
    // Lee is left out because its store folder is missing. The ids and names stay in step, so
    // index 1 is Pat in both.
    EXPECT_EQ(2, oe.GetCount());
    EXPECT_STREQ("{A}", oe.m_Ids[0]);
    EXPECT_STREQ("Kim", oe.m_Names[0]);
    EXPECT_STREQ("{C}", oe.m_Ids[1]);
    EXPECT_STREQ("Pat", oe.m_Names[1]);
    // One mark for each identity in the list.
    EXPECT_EQ(2, oe.m_Taken.GetSize());

    // The newest version above 4 gives the store root.
    SetString("Identities\\{C}\\Software\\Microsoft\\Outlook Express\\6.0", "Store Root", "%TEMP%\\six");
    // An identity with version 4.0 alone has no usable store root, so {D} gives an empty path, as
    // an unknown id does.
    SetString("Identities\\{D}\\Software\\Microsoft\\Outlook Express\\4.0", "Store Root", "C:\\four");
    char temp[MAX_PATH] = {};
    GetEnvironmentVariableA("TEMP", temp, MAX_PATH);
    // {C} has a root under 5.0 and another under 6.0. The later version wins, and the variable in
    // its text is expanded.
    EXPECT_STREQ((std::string(temp) + "\\six").c_str(), GetIdentityStoreRoot("{C}"));
    EXPECT_STREQ("", GetIdentityStoreRoot("{D}"));
    EXPECT_STREQ("", GetIdentityStoreRoot("{none}"));

    CString name, id;
    const int index = oe.CreateDefaultIdentity(name, id);
    // The new identity is appended after the two that were found.
    EXPECT_EQ(2, index);
    EXPECT_STREQ("Kelvane Backup Identity", name);
    // A GUID in braces: 32 digits, 4 hyphens and 2 braces make 38 characters, so the closing brace
    // is at 37.
    ASSERT_EQ(38, id.GetLength());
    EXPECT_EQ('{', id[0]);
    EXPECT_EQ('}', id[37]);
    const std::string key = "Identities\\" + std::string(id.GetString());
    EXPECT_EQ(id.GetString(), Query(key, "User ID"));
    EXPECT_EQ("Kelvane Backup Identity", Query(key, "Username"));
    const std::string store = Query(key + "\\Software\\Microsoft\\Outlook Express\\5.0", "Store Root");
    // Case is ignored, as Windows does in paths. The id is part of the folder, so two identities
    // cannot share a store.
    EXPECT_STRCASEEQ((local + "\\Identities\\" + id.GetString() + "\\Microsoft\\Outlook Express").c_str(), store.c_str());
    EXPECT_TRUE(IsFolder(store));
    EXPECT_STREQ(store.c_str(), GetIdentityStoreRoot(id));
    CString second, id2;
    oe.CreateDefaultIdentity(second, id2);
    // The first default name is taken by now, so a number is added. The id is new each time.
    EXPECT_STREQ("Kelvane Backup Identity(1)", second);
    EXPECT_STRNE(id, id2);

    // An identity's restore list by the checked items.
    theBackupManager.SetMode(1);
    ASSERT_EQ(0, theBackupManager.AddIdentity("{OLD}.kdat", "Old"));
    COEData& data = *theBackupManager.GetIdentity("{OLD}.kdat");
    // The stem is the key without its ending and keeps the braces.
    EXPECT_STREQ("{OLD}", data.GetKeyStem());
    data.m_ItemList.Add(Record("C:\\s\\a1.reg", "OE\\a1.reg", 20, "R\\a1.reg"));
    data.m_ItemList.Add(Record("C:\\s\\a2.reg", "OE\\a2.reg", 20, "R\\a2.reg"));
    data.m_ItemList.Add(Record("C:\\s\\rules.reg", "OE\\rules.reg", 16, "R\\rules.reg"));
    // The path and the member differ in case, and the file must still be recognised as the
    // accounts file. Having no tree path, it cannot be ticked and comes along with others.
    data.m_ItemList.Add(Record("C:\\s\\oeaccounts.REG", "OE\\OEAccounts.reg", 20, ""));
    data.m_ItemList.Add(Record("C:\\s\\Inbox.dbx", "OE\\Inbox.dbx", 21, "M\\Inbox.dbx"));
    // Also without a place in the tree: it has to follow when mail is restored.
    data.m_ItemList.Add(Record("C:\\s\\Folders.dbx", "OE\\Folders.dbx", 21, ""));
    CItemsTreeWnd tree;
    ASSERT_TRUE(tree.Create(WS_CHILD, CRect(0, 0, 200, 200), &parent, 6101));
    // The records were added by hand and not read from a backup, so the tree is attached and
    // filled by hand as well.
    data.m_pTree = &tree;
    data.FillTree(tree.GetSafeHwnd(), TVI_ROOT);
    const std::string work = theProjectManager.GetWorkFolder().GetString();
    struct Case
    {
        const char* name;
        std::vector<const char*> checked;  // root items
        // False stands for an identity that the user has not assigned to one of this computer.
        bool target;
        std::vector<std::string> want;
    };
    // In the first row the accounts file is put before each file of kind 20, so it appears twice:
    // before a1 and before a2, but not before the rules of kind 16. Ticking mail brings
    // Folders.dbx along with Inbox.dbx. Without a target both entries stay in the list, with empty
    // paths.
    const Case cases[] = {
        {"registry only", {"R"}, true,
         {work + "\\oeaccounts.REG", work + "\\a1.reg", work + "\\oeaccounts.REG", work + "\\a2.reg",
          work + "\\rules.reg"}},
        {"mail", {"M"}, true, {store + "\\Inbox.dbx", store + "\\Folders.dbx"}},
        {"mail without a target", {"M"}, false, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one tree, so the ticks of the row before have to go.
        tree.UnCheckAll();
        for (HTREEITEM r = tree.GetRootItem(); r != NULL; r = tree.GetNextSiblingItem(r))
            for (const char* t : c.checked)
                if (tree.GetItemText(r) == t) {
                    tree.CheckItem(r, CItemsTreeWnd::CT_CHECK);
                    // The second call passes the state on to the files below the ticked root.
                    tree.CheckItemChildern(r);
                }
        // An empty id with index -1 takes the target away again.
        theBackupManager.SetIdentityTarget("{OLD}.kdat", c.target ? id : CString(), c.target ? index : -1);
        // The handler is started directly and not through the manager's own start, so the log has
        // to be created here.
        theBackupManager.R_CreateLog();
        ASSERT_EQ(0, data.R_StartRestore());
        EXPECT_EQ(c.want, Targets(data));
    }
    // The identity stays in the global manager after this test, while the tree is a local object.
    data.m_pTree = NULL;
    tree.DestroyWindow();
}

// The MSN users of this computer and the parts restored for the current one.
TEST_F(MailRestore, MsnUsersAndParts)
{
    CDataMSN& msnData = theBackupManager.m_MSN;
    // Without a user, finding the users and building the list both give 19.
    EXPECT_EQ(19, msnData.Initialize());  // no MSN user
    EXPECT_EQ(19, msnData.FillRestoreList());
    const std::string users = kMsnUsers;
    SetString(users + "\\a@x", "GUID", "{GA}");
    SetString(users + "\\b@x", "GUID", "{GB}");
    SetString(users + "\\b@x\\MSMail\\Software\\Microsoft\\MSMail\\1.0", "Store Root", "%TEMP%\\b");
    ASSERT_EQ(0, msnData.Initialize());
    // a@x has no store root and is skipped, so the only user is b@x at index 0.
    ASSERT_EQ(1, msnData.m_Users.GetSize());
    EXPECT_STREQ("b@x", msnData.GetSignInName(-1));
    EXPECT_STREQ("{GB}", msnData.GetUserGuid(-1));
    // With one user index 1 is out of range and gives an empty name.
    EXPECT_STREQ("", msnData.GetSignInName(1));
    char temp[MAX_PATH] = {};
    GetEnvironmentVariableA("TEMP", temp, MAX_PATH);
    EXPECT_STREQ((std::string(temp) + "\\b").c_str(), msnData.m_StoreFolders[0]);

    msnData.ClearAll();
    // Two records of kind 74, one of kind 76 and one of kind 99, for which there is no row below.
    msnData.m_ItemList.Add(Record("C:\\o\\s1.reg", "MSN\\s1.reg", 74, "first|1"));
    msnData.m_ItemList.Add(Record("C:\\o\\book.ab", "MSN\\book.ab", 76, ""));
    msnData.m_ItemList.Add(Record("C:\\o\\s2.reg", "MSN\\s2.reg", 74, "second|2"));
    msnData.m_ItemList.Add(Record("C:\\o\\x.bin", "MSN\\x.bin", 99, ""));
    msnData.m_Rows = {{74, TRUE}, {76, FALSE}};
    struct Case
    {
        int all;
        size_t entries;
    };
    // Restoring everything gives three entries: both of kind 74 and the one of kind 76. Otherwise
    // the unticked row leaves its record out and two remain. Kind 99 appears in neither case.
    for (const Case& c : {Case{1, 3u}, Case{0, 2u}}) {
        SCOPED_TRACE(c.all);
        // Unticked before each pass, so that the third entry can only come from SetRestoreAll.
        msnData.m_Rows[1].checked = FALSE;
        msnData.SetRestoreAll(c.all);
        ASSERT_EQ(0, msnData.R_StartRestore());
        const std::vector<std::string> t = Targets(msnData);
        ASSERT_EQ(c.entries, t.size());
        EXPECT_NE(FolderPart(t[0].c_str()), FolderPart(t[1].c_str()));  // a folder per settings record
        EXPECT_EQ(0u, t[0].find(theProjectManager.GetWorkFolder().GetString()));
        // Both records have a tree path, and the later one is kept.
        EXPECT_STREQ("second|2", msnData.m_strSettingsTreePath);
        if (c.all == 1) {
            // This file goes straight into the user's mail store and not to the work folder like
            // the registry files.
            EXPECT_EQ(std::string(temp) + "\\b\\book.ab", t[2]);
        }
    }
    msnData.ClearAll();
    msnData.m_RestoreList.RemoveAll();
    msnData.m_Rows.clear();
}

// Registry files for the older registry editor: a UTF-16 export becomes the
// ANSI form that regedit of Windows 98 reads, and is imported so.
TEST_F(MailRestore, RegistryFilesForTheOlderEditor)
{
    // Writes the mark FF FE and then each character as its byte and a zero byte. That is UTF-16
    // for ASCII text, which is all the tests pass.
    auto utf16 = [](const std::string& text) {
        std::string outText = "\xFF\xFE";
        for (char c : text) {
            outText += c;
            outText += '\0';
        }
        return outText;
    };
    const std::string body = "[HKEY_CURRENT_USER\\Software\\QxLegacyOL]\r\n\"Old\"=\"editor\"\r\n";
    struct Case
    {
        const char* name;
        std::string bytes;
        // Holds the file open in this process during the conversion, so that it cannot be opened
        // there.
        bool lock;
        BOOL want;
        std::string after;  // empty: unchanged
    };
    // A file that is already ANSI counts as converted and keeps its bytes, CR included. The UTF-16
    // file gets the older header line, and its line ends become plain LF. A file that cannot be
    // opened gives FALSE and is not changed.
    const Case cases[] = {
        {"ansi", "REGEDIT4\r\n\r\n" + body, false, TRUE, ""},
        {"utf16", utf16("Windows Registry Editor Version 5.00\r\n\r\n" + body), false, TRUE,
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QxLegacyOL]\n\"Old\"=\"editor\"\n"},
        {"locked", utf16("Windows Registry Editor Version 5.00\r\n\r\n" + body), true, FALSE, ""},
    };
    CDataRegFile reg(out.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = out + "\\" + c.name + ".reg";
        qxtest::WriteFileBytes(path, c.bytes);
        // Share mode 0 keeps out every other open, reading too.
        HANDLE h = c.lock ? CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL)
                          : INVALID_HANDLE_VALUE;
        EXPECT_EQ(c.want, reg.ConvertToRegedit4(path.c_str()));
        // The lock must go before the file is read back, or the check itself could not open it.
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        EXPECT_EQ(c.after.empty() ? c.bytes : c.after, qxtest::ReadFileBytes(path));
    }
    EXPECT_FALSE(reg.ConvertToRegedit4((out + "\\none.reg").c_str()));

    // On Windows 98 a UTF-16 export is converted before regedit imports it.
    const std::string path = out + "\\win98.reg";
    qxtest::WriteFileBytes(path, utf16("Windows Registry Editor Version 5.00\r\n\r\n" + body));
    // A global switch, so it is on for this one call and reset before the results are checked.
    theGlobals.m_bWin9x = TRUE;
    const BOOL imported = theBackupManager.RunRegistryFile(path.c_str());
    theGlobals.m_bWin9x = FALSE;
    EXPECT_TRUE(imported);
    // The file itself was rewritten: the import works on the converted form, not on a copy.
    EXPECT_EQ("REGEDIT4\n", qxtest::ReadFileBytes(path).substr(0, 9));
    EXPECT_EQ("editor", Query("Software\\QxLegacyOL", "Old"));
}

// The Eudora entries: below the data folder, by category or mail file.
TEST_F(MailRestore, EudoraEntries)
{
    CDataEudora& eu = theBackupManager.m_Eudora;
    theBackupManager.SetMode(1);
    eu.ClearAll();
    // Seven records give six entries. The second signature has no tree path and follows the first
    // through their common kind 33. The attachment of kind 37 gets no entry. The same mail file is
    // listed by category and by name, so it appears twice. The last member does not begin with
    // Eudora and gets an entry without a target.
    eu.m_ItemList.Add(Record("C:\\E\\in.mbx", "Eudora\\in.mbx", 43, "E\\Mail\\in.mbx"));
    eu.m_ItemList.Add(Record("C:\\E\\sig.txt", "Eudora\\Sigs\\sig.txt", 33, "E\\Signatures"));
    eu.m_ItemList.Add(Record("C:\\E\\sig2.txt", "Eudora\\Sigs\\sig2.txt", 33, ""));
    eu.m_ItemList.Add(Record("C:\\E\\a.bin", "Eudora\\attach\\a.bin", 37, "E\\Attachments"));
    eu.m_ItemList.Add(Record("C:\\E\\dup.mbx", "Eudora\\dup.mbx", 34, "E\\Boxes"));
    eu.m_ItemList.Add(Record("C:\\E\\dup.mbx", "Eudora\\dup.mbx", 43, "E\\Boxes\\dup.mbx"));
    eu.m_ItemList.Add(Record("C:\\E\\x", "Other\\x.txt", 35, "E\\Foreign"));
    CItemsTreeWnd tree;
    ASSERT_TRUE(tree.Create(WS_CHILD, CRect(0, 0, 200, 200), &parent, 6102));
    // The member's leading folder is replaced by this one: Eudora\Sigs\sig.txt becomes
    // C:\Mail\Sigs\sig.txt.
    eu.SetDataFolder("C:\\Mail");
    ASSERT_EQ(0, eu.FillRestoreTree(&tree));
    ASSERT_EQ(0, eu.R_StartRestore());
    EXPECT_EQ((std::vector<std::string>{"C:\\Mail\\in.mbx", "C:\\Mail\\Sigs\\sig.txt", "C:\\Mail\\Sigs\\sig2.txt",
                                        "C:\\Mail\\dup.mbx", "C:\\Mail\\dup.mbx", ""}),
              Targets(eu));
    eu.SetDataFolder("");
    // A missing data folder is no error at this point. The start still returns 0, and the entries
    // have no target.
    ASSERT_EQ(0, eu.R_StartRestore());
    for (const std::string& t : Targets(eu))
        EXPECT_EQ("", t);  // without Eudora here nothing has a target
    eu.ClearAll();
    eu.m_RestoreList.RemoveAll();
    // The handler is part of the global manager and must not keep the address of a local tree.
    eu.m_pTree = NULL;
    tree.DestroyWindow();
}

// The mail program of another process is asked to close before its data
// comes back; one that is kept open stops the restore start.
TEST(MailPrograms, ClosedInTheirOwnProcess)
{
    // Half a second is enough to see that a program stays open. The value is global and is set to
    // 1000 at the end.
    theBackupManager.m_nCloseWaitMs = 500;
    struct Row
    {
        const char* name;
        // Chooses which of the two checks the row calls.
        bool outlook;
        const char* cls;
        const char* title;
        // Whether the other program obeys when it is asked to close.
        bool closes;
        std::vector<int> answers;
        // The resource ids of the prompts expected, in order, one for each answer.
        std::vector<UINT> texts;
        BOOL want;
        bool gone;
    };
    // In the first row one prompt is answered with yes, the program closes and the check returns
    // TRUE. In the second it stays open, so a second prompt follows, and cancelling that gives
    // FALSE with the program still there. The third row does the same as the first for Outlook
    // Express.
    const Row rows[] = {
        {"outlook closes", true, "QxOutlookMain", "Microsoft Outlook", true, {IDYES}, {218}, TRUE, true},
        {"outlook stays", true, "QxOutlookMain", "Microsoft Outlook", false, {IDYES, IDCANCEL}, {218, 328}, FALSE,
         false},
        {"outlook express closes", false, "Outlook Express Browser Class", "Inbox - Outlook Express", true, {IDYES},
         {216}, TRUE, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row has its own program, which ends with the row, so that the next check does not
        // find it.
        qxtest::MailProgram program(r.cls, r.title, r.closes);
        ASSERT_TRUE(program.Shown());
        qxtest::ScriptedPrompts prompts;
        for (int a : r.answers)
            prompts.Answer(a);
        EXPECT_EQ(r.want, r.outlook ? theBackupManager.CheckOutlookRunning() : theBackupManager.CheckOutlookExpressRunning());
        // The count is fatal when wrong, because the loop below reads one prompt for each expected
        // text.
        ASSERT_EQ(r.texts.size(), prompts.Seen().size());
        for (size_t i = 0; i < r.texts.size(); ++i)
            EXPECT_EQ(qxtest::ResourceText(r.texts[i]).GetString(), prompts.Seen()[i].text);
        EXPECT_EQ(!r.gone, program.Shown());
    }
    // An identity's restore with Outlook Express kept open: 16, no worker.
    qxtest::MailProgram program("Outlook Express Browser Class", "Inbox - Outlook Express", true);
    ASSERT_TRUE(program.Shown());
    qxtest::ScriptedPrompts prompts;
    // This program would close if asked, but the answer is no, so it must still be shown at the
    // end.
    prompts.Answer(IDNO);
    // This form of the start takes kinds and keys directly, without a tree. Kind 2 with the stored
    // key stands for the identity.
    CWordArray types;
    types.Add(2);
    CStringArray keys;
    keys.Add(kOldKey);
    // The window may be NULL because the start stops before a worker exists that could notify it.
    EXPECT_EQ(16, theBackupManager.R_StartRestore(NULL, types, keys));
    EXPECT_FALSE(theBackupManager.IsRunning());
    EXPECT_TRUE(program.Shown());
    theBackupManager.m_nCloseWaitMs = 1000;
}

// A damaged list is message 128 and an empty page; an identity whose key
// would leave the work folder reads nothing from beside it.
TEST_F(MailRestore, DamagedListAndHostileIdentityKey)
{
    qxtest::ScriptedPrompts prompts;
    // One answer for the one message expected, which the count below confirms.
    prompts.Answer(IDOK);
    Open("run_mail_bad");
    theBackupManager.ClearAll();
    theBackupManager.R_LoadTreeFile();
    // Fatal when wrong, since the next line takes the second item.
    ASSERT_EQ(2, theBackupManager.m_StoredItems.GetSize());
    const CString key = static_cast<CBackupTreeItem*>(theBackupManager.m_StoredItems.GetAt(1))->m_strText;
    // The stored key begins with a step upwards, so joined to the work folder it names a file
    // beside that folder.
    EXPECT_STREQ((std::string("..\\") + kOldKey).c_str(), key);

    CItemsTreeWnd tree;
    ASSERT_TRUE(tree.Create(WS_CHILD, CRect(0, 0, 200, 200), &parent, 6103));
    // The call still returns 0 for the damaged list. The message and the empty tree are the signs
    // that nothing was read.
    ASSERT_EQ(0, theBackupManager.Eudora_FillRestoreView(&tree, (out + "\\eu\\Eudora.exe").c_str()));
    EXPECT_EQ(0, theBackupManager.m_Eudora.GetItemCount());
    EXPECT_EQ(0u, tree.GetCount());
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(qxtest::ResourceText(128).GetString(), prompts.Seen()[0].text);

    // A sound list where the key points, beside the work folder.
    const CString beside = theProjectManager.GetWorkFolder() + "\\" + key;
    {
        // The list is written in the form in which MFC stores an object array, with one valid
        // record. An empty page below therefore comes from the key and not from a missing or
        // broken file.
        CFile file;
        ASSERT_TRUE(file.Open(beside, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store);
        CObArray list;
        list.Add(Record("C:\\s\\Inbox.dbx", "OE\\Inbox.dbx", 21, "M\\Inbox.dbx"));
        list.Serialize(ar);
        // The archive still holds data in its buffer and writes it on closing, so it must be
        // closed before the file.
        ar.Close();
        file.Close();
        // A CObArray does not delete the objects it points to.
        delete list.GetAt(0);
    }
    // The key is accepted here and has its effect only when the list is to be read.
    ASSERT_EQ(0, theBackupManager.AddIdentity(key, "Old"));
    EXPECT_EQ(1, theBackupManager.GetIdentity(key)->FillRestoreData(&tree));
    EXPECT_EQ(0, theBackupManager.GetIdentity(key)->GetItemCount());
    EXPECT_EQ(0u, tree.GetCount());
    // Still the one message from before: the key is passed over without a new prompt.
    EXPECT_EQ(1u, prompts.Seen().size());
    // The file lies outside the scratch folder, so TearDown would not remove it.
    DeleteFileA(beside);
    tree.DestroyWindow();
}
