/*
 * Checks the registry class against the real registry from both sides: one test writes through the
 * class and reads back with the system's reg tool, the next imports a .reg text and reads it
 * through the class, and the last deletes a subtree and reuses the object. The fixture only
 * computes a path, so a test must create or import its key first. TearDown removes the tree, so
 * the next test, which gets the same path, starts from nothing.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CRegistryKey.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

using qxtest::RunReg;

// A key of its own under HKCU for each run, removed at the end.
class RegistryKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time apart: process 1234 works below
        // Software\QuillmoorTest\RegistryKey1234.
        m_sub = "Software\\QuillmoorTest\\RegistryKey" + std::to_string(GetCurrentProcessId());
    }
    void TearDown() override
    {
        // The tree goes first, since RegDeleteKeyA refuses a key that still has subkeys; a
        // parallel run's key therefore keeps the shared parent alive.
        RegDeleteTreeA(HKEY_CURRENT_USER, m_sub.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QuillmoorTest");  // only when empty
    }
    std::string m_sub;
};

}  // namespace

TEST_F(RegistryKeyTest, WritesWhatRegQuerySees)
{
    CRegistryKey key;
    DWORD disposition = 0;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, m_sub.c_str(), NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                         &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    // A NULL parent means relative to the key held by the object. Inner does not exist yet, so the
    // call has to create it. The data comes before the value name, and an empty name, as in the
    // next call, sets the default value.
    ASSERT_EQ(key.SetStringValue(NULL, "Inner", "hello world", "Greeting"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(HKEY_CURRENT_USER, (m_sub + "\\Inner").c_str(), "default", ""), ERROR_SUCCESS);

    std::string out = RunReg("query \"HKCU\\" + m_sub + "\\Inner\"");
    EXPECT_NE(out.find("Greeting    REG_SZ    hello world"), std::string::npos) << out;
    EXPECT_NE(out.find("(Default)    REG_SZ    default"), std::string::npos) << out;
}

TEST_F(RegistryKeyTest, ReadsWhatRegAddWrote)
{
    // One import instead of a process per value.
    std::string key = "HKEY_CURRENT_USER\\" + m_sub;
    std::string file = qxtest::TestFolder() + "\\values.reg";
    // The REGEDIT4 header marks the ANSI format, so the hex(2) bytes count as one per character.
    std::string script = "REGEDIT4\r\n\r\n[" + key + "]\r\n"
                       "\"Count\"=dword:0000002a\r\n"
                       "\"Name\"=\"Alpha\"\r\n"
                       "\"Path\"=hex(2):25,57,49,4e,44,49,52,25,5c,78,00\r\n"  // %WINDIR%\x
                       "\"Blob\"=hex:01,02\r\n"
                       "\"Other\"=\"Beta\"\r\n"
                       "@=\"unnamed\"\r\n\r\n"
                       "[" + key + "\\Child]\r\n\r\n";
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n = 0;
    WriteFile(h, script.data(), static_cast<DWORD>(script.size()), &n, NULL);
    // The handle shares nothing, so it must be closed before the reg process can open the file.
    CloseHandle(h);
    RunReg("import \"" + file + "\"");

    CRegistryKey reg;
    ASSERT_EQ(reg.Open(HKEY_CURRENT_USER, m_sub.c_str(), KEY_READ), ERROR_SUCCESS);
    DWORD count = 0;
    EXPECT_EQ(reg.QueryDWORD(&count, "Count"), ERROR_SUCCESS);
    // 0x2a is 2 * 16 + 10 = 42.
    EXPECT_EQ(count, 42u);
    EXPECT_EQ(reg.QueryDWORD(&count, "Missing"), ERROR_FILE_NOT_FOUND);

    CString text;
    EXPECT_EQ(reg.QueryString(text, "Name"), ERROR_SUCCESS);
    EXPECT_STREQ(text, "Alpha");
    // FALSE returns the stored text with its variable name intact; TRUE below expands it from the
    // environment.
    EXPECT_EQ(reg.QueryString(text, "Path", FALSE), ERROR_SUCCESS);
    EXPECT_STREQ(text, "%WINDIR%\\x");
    char windir[MAX_PATH];
    GetEnvironmentVariableA("WINDIR", windir, MAX_PATH);
    EXPECT_EQ(reg.QueryString(text, "Path", TRUE), ERROR_SUCCESS);
    EXPECT_STREQ(text, (std::string(windir) + "\\x").c_str());

    BYTE blob[4] = {};
    // Goes in as the capacity, 4, and comes back as the bytes stored, 2.
    DWORD size = sizeof(blob);
    EXPECT_EQ(reg.QueryValue(blob, "Blob", &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(blob[1], 2);

    CStringArray names;
    CStringArray data;
    EXPECT_EQ(reg.GetStringValues(names, &data), ERROR_SUCCESS);
    // REG_SZ values with a name only.
    ASSERT_EQ(names.GetSize(), 2);
    // The two arrays run in parallel: data[i] belongs to names[i].
    EXPECT_STREQ(names[0], "Name");
    EXPECT_STREQ(data[0], "Alpha");
    EXPECT_STREQ(names[1], "Other");
    EXPECT_STREQ(data[1], "Beta");

    DWORD subkeys = 0;
    DWORD values = 0;
    EXPECT_EQ(reg.QueryInfoKey(&subkeys, &values), ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 1u);
    // Count, Name, Path, Blob, Other and the unnamed value make six; Child is the one subkey.
    EXPECT_EQ(values, 6u);
}

TEST_F(RegistryKeyTest, DeleteKeyTreeRemovesEverythingBelow)
{
    CRegistryKey root;
    ASSERT_EQ(root.Create(HKEY_CURRENT_USER, m_sub.c_str()), ERROR_SUCCESS);
    // Neither Tree nor A exists, so one call must create all three levels.
    ASSERT_EQ(root.SetStringValue(NULL, "Tree\\A\\Deep", "1", "v"), ERROR_SUCCESS);
    ASSERT_EQ(root.SetStringValue(NULL, "Tree\\B", "2", "v"), ERROR_SUCCESS);
    ASSERT_EQ(root.SetStringValue(NULL, "Kept", "3", "v"), ERROR_SUCCESS);

    EXPECT_EQ(root.DeleteKeyTree("Tree"), ERROR_SUCCESS);
    EXPECT_EQ(root.DeleteKeyTree("Tree"), ERROR_FILE_NOT_FOUND);
    std::string out = RunReg("query \"HKCU\\" + m_sub + "\" /s");
    EXPECT_EQ(out.find("Tree"), std::string::npos) << out;
    EXPECT_NE(out.find("Kept"), std::string::npos) << out;

    // Opening another key replaces (and closes) the held one; a failed open keeps it.
    EXPECT_EQ(root.Open(HKEY_CURRENT_USER, (m_sub + "\\Missing").c_str()), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(root.m_hKey, nullptr);
    EXPECT_EQ(root.Open(HKEY_CURRENT_USER, (m_sub + "\\Kept").c_str()), ERROR_SUCCESS);
    CString v;
    EXPECT_EQ(root.QueryString(v, "v"), ERROR_SUCCESS);
    EXPECT_STREQ(v, "3");
    // Closing twice is allowed: with no key held, Close still reports success.
    EXPECT_EQ(root.Close(), ERROR_SUCCESS);
    EXPECT_EQ(root.Close(), ERROR_SUCCESS);
}
