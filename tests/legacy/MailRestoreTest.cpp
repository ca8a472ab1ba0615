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

std::vector<UINT> g_notes;

LRESULT CALLBACK NoteProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_RESTORE_NOTIFY) {
        g_notes.push_back(static_cast<UINT>(wParam));
        if (wParam == kNotifyCaption || wParam == kNotifyTarget)
            delete reinterpret_cast<CString*>(lParam);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

const char kOldKey[] = "{0A1B2C3D-0000-4000-8000-00000000AB01}.kdat";
const char kProfiles[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";
const char kMsnUsers[] = "Software\\Microsoft\\MSN6\\Users";

void SetString(const std::string& key, const char* name, const std::string& value)
{
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, key.c_str(), &h));
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
}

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
    for (char c : text + '\0') {
        snprintf(b, sizeof(b), "%02X00", static_cast<unsigned char>(c));
        hex += b;
    }
    return hex;
}

bool IsFolder(const std::string& path)
{
    const DWORD a = GetFileAttributesA(path.c_str());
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
    void Add(const std::string& path)
    {
        if (!IsFolder(path))
            m_made.push_back(path);
    }
    ~MadeFolders()
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            qxtest::RemoveTree(*it);
    }

private:
    std::vector<std::string> m_made;
};

class MailRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "mail", WS_POPUP, CRect(0, 0, 300, 300), NULL, 0));
        WNDCLASSA wc = {};
        wc.lpfnWndProc = NoteProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "QxLegacyMailSink";
        RegisterClassA(&wc);
        sink = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
        out = qxtest::TestFolder() + ".mail";
        qxtest::RemoveTree(out);
        CreateFolder(out.c_str());
        local = Special(CSIDL_LOCAL_APPDATA);
        roaming = Special(CSIDL_APPDATA);
        for (const std::string& f : {local + "\\Microsoft\\Outlook", roaming + "\\Microsoft\\Outlook",
                                     local + "\\Microsoft\\FORMS", roaming + "\\Microsoft\\Signatures",
                                     roaming + "\\Microsoft\\Stationery", local + "\\Microsoft\\MSN",
                                     Special(CSIDL_PERSONAL) + "\\My Restored Files", local + "\\Identities"})
            made.Add(f);
        g_notes.clear();
    }
    void TearDown() override
    {
        theBackupManager.ClearAll();
        DestroyWindow(sink);
        parent.DestroyWindow();
        qxtest::RemoveTree(out);
        for (const char* key : {"Software\\QxLegacyOL", "Software\\QxLegacyMSN", "Software\\Microsoft\\QxLegacyOE",
                                "Software\\QxLegacyOEAcct"})
            RegDeleteTreeA(HKEY_CURRENT_USER, key);
    }

    void Open()
    {
        legacytest::ResetBackup();
        legacytest::UseTrailerKey(legacytest::TestKeyHex().c_str());
        legacytest::PasswordScript passwords;
        passwords.Type("Secret123");
        CreateFolder(theProjectManager.GetAppDataPath(""));
        const std::string path = Fixture("run_mail\\job.qxr");
        ASSERT_EQ(1, theBackupManager.Zip_EndofFileRead(path.c_str()));
        ASSERT_EQ(0, theBackupManager.R_OpenFile(path.c_str()));
        theBackupManager.SetMode(1);
    }
    bool WaitEnd()
    {
        const DWORD deadline = GetTickCount() + 60000;
        while (theBackupManager.IsRunning() && GetTickCount() < deadline)
            qxtest::PumpMessages(20);
        if (theBackupManager.IsRunning()) {
            ADD_FAILURE() << "the restore run did not end";
            theBackupManager.Abort();
            return false;
        }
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
    qxtest::ScriptedPrompts prompts;
    // Outlook 2002 with two profiles; "Other" shares the PST that the
    // restore replaces.
    const std::string pst = local + "\\Microsoft\\Outlook\\Outlook.pst";
    CreateFolder((local + "\\Microsoft\\Outlook").c_str());
    CreateFolder((roaming + "\\Microsoft\\Outlook").c_str());
    qxtest::WriteFileBytes(pst, "old pst");
    SetString("Software\\Microsoft\\Office\\10.0\\Outlook", "x", "");
    const std::string qx = std::string(kProfiles) + "\\QxProfile";
    SetString(qx + "\\a1", "001e6700", "C:\\old.pst");
    SetBinary(qx + "\\a1", "01020fff", "\x01\x02");
    SetString(qx + "\\b2", "001e6700", "C:\\second.pst");
    SetString(std::string(kProfiles) + "\\Other\\c3", "001e6700", pst);
    SetBinary(std::string(kProfiles) + "\\Other\\c3", "01020fff", "\x03");
    // Two MSN users; only one has a mail store.
    const std::string store = out + "\\msnstore";
    SetString(std::string(kMsnUsers) + "\\new@msn.example", "GUID", "{NEW}");
    SetString(std::string(kMsnUsers) + "\\new@msn.example\\MSMail\\Software\\Microsoft\\MSMail\\1.0", "Store Root",
              store);
    SetString(std::string(kMsnUsers) + "\\nostore@msn.example", "GUID", "{NONE}");

    Open();
    ASSERT_EQ(0, theBackupManager.m_Outlook.Initialize());
    EXPECT_EQ(10, theBackupManager.m_Outlook.m_nOfficeVersion);
    EXPECT_FALSE(theBackupManager.m_OEManager.Initialize());  // no identities yet
    ASSERT_EQ(0, theBackupManager.m_MSN.Initialize());
    ASSERT_EQ(1, theBackupManager.m_MSN.m_Users.GetSize());
    EXPECT_STREQ("new@msn.example", theBackupManager.MSN_GetSignInName(-1));
    CString id;
    const int index = theBackupManager.m_OEManager.CreateIdentity("Main Identity", id);
    const std::string storeRoot = GetIdentityStoreRoot(id).GetString();
    ASSERT_FALSE(storeRoot.empty());

    // The restore tree: the mail programs of this computer can be ticked.
    const std::string eudora = out + "\\eudora";
    theBackupManager.m_Eudora.SetDataFolder(eudora.c_str());
    theBackupManager.ClearAll();
    theBackupManager.R_LoadTreeFile();
    CItemsTreeWnd items, ol, oe, eu;
    int n = 6000;
    for (CItemsTreeWnd* t : {&items, &ol, &oe, &eu})
        ASSERT_TRUE(t->Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &parent, n++));
    theBackupManager.m_strRootCaption = "Backup";
    ASSERT_EQ(0, theBackupManager.R_FillDataView(&items));
    HTREEITEM root = items.GetRootItem();
    std::vector<std::string> captions;
    for (HTREEITEM i = items.GetChildItem(root); i != NULL; i = items.GetNextItemEx(i)) {
        if (items.GetParentItem(i) == root)
            captions.push_back(items.GetItemText(i).GetString());
        if (items.GetItemCheckState(i) != CItemsTreeWnd::CHECK_FIXED)
            items.CheckItem(i, CItemsTreeWnd::CT_CHECK);
    }
    EXPECT_EQ((std::vector<std::string>{"Outlook Data (2000/2002/2003)", "Outlook Express Data", "Eudora E-mail",
                                        "MSN 8", "My Folders", "My Programs"}),
              captions);
    HTREEITEM group = items.GetNextSiblingItem(items.GetChildItem(root));
    ASSERT_NE(nullptr, items.GetChildItem(group));
    EXPECT_STREQ(kOldKey, items.GetItemText(items.GetChildItem(group)));
    EXPECT_TRUE(items.IsItemChecked(items.GetChildItem(group)));
    // Without Eudora on this computer its item stays fixed.
    theBackupManager.m_Eudora.SetDataFolder("");
    CItemsTreeWnd greyed;
    ASSERT_TRUE(greyed.Create(WS_CHILD, CRect(0, 0, 200, 200), &parent, n++));
    ASSERT_EQ(0, theBackupManager.R_FillDataView(&greyed));
    for (HTREEITEM c = greyed.GetChildItem(greyed.GetRootItem()); c != NULL; c = greyed.GetNextSiblingItem(c))
        if (greyed.GetItemText(c) == "Eudora E-mail")
            EXPECT_EQ(static_cast<UINT>(CItemsTreeWnd::CHECK_FIXED), greyed.GetItemCheckState(c));
    greyed.DestroyWindow();

    // The pages: the Outlook and identity trees, the Eudora folder, the MSN rows.
    ASSERT_EQ(0, theBackupManager.OL_FillRestoreView(&ol));
    ASSERT_EQ(0, theBackupManager.AddIdentity(kOldKey, "Old Identity"));
    ASSERT_EQ(1, theBackupManager.GetIdentity(kOldKey)->FillRestoreData(&oe));
    EXPECT_TRUE(theBackupManager.SetIdentityTarget(kOldKey, id, index));
    EXPECT_FALSE(theBackupManager.SetIdentityTarget("{none}.kdat", id, index));
    ASSERT_EQ(0, theBackupManager.Eudora_FillRestoreView(&eu, (eudora + "\\Eudora.exe").c_str()));
    for (HTREEITEM i = eu.GetRootItem(); i != NULL; i = eu.GetNextItemEx(i))
        if (eu.GetItemText(i) == "Filters")
            eu.CheckItem(i, CItemsTreeWnd::CT_UNCHECK);  // its names would leave the data folder
    ASSERT_EQ(0, theBackupManager.MSN_FillRestoreView());
    ASSERT_EQ(4u, theBackupManager.m_MSN.m_Rows.size());

    ASSERT_EQ(0, theBackupManager.R_StartRestore(sink, &items));
    EXPECT_EQ(4, theBackupManager.GetRunItemCount());
    ASSERT_TRUE(WaitEnd());
    ASSERT_FALSE(g_notes.empty());
    const std::string report = Report();
    EXPECT_EQ(kNotifyFinished, g_notes.back()) << report;

    const std::map<std::string, std::string> bases = {
        {"LOCAL", local}, {"ROAMING", roaming}, {"PST", Special(CSIDL_PERSONAL) + "\\My Restored Files\\PST"},
        {"STORE", storeRoot}, {"EUDORA", eudora}, {"MSNDB", local + "\\Microsoft\\MSN\\db"}, {"MSNSTORE", store}};
    for (const legacytest::ManifestEntry& e : legacytest::Manifest("run_mail")) {
        const size_t cut = e.target.find('\\');
        const std::string path = bases.at(e.target.substr(0, cut)) + e.target.substr(cut);
        EXPECT_EQ(e.sha256, legacytest::Sha256OfFile(path)) << e.member;
    }
    // The old PST: kept beside, then taken by the profile that shared it.
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(pst + ".xbak"));
    const std::string moved = local + "\\Microsoft\\Outlook\\Outlook(1).pst";
    EXPECT_EQ("old pst", qxtest::ReadFileBytes(moved));
    EXPECT_EQ(pst, Query(qx + "\\a1", "001e6700"));
    EXPECT_EQ("<none>", Query(qx + "\\a1", "01020fff"));
    EXPECT_EQ("C:\\second.pst", Query(qx + "\\b2", "001e6700"));
    EXPECT_EQ(moved, Query(std::string(kProfiles) + "\\Other\\c3", "001e6700"));
    EXPECT_EQ("<none>", Query(std::string(kProfiles) + "\\Other\\c3", "01020fff"));
    EXPECT_EQ("1", Query(qx, "QxImported"));
    EXPECT_EQ("1", Query("Software\\QxLegacyOL", "Acct"));

    // The identity: its exports under the chosen identity, the accounts of a
    // "Main Identity" also without the identity key.
    const std::string ident = "Identities\\" + std::string(id.GetString());
    EXPECT_EQ("1", Query("Software\\Microsoft\\QxLegacyOE", "V"));
    EXPECT_EQ("1", Query(ident + "\\Software\\Microsoft\\QxLegacyOE", "V"));
    EXPECT_EQ("1", Query(ident + "\\Software\\Microsoft\\Outlook Express\\5.0\\Rules\\Mail", "R"));
    EXPECT_EQ("1", Query(ident + "\\Software\\QxLegacyOEAcct", "B"));
    EXPECT_EQ("1", Query(ident + "\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001", "A"));
    EXPECT_EQ("1", Query("Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001", "A"));
    EXPECT_EQ("<none>", Query("Identities\\{0A1B2C3D-0000-4000-8000-00000000AB01}\\Software\\QxLegacyOEAcct", "B"));

    // MSN: the accounts rewritten for this user, the store root gone.
    EXPECT_EQ("1", Query("Software\\QxLegacyMSN", "S"));
    EXPECT_EQ("1", Query(std::string(kMsnUsers) + "\\new@msn.example\\QxAccounts", "A"));
    EXPECT_EQ("<none>", Query(std::string(kMsnUsers) + "\\new@msn.example\\MSMail\\Software\\Microsoft\\MSMail\\1.0",
                              "Store Root"));

    // Nothing but the restored files below the folders we gave.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((eudora + "\\attach").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((out + "\\escaped.txt").c_str()));
    for (const char* line : {"Restoring Outlook Data", "Restoring Old Identity Identity", "Restoring Eudora Files",
                             "Restoring MSN Files", "Preparing Outlook Express Data", "Rename file"})
        EXPECT_NE(std::string::npos, report.find(line)) << line;

    // The same Eudora data with the hostile category ticked: refused, the
    // run fails, nothing is written outside the data folder.
    for (HTREEITEM c = items.GetChildItem(root); c != NULL; c = items.GetNextSiblingItem(c))
        if (items.GetItemText(c) != "Eudora E-mail")
            items.CheckItem(c, CItemsTreeWnd::CT_UNCHECK);
    eu.CheckAll();
    g_notes.clear();
    ASSERT_EQ(0, theBackupManager.R_StartRestore(sink, &items));
    ASSERT_TRUE(WaitEnd());
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(kNotifyFinishedFailed, g_notes.back());
    const std::string second = Report();
    EXPECT_NE(std::string::npos, second.find("Refused to restore Eudora\\..\\..\\escaped.txt"));
    EXPECT_NE(std::string::npos, second.find("Refused to restore Eudora\\C:\\escaped.txt"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((out + "\\escaped.txt").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\escaped.txt"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((qxtest::TestFolder() + "\\..\\escaped.txt").c_str()));

    for (CItemsTreeWnd* t : {&items, &ol, &oe, &eu})
        t->DestroyWindow();
}
