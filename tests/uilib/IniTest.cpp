// CIni against the Windows profile functions it wraps.
#include <CIni.h>

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Values cross between the raw profile functions and CIni in both directions: keys seeded by the
// API are read through the class, and keys written by the class are read back through the API. The
// steps share one ini file, so the later lookups depend on the earlier writes, and the path is
// cleared last because that ends writing.
TEST(Ini, ReadsAndWritesThroughTheProfileFunctions)
{
    std::string path = qxtest::TestFolder() + "\\maindata.ini";
    std::string longValue(2000, 'v');
    ASSERT_TRUE(::WritePrivateProfileStringA("Main", "Long", longValue.c_str(), path.c_str()));
    ASSERT_TRUE(::WritePrivateProfileStringA("Main", "Empty", "", path.c_str()));

    CIni ini;
    ini.SetPathName(path.c_str());
    EXPECT_TRUE(ini.WriteString("Main", "ProjectName", "Weekly"));
    // The raw profile call deletes a key when its value is NULL. The read below gives "" and not
    // the "?" default, so this NULL was stored as an empty value.
    EXPECT_TRUE(ini.WriteString("Main", "Null", NULL));
    EXPECT_FALSE(ini.WriteString(NULL, "Key", "v"));
    EXPECT_FALSE(ini.WriteString("Main", NULL, "v"));

    char buf[64];
    ::GetPrivateProfileStringA("Main", "ProjectName", "?", buf, sizeof(buf), path.c_str());
    EXPECT_STREQ("Weekly", buf);
    ::GetPrivateProfileStringA("Main", "Null", "?", buf, sizeof(buf), path.c_str());
    EXPECT_STREQ("", buf);

    CString got = ini.GetString("Main", "Long", NULL);
    EXPECT_EQ(2000, got.GetLength());
    EXPECT_STREQ(longValue.c_str(), got);

    struct Case { const char* section; const char* key; const char* def; const char* want; };
    const Case kCases[] = {
        {"Main", "ProjectName", "d", "Weekly"},
        {"Main", "Missing", "d", "d"},
        {"Main", "Missing", NULL, ""},
        {"Other", "ProjectName", "d", "d"},
        {NULL, "ProjectName", "d", "d"},
        {"Main", NULL, NULL, ""},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + (c.key ? c.key : "(null)"));
        EXPECT_STREQ(c.want, ini.GetString(c.section, c.key, c.def));
    }

    EXPECT_TRUE(ini.IsKeyExist("Main", "ProjectName"));
    // An empty value still counts as an existing key, so the test for existence must not rest on
    // the text being non-empty.
    EXPECT_TRUE(ini.IsKeyExist("Main", "Empty"));
    EXPECT_FALSE(ini.IsKeyExist("Main", "Missing"));
    EXPECT_FALSE(ini.IsKeyExist(NULL, "ProjectName"));

    ini.SetPathName(NULL);
    EXPECT_STREQ("", ini.GetPathName());
    EXPECT_FALSE(ini.WriteString("Main", "ProjectName", "x"));
}

}  // namespace
