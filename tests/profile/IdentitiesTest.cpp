// The Outlook Express identities of the user as the manager reads and makes
// them, checked with Wine's reg.exe and on disk: only whole identities of
// version 5 or later with a store folder are used, new ones are made whole or
// not at all, and an archived identity without a target restores nothing.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CDataOEIdentity.h"
#include "CDataOEManager.h"
#include "FileFunctions.h"
#include "HandlerTestFixture.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

// The value is written as REG_EXPAND_SZ, so a text such as %TEMP%\oe is stored unexpanded and the
// reader has to expand it. The size includes the terminating null. A failed ASSERT here leaves
// this helper but does not stop the test that called it.
void SetString(const std::string& key, const char* name, const std::string& value)
{
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_WRITE, NULL, &h, NULL));
    RegSetValueExA(h, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
}

// A key that cannot be opened gives an empty list, just like a key without subkeys, so callers
// checking for leftovers accept either state.
std::vector<std::string> SubKeys(const std::string& key)
{
    std::vector<std::string> names;
    HKEY h = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyExA overwrites size with the length of the name it returns, so it has to be
        // set back to the full buffer size in each round. Otherwise a longer name after a short
        // one would end the loop early.
        DWORD size = sizeof(name);
        if (RegEnumKeyExA(h, i, name, &size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    RegCloseKey(h);
    return names;
}

class IdentitiesTest : public HandlerTestFixture
{
protected:
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        m_local = std::string(Folder()) + "\\Local";
        CreateFolder(m_local.c_str());
        // The local application-data folder points into the test's folder from here on, so the
        // store folders of new identities are created there and not in the user's profile.
        m_redirect.reset(new qxtest::SpecialFolderRedirect({{CSIDL_LOCAL_APPDATA, m_local}}));
    }
    void TearDown() override
    {
        // The redirect ends before the base fixture is torn down, the reverse of the order in
        // SetUp.
        m_redirect.reset();
        HandlerTestFixture::TearDown();
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so it spans the
    // whole test. The tests count on starting without identities: the first one expects 28 before
    // the key is created.
    qxtest::SavedKey m_identities{HKEY_CURRENT_USER, "Identities", 0};
    std::string m_local;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_redirect;
};

}  // namespace

TEST_F(IdentitiesTest, OnlyIdentitiesOfVersionFiveWithAStoreFolderAreRead)
{
    CDataOEManager manager;
    // The two failures are told apart: 28 while the Identities key does not exist, 29 once it
    // exists but holds no identity.
    EXPECT_EQ(28, manager.Initialize());
    HKEY hIdentities = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, "Identities", &hIdentities));
    RegCloseKey(hIdentities);
    EXPECT_EQ(29, manager.Initialize());

    const std::string store = std::string(Folder()) + "\\Store";
    struct Case
    {
        const char* id;
        const char* name;
        std::vector<const char*> versions;  // subkeys of its Outlook Express key
        std::string storeRoot;              // of every version key
        const char* wantKey;                // NULL: left out
    };
    const Case kCases[] = {
        {"{A}", "Five and four", {"4.0", "5.0"}, store, "\\Outlook Express\\5.0"},
        {"{B}", "Letters first", {"x9.0", "5.0"}, store, "\\Outlook Express\\5.0"},
        {"{C}", "Version six", {"6", "5.0"}, store, "\\Outlook Express\\6"},
        {"{D}", "Only four", {"4.0"}, store, NULL},
        {"{E}", "Empty root", {"5.0"}, "", NULL},
        {"{F}", "Relative root", {"5.0"}, "Store", NULL},
        {"{G}", "Drive root", {"5.0"}, "C:\\", NULL},
        {"{H}", "Expanded root", {"5.0"}, "%TEMP%\\oe", "\\Outlook Express\\5.0"},
        {"{I}", "No versions", {}, store, NULL},
    };
    for (const Case& c : kCases) {
        const std::string base = std::string("Identities\\") + c.id;
        SetString(base, "Username", c.name);
        HKEY h = NULL;
        // The Outlook Express key is made even when the case lists no versions, so {I} tests an
        // existing key without version subkeys.
        RegCreateKeyA(HKEY_CURRENT_USER, (base + "\\Software\\Microsoft\\Outlook Express").c_str(), &h);
        RegCloseKey(h);
        for (const char* v : c.versions)
            SetString(base + "\\Software\\Microsoft\\Outlook Express\\" + v, "Store Root", c.storeRoot);
    }
    ASSERT_EQ(0, manager.Initialize());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const CDataOEIdentity* pFound = NULL;
        // Identities are looked up by id because the test does not rely on the order in which the
        // manager lists them. pFound stays NULL when the manager left the case out.
        for (int i = 0; i < manager.GetIdentityCount(); ++i)
            if (manager.GetIdentity(i)->m_strId == c.id)
                pFound = manager.GetIdentity(i);
        if (c.wantKey == NULL) {
            EXPECT_TRUE(pFound == NULL);
            continue;
        }
        ASSERT_TRUE(pFound != NULL);
        // The manager's key paths are relative to HKEY_CURRENT_USER. For {C} the expected text is
        // Identities\{C}\Software\Microsoft\Outlook Express\6.
        EXPECT_EQ(std::string("Identities\\") + c.id + "\\Software\\Microsoft" + c.wantKey,
                  std::string(pFound->m_strOEKey));
        EXPECT_EQ(std::string(pFound->m_strStoreRoot) + "\\Folders.dbx", std::string(pFound->m_strFoldersFile));
        EXPECT_EQ(std::string(pFound->m_strOEKey) + "\\Block Senders", std::string(pFound->m_strBlockSendersKey));
        EXPECT_EQ(std::string("Identities\\") + c.id + "\\Software\\Microsoft\\Internet Account Manager",
                  std::string(pFound->m_strIdentityAccountsKey));
    }
    // Matches the four cases with a wantKey, so nothing beyond them was read, and no identity was
    // listed twice.
    EXPECT_EQ(4, manager.GetIdentityCount());
    char temp[MAX_PATH];
    // The expected path is expanded here by Windows itself, so the check holds whatever %TEMP% is
    // on the machine. It proves that m_strStoreRoot holds the expanded path and not the text
    // stored in the registry.
    ExpandEnvironmentStringsA("%TEMP%\\oe", temp, MAX_PATH);
    for (int i = 0; i < manager.GetIdentityCount(); ++i)
        if (manager.GetIdentity(i)->m_strId == "{H}")
            EXPECT_EQ(temp, std::string(manager.GetIdentity(i)->m_strStoreRoot));
}

