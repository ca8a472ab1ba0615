/*
 * Loads small fixture programs with CVersionInfo and checks the strings, language, code page and
 * translation count it reports. The tests also cover the states around a load: an object not
 * loaded yet, a load that fails, and a second load into the same object. In those states the
 * getters must still answer, with empty strings and default numbers.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CVersionInfo.h"
#include "TestSupport.h"

namespace {

// The fixture programs are built beside the test program.
CString Fixture(const char* name)
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir = path;
    // The + 1 keeps the backslash: C:\t\a.exe gives C:\t\. With no backslash, npos + 1 wraps to 0
    // and the folder becomes empty, which means a relative path.
    dir = dir.substr(0, dir.rfind('\\') + 1);
    return CString((dir + "versioned_" + name + ".exe").c_str());
}

TEST(VersionInfo, ReadsTheProductVersionOfTheFirstTranslation)
{
    struct Case
    {
        const char* file;
        const char* productVersion;
        WORD language;
        WORD codePage;
        int translations;
    };
    const Case kCases[] = {
        {"comma", "5, 1, 2, 3", 0x0409, 1200, 1},
        // The first translation listed wins over a later one.
        {"twolang", "5.1.3", 0x0407, 1252, 2},
        // No translation table: language 0, code page 1252 (\000004e4\).
        {"notable", "7.0.1", 0, 1252, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        CVersionInfo info;
        ASSERT_TRUE(info.Load(Fixture(c.file)));
        EXPECT_STREQ(c.productVersion, info.GetProductVersionAsString());
        EXPECT_EQ(c.language, info.GetLanguage());
        EXPECT_EQ(c.codePage, info.GetCodePage());
        EXPECT_EQ(c.translations, info.GetTranslationCount());
        // Fatal on NULL, because the next check reads through the pointer.
        ASSERT_NE(nullptr, info.GetFixedInfo());
        EXPECT_EQ(VS_FFI_SIGNATURE, info.GetFixedInfo()->dwSignature);
        EXPECT_STREQ("", info.GetStringValue("NoSuchValue"));
    }
}

TEST(VersionInfo, FileWithoutVersionOrMissingAnswersEmpty)
{
    const CString kFiles[] = {Fixture("none"), Fixture("missing")};
    for (const CString& file : kFiles) {
        SCOPED_TRACE(file.GetString());
        CVersionInfo info;
        EXPECT_FALSE(info.Load(file));
        EXPECT_STREQ("", info.GetProductVersionAsString());
        EXPECT_EQ(nullptr, info.GetFixedInfo());
    }
    // An object without any Load must answer like one whose Load failed.
    CVersionInfo fresh;
    EXPECT_STREQ("", fresh.GetProductVersionAsString());
}

TEST(VersionInfo, SecondLoadReplacesTheFirst)
{
    CVersionInfo info;
    ASSERT_TRUE(info.Load(Fixture("twolang")));
    EXPECT_STREQ("Zweisprachig", info.GetStringValue("FileDescription"));
    ASSERT_TRUE(info.Load(Fixture("comma")));
    EXPECT_EQ(0x0409, info.GetLanguage());
    // The first file did have this string, so an empty answer shows that its string table is gone
    // too.
    EXPECT_STREQ("", info.GetStringValue("FileDescription"));
    EXPECT_STREQ("Quillmoor test fixtures", info.GetStringValue("CompanyName"));
    // A failed load leaves nothing of the earlier file behind.
    EXPECT_FALSE(info.Load(Fixture("none")));
    // Language 0 with code page 1252 is the same pair that a file without a translation table
    // reports.
    EXPECT_EQ(0, info.GetLanguage());
    EXPECT_EQ(1252, info.GetCodePage());
    EXPECT_STREQ("", info.GetStringValue("CompanyName"));
}

}  // namespace
