// CRegistry against the Windows registry functions: what it writes is read
// back with RegQueryValueEx, what RegSetValueEx wrote is read with it.
#include <CRegistry.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every test works below this one key of the current user, which SetUp and TearDown delete with
// its whole subtree.
const char kTestKey[] = "Software\\QuillmoorTest\\Registry";

// Holds a handle of its own to the test key, separate from the one CRegistry opens, so that each
// test can write or read through the plain registry functions and compare the result with what
// CRegistry does.
class RegistryTest : public ::testing::Test
{
protected:
    // Deletes what an aborted run may have left before creating the key. The result of the delete
    // is ignored because a missing key is the normal case.
    void SetUp() override
    {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, NULL, 0,
                                                   KEY_ALL_ACCESS, NULL, &m_key, NULL));
    }
    void TearDown() override
    {
        ::RegCloseKey(m_key);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    }

    // A failed assertion returns from this helper only; the calling test carries on and fails
    // later at its own checks.
    void Set(const char* name, DWORD type, const void* data, DWORD size)
    {
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegSetValueExA(m_key, name, 0, type, static_cast<const BYTE*>(data), size));
    }
    void SetText(const char* name, const std::string& text)
    {
        // The extra byte is the terminator, which belongs to the stored data of a REG_SZ value:
        // "12" is stored as 3 bytes.
        Set(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    // Asks twice: the first call has no buffer and only reports the size, the second fills a
    // buffer of exactly that size. Returns false when the value does not exist.
    bool Get(const char* name, DWORD& type, std::vector<BYTE>& data)
    {
        DWORD size = 0;
        if (::RegQueryValueExA(m_key, name, NULL, &type, NULL, &size) != ERROR_SUCCESS)
            return false;
        data.resize(size);
        return ::RegQueryValueExA(m_key, name, NULL, &type, data.data(), &size) == ERROR_SUCCESS;
    }

    HKEY m_key = NULL;
};

TEST_F(RegistryTest, WritesEachTypeAsTheRegistryStoresIt)
{
    // The constructor gets a different root from Open on purpose. The values are read back below
    // HKEY_CURRENT_USER, so the root given to Open has to be the one that counts.
    CRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kTestKey, KEY_ALL_ACCESS));
    // Zeros at the start and the end would expose code that treats binary data as a string and
    // stops at the first zero.
    BYTE blob[] = {0x00, 0xFF, 0x10, 0x20, 0x00};
    EXPECT_TRUE(reg.Write("Text", "400 mb"));
    EXPECT_TRUE(reg.Write("Empty", ""));
    EXPECT_TRUE(reg.Write("Int", -2));
    // The high bit is set, so a detour through a signed number or a range check would show up.
    EXPECT_TRUE(reg.Write("DWord", DWORD(0x80000001)));
    EXPECT_TRUE(reg.Write("Blob", blob, sizeof(blob)));
    // An empty name stands for the default value of the key.
    EXPECT_TRUE(reg.Write("", "default"));

    struct Case
    {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    const Case kCases[] = {
        {"Text", REG_SZ, {'4', '0', '0', ' ', 'm', 'b', 0}},  // with its terminator
        {"Empty", REG_SZ, {0}},
        {"Int", REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}},          // -2, little-endian
        {"DWord", REG_DWORD, {0x01, 0x00, 0x00, 0x80}},
        {"Blob", REG_BINARY, {0x00, 0xFF, 0x10, 0x20, 0x00}},
        {"", REG_SZ, {'d', 'e', 'f', 'a', 'u', 'l', 't', 0}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_TRUE(Get(c.name, type, data));
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.data, data);
    }
}