TEST_F(IdentitiesTest, NewIdentitiesGetUniqueNamesKeysAndStoreFolders)
{
    CDataOEManager manager;
    // The same default name is requested three times. The first is free, and each later call finds
    // the earlier ones taken and adds the next number in brackets.
    const std::vector<std::string> kNames = {"Kelvane Backup Identity", "Kelvane Backup Identity(1)",
                                             "Kelvane Backup Identity(2)"};
    for (const std::string& want : kNames) {
        SCOPED_TRACE(want);
        CString name, id;
        const int index = manager.CreateDefaultIdentity(name, id);
        // The index is used with GetIdentity below, so a negative result, which means failure, has
        // to end the test here.
        ASSERT_LE(0, index);
        EXPECT_EQ(want, std::string(name));
        // A GUID in braces has 38 characters: 32 hex digits, 4 hyphens and 2 braces.
        EXPECT_EQ(38, id.GetLength());
        EXPECT_EQ(std::string(id), std::string(manager.GetIdentity(index)->m_strId));
        const std::string key = "HKCU\\Identities\\" + std::string(id);
        const auto values = qxtest::RegQuery(key);
        // The count is checked first because at() throws when the value is missing.
        ASSERT_EQ(1u, values.count("Username"));
        EXPECT_EQ(want, values.at("Username").data);
        EXPECT_EQ(std::string(id), values.at("User ID").data);
        const auto mail = qxtest::RegQuery(key + "\\Software\\Microsoft\\Outlook Express\\5.0");
        ASSERT_EQ(1u, mail.count("Store Root"));
        // The store path has to lie under the redirected m_local, contain the new id, and exist on
        // disk as a folder, not just be named in the registry.
        const std::string store = m_local + "\\Identities\\" + std::string(id) + "\\Microsoft\\Outlook Express";
        EXPECT_EQ(store, mail.at("Store Root").data);
        const DWORD attributes = GetFileAttributesA(store.c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    }
    // A second manager reads the three back; a taken name is found in any case.
    CDataOEManager reread;
    ASSERT_EQ(0, reread.Initialize());
    EXPECT_EQ(3, reread.GetIdentityCount());
    EXPECT_TRUE(reread.IdentityExists("kelvane backup IDENTITY(2)"));
    EXPECT_FALSE(reread.IdentityExists("Kelvane Backup Identity(3)"));
}

// A file where the store folders go: the identity is not made and no key of
// it is left; the list stays as it was.
TEST_F(IdentitiesTest, ABlockedStoreFolderLeavesNoKey)
{
    // The store folders go below m_local\Identities. With a plain file holding that name, no
    // folder can be created there, which forces the failure.
    qxtest::WriteFileBytes(m_local + "\\Identities", "a file, not a folder");
    CDataOEManager manager;
    CString id;
    EXPECT_EQ(-1, manager.CreateIdentity("Blocked", id));
    EXPECT_EQ(0, manager.GetIdentityCount());
    EXPECT_TRUE(SubKeys("Identities").empty());
    CString name;
    // The default-name path has to fail the same way and leave no key behind either.
    EXPECT_EQ(-1, manager.CreateDefaultIdentity(name, id));
    EXPECT_TRUE(SubKeys("Identities").empty());
}

// An archived identity without a target identity restores nothing and says so.
TEST_F(IdentitiesTest, ARestoreWithoutTargetIsRefused)
{
    CDataOEManager manager;
    // No SetTargetIdentity call follows, so the archived identity has nowhere to restore to.
    CDataOEIdentity* pArchived = manager.AddIdentity("Travel", "{T}");
    // The run report and its failed flag are globals that HandlerTestFixture does not reset. They
    // are cleared first, so that the single line counted below comes from this restore, and again
    // at the end for the tests that follow.
    theBackupManager.m_arrRunReport.RemoveAll();
    theBackupManager.m_bRunFailed = FALSE;
    const int result = pArchived->R_StartRestore();
    EXPECT_NE(0, result);
    EXPECT_NE(9, result);
    EXPECT_EQ(0, pArchived->GetRestoreCount());
    ASSERT_EQ(1, theBackupManager.m_arrRunReport.GetSize());
    // The report line has to name the identity, so that a user can tell which one was not
    // restored.
    EXPECT_NE(-1, theBackupManager.m_arrRunReport[0].Find("Travel"));
    EXPECT_TRUE(theBackupManager.m_bRunFailed);
    theBackupManager.m_arrRunReport.RemoveAll();
    theBackupManager.m_bRunFailed = FALSE;
}

// Choosing a target marks it taken; choosing another frees the first.
TEST_F(IdentitiesTest, ATargetIsTakenUntilAnotherIsChosen)
{
    CDataOEManager manager;
    CString id1, id2;
    const int first = manager.CreateIdentity("One", id1);
    const int second = manager.CreateIdentity("Two", id2);
    ASSERT_LE(0, first);
    ASSERT_LE(0, second);
    CDataOEIdentity* pArchived = manager.AddIdentity("Old", "{O}");
    EXPECT_EQ(1, pArchived->SetTargetIdentity(manager.GetIdentity(first)));
    EXPECT_TRUE(manager.GetIdentity(first)->m_bTaken);
    // Moving the target to the second identity has to clear m_bTaken on the first, or the first
    // could not be offered again.
    pArchived->SetTargetIdentity(manager.GetIdentity(second));
    EXPECT_FALSE(manager.GetIdentity(first)->m_bTaken);
    EXPECT_TRUE(manager.GetIdentity(second)->m_bTaken);
}