TEST_F(RegistryTest, ReadsWhatTheRegistryFunctionsWrote)
{
    // The same four bytes are read below both as an int, giving -5, and as a DWORD, giving
    // 0xFFFFFFFB.
    DWORD number = 0xFFFFFFFB;  // -5
    // The bytes run 0, 3, 6 up to 43 * 3 = 129, so all differ and a shifted or shortened copy
    // cannot compare equal.
    BYTE blob[44];
    for (int i = 0; i < 44; ++i)
        blob[i] = static_cast<BYTE>(i * 3);
    SetText("Text", "C:\\Program Files\\QX");
    SetText("", "the default");
    Set("Number", REG_DWORD, &number, sizeof(number));
    Set("Blob", REG_BINARY, blob, sizeof(blob));
    // The registry accepts text without its terminator. Only 3 bytes are stored here, so the
    // reader has to end the string itself.
    Set("NoTerminator", REG_SZ, "abc", 3);

    CRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kTestKey, KEY_ALL_ACCESS));
    CString text;
    EXPECT_TRUE(reg.Read("Text", text));
    EXPECT_STREQ("C:\\Program Files\\QX", text);
    EXPECT_TRUE(reg.Read("", text));
    EXPECT_STREQ("the default", text);
    EXPECT_TRUE(reg.Read("NoTerminator", text));
    EXPECT_STREQ("abc", text);

    int n = 0;
    DWORD dw = 0;
    EXPECT_TRUE(reg.Read("Number", n));
    EXPECT_EQ(-5, n);
    EXPECT_TRUE(reg.Read("Number", dw));
    EXPECT_EQ(0xFFFFFFFBu, dw);
    EXPECT_EQ(DWORD(REG_DWORD), reg.GetLastType());

    BYTE back[44] = {};
    EXPECT_TRUE(reg.Read("Blob", back, sizeof(back)));
    EXPECT_EQ(0, memcmp(blob, back, sizeof(blob)));
    // One byte less than the stored 44. The read must fail with ERROR_MORE_DATA rather than
    // deliver a cut blob.
    BYTE tooSmall[43];
    EXPECT_FALSE(reg.Read("Blob", tooSmall, sizeof(tooSmall)));
    EXPECT_EQ(ERROR_MORE_DATA, reg.GetLastResult());

    // The array starts empty, so the read has to size it to the 44 stored bytes.
    CByteArray array;
    EXPECT_TRUE(reg.Read("Blob", array));
    ASSERT_EQ(44, array.GetSize());
    EXPECT_EQ(0, memcmp(blob, array.GetData(), sizeof(blob)));

    DWORD size = 0;
    // ReadPtr hands over a malloc-style buffer that the caller releases with free, and reports its
    // length through size. A missing value gives a null pointer.
    BYTE* p = reg.ReadPtr("Blob", size);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(44u, size);
    EXPECT_EQ(0, memcmp(blob, p, sizeof(blob)));
    free(p);
    EXPECT_EQ(nullptr, reg.ReadPtr("Missing", size));
}

TEST_F(RegistryTest, UnicodeTextReadWithReadPtrEndsWithAZero)
{
    const wchar_t kProfile[] = L"Outlook";
    // REG_BINARY keeps the ANSI registry functions from converting the text, as they do for string
    // types. The 16 bytes are 7 characters and the terminator at 2 bytes each.
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(m_key, L"Wide", 0, REG_BINARY,
                                              reinterpret_cast<const BYTE*>(kProfile),
                                              sizeof(kProfile)));
    CRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kTestKey, KEY_READ));
    DWORD size = 0;
    BYTE* p = reg.ReadPtr("Wide", size);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(sizeof(kProfile), size);
    EXPECT_STREQ(kProfile, reinterpret_cast<const wchar_t*>(p));
    free(p);
}

TEST_F(RegistryTest, FailedReadsLeaveTheTargetUnchanged)
{
    // Looks like a number but is stored as text: reading it into an int must fail on the type, not
    // parse it.
    SetText("Text", "12");
    SetText("Long", std::string(1000, 'x'));    // 1001 bytes with the terminator
    SetText("Longest", std::string(999, 'y'));  // 1000 bytes: still fits
    DWORD number = 7;
    Set("Number", REG_DWORD, &number, sizeof(number));

    CRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kTestKey, KEY_ALL_ACCESS));

    struct TextCase { const char* name; BOOL ok; };
    const TextCase kTexts[] = {{"Missing", FALSE}, {"Long", FALSE}, {"Number", FALSE},
                               {"Longest", TRUE}};
    for (const TextCase& c : kTexts)
    {
        SCOPED_TRACE(c.name);
        // A marker value, which must survive each failed read.
        CString text = "unchanged";
        EXPECT_EQ(c.ok, reg.Read(c.name, text));
        if (!c.ok) {
            EXPECT_STREQ("unchanged", text);
        }
    }
    CString longest;
    reg.Read("Longest", longest);
    // 1000 stored bytes less the terminator, which shows that the longest accepted text arrives
    // uncut.
    EXPECT_EQ(999, longest.GetLength());

    struct NumberCase { const char* name; };
    const NumberCase kNumbers[] = {{"Missing"}, {"Text"}};
    for (const NumberCase& c : kNumbers)
    {
        SCOPED_TRACE(c.name);
        int n = 42;
        EXPECT_FALSE(reg.Read(c.name, n));
        EXPECT_EQ(42, n);
    }
    CString text;
    EXPECT_FALSE(reg.Read("Missing", text));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, reg.GetLastResult());
}

TEST_F(RegistryTest, KeysAndValuesExistAndGo)
{
    CRegistry reg(HKEY_LOCAL_MACHINE);
    // Neither Sub nor Deeper exists yet, so CreateKey has to make both levels.
    CString sub = CString(kTestKey) + "\\Sub\\Deeper";
    EXPECT_FALSE(reg.VerifyKey(HKEY_CURRENT_USER, sub, KEY_READ));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, reg.GetLastResult());
    EXPECT_FALSE(reg.Open(HKEY_CURRENT_USER, sub, KEY_ALL_ACCESS));
    ASSERT_TRUE(reg.CreateKey(HKEY_CURRENT_USER, sub));
    // Works without a call to Open, because CreateKey leaves the new key open.
    EXPECT_TRUE(reg.Write("Value", 1));
    reg.Close();

    // VerifyKey opens and closes its own handle; Open keeps one.
    EXPECT_TRUE(reg.VerifyKey(HKEY_CURRENT_USER, sub, KEY_READ));
    EXPECT_EQ(nullptr, reg.GetKey());
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, sub, KEY_ALL_ACCESS));
    EXPECT_STREQ(sub, reg.GetSubKey());
    EXPECT_TRUE(reg.VerifyValue("Value"));
    EXPECT_FALSE(reg.VerifyValue("Other"));
    EXPECT_TRUE(reg.DeleteValue("Value"));
    EXPECT_FALSE(reg.VerifyValue("Value"));
    EXPECT_FALSE(reg.DeleteValue("Value"));
    // The raw handle is kept past Close to prove that the system handle was really closed and not
    // just forgotten. Nothing may be opened before the query, since the handle value could be
    // given out again.
    HKEY held = reg.GetKey();
    reg.Close();
    EXPECT_EQ(ERROR_INVALID_HANDLE, ::RegQueryValueExA(held, "Value", NULL, NULL, NULL, NULL));
}

TEST_F(RegistryTest, EnumeratesSubKeysAndValueNames)
{
    const char* kSubKeys[] = {"Alpha", "Beta", "Gamma Delta"};
    for (const char* k : kSubKeys)
    {
        HKEY h;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(m_key, k, &h));
        ::RegCloseKey(h);
    }
    SetText("One", "1");
    SetText("Two words", "2");

    CRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kTestKey, KEY_ALL_ACCESS));
    CStringArray keys, values;
    // An entry that is there beforehand shows that EnumKeys appends to the array and does not
    // clear it.
    keys.Add("kept");
    EXPECT_TRUE(reg.EnumKeys(&keys));
    EXPECT_TRUE(reg.EnumValues(&values));
    std::vector<std::string> gotKeys, gotValues;
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
        gotKeys.push_back(keys[i].GetString());
    for (INT_PTR i = 0; i < values.GetSize(); ++i)
        gotValues.push_back(values[i].GetString());
    // The registry promises no order for its names, so they are sorted first. Sorting starts after
    // index 0 to check that "kept" is still in front.
    std::sort(gotKeys.begin() + 1, gotKeys.end());
    std::sort(gotValues.begin(), gotValues.end());
    EXPECT_EQ((std::vector<std::string>{"kept", "Alpha", "Beta", "Gamma Delta"}), gotKeys);
    EXPECT_EQ((std::vector<std::string>{"One", "Two words"}), gotValues);

    // With no key open, enumeration counts as a success that finds nothing.
    CRegistry never(NULL);
    CStringArray none;
    EXPECT_TRUE(never.EnumValues(&none));
    EXPECT_TRUE(never.EnumKeys(&none));
    EXPECT_EQ(0, none.GetSize());
}

}  // namespace
