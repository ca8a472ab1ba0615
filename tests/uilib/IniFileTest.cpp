// CIniFile: its files are read by the Windows profile functions, and it reads
// files they wrote; the parsing rules are checked on small texts.
#include <CIniFile.h>

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using qxtest::ReadFileBytes;
using qxtest::WriteFileBytes;

// Reads one value the way Windows does. The default text tells a missing value from an empty one.
// The path has to be a full one, because the profile functions look for a bare file name in the
// Windows folder.
std::string Profile(const char* section, const char* key, const std::string& path)
{
    char buf[256];
    ::GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof(buf), path.c_str());
    return buf;
}

TEST(IniFile, WrittenFileIsReadByTheProfileFunctions)
{
    std::string path = qxtest::TestFolder() + "\\eudora.ini";
    CIniFile ini;
    ini.SetPath(path.c_str());
    // The last argument allows the missing key and value to be created. Values are held in memory
    // until WriteFile.
    EXPECT_TRUE(ini.SetValue("Settings", "DataFolder", "C:\\Mail\\Eudora", true));
    EXPECT_TRUE(ini.SetValueI("Settings", "UseAppData", 1, true));
    EXPECT_TRUE(ini.SetValueI("Settings", "Offset", -12, true));
    EXPECT_TRUE(ini.SetValue("playlist", "File1", "a b.mp3", true));
    ini.WriteFile();

    EXPECT_EQ("C:\\Mail\\Eudora", Profile("Settings", "DataFolder", path));
    EXPECT_EQ("1", Profile("Settings", "UseAppData", path));
    EXPECT_EQ("-12", Profile("Settings", "Offset", path));
    EXPECT_EQ("a b.mp3", Profile("playlist", "File1", path));
    char names[256] = {};
    DWORD n = ::GetPrivateProfileSectionNamesA(names, sizeof(names), path.c_str());
    // Windows returns each section name with its own zero byte: 9 bytes for Settings and 9 for
    // playlist make 18. The length is given explicitly because the literal would otherwise end at
    // its first zero byte.
    EXPECT_EQ(std::string("Settings\0playlist\0", 18), std::string(names, n));

    // Every block ends with an empty line; lines end in CR LF; no temporary
    // file is left beside the ini file.
    EXPECT_EQ("[Settings]\r\n"
              "DataFolder=C:\\Mail\\Eudora\r\n"
              "UseAppData=1\r\n"
              "Offset=-12\r\n"
              "\r\n"
              "[playlist]\r\n"
              "File1=a b.mp3\r\n"
              "\r\n",
              ReadFileBytes(path));
    // No match is the wanted result here, so an invalid handle is the success case.
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((qxtest::TestFolder() + "\\*.tmp").c_str(), &fd);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    if (h != INVALID_HANDLE_VALUE)
        ::FindClose(h);
}

TEST(IniFile, ReadsAFileTheProfileFunctionsWrote)
{
    std::string path = qxtest::TestFolder() + "\\program.ini";
    ::WritePrivateProfileStringA("Options", "Path", "C:\\Program Files\\App", path.c_str());
    ::WritePrivateProfileStringA("Options", "Count", "17", path.c_str());
    ::WritePrivateProfileStringA("Recent", "File1", "x.txt", path.c_str());

    CIniFile ini;
    ini.SetPath(path.c_str());
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_STREQ("C:\\Program Files\\App", ini.GetValue("Options", "Path"));
    EXPECT_EQ(17, ini.GetValueI("Options", "Count"));
    EXPECT_STREQ("x.txt", ini.GetValue("Recent", "File1"));
    EXPECT_EQ(2, ini.GetNumValues("Options"));
    EXPECT_STREQ("", ini.GetLastErrorText());
}

TEST(IniFile, ParsesLinesAsTheyStand)
{
    std::string path = qxtest::TestFolder() + "\\rules.ini";
    WriteFileBytes(path,
               "top=1\r\n"                // before any key line: the empty key
               "\r\n"
               "[[Double]]\r\n"           // every leading [ and trailing ] go
               "a = b\r\n"                // spaces belong to name and value
               "x=y=z\r\n"                // split at the first =
               "noequals\r\n"             // empty name, first character dropped
               "[open\r\n"                // not a key line: a value line
               "[Settings]\n"             // a bare LF ends a line too
               "DataFolder=D:\\Eudora\r\n"
               "[settings]\r\n"           // another key: names keep their case
               "DataFolder=lower\r\n"
               "[Settings]\r\n"
               "DataFolder=again");        // last line without a line end
    CIniFile ini;
    ini.SetPath(path.c_str());
    ASSERT_TRUE(ini.ReadFile());

    struct Case { const char* key; const char* name; const char* want; };
    const Case kCases[] = {
        {"", "top", "1"},
        {"Double", "a ", " b"},
        {"Double", "x", "y=z"},
        {"Double", "", "open"},  // "[open" replaced "oequals"
        {"Settings", "DataFolder", "again"},
        {"settings", "DataFolder", "lower"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(std::string(c.key) + "/" + c.name);
        EXPECT_STREQ(c.want, ini.GetValue(c.key, c.name));
    }
    // The second [Settings] line goes on with the first block, and its DataFolder replaces the
    // earlier value instead of standing beside it.
    EXPECT_EQ(1, ini.GetNumValues("Settings"));
    EXPECT_EQ(3, ini.GetNumValues("Double"));  // "a ", "x" and the empty name

    ini.WriteFile();
    // Writing tidies what was read: keys come in the order they first appeared, the repeated key
    // is one block, the bare LF becomes CR LF, and the line from before any key line gets a "[]"
    // line of its own.
    EXPECT_EQ("[]\r\ntop=1\r\n\r\n"
              "[Double]\r\na = b\r\nx=y=z\r\n=open\r\n\r\n"
              "[Settings]\r\nDataFolder=again\r\n\r\n"
              "[settings]\r\nDataFolder=lower\r\n\r\n",
              ReadFileBytes(path));
}

TEST(IniFile, LongLineEndsTheReading)
{
    std::string path = qxtest::TestFolder() + "\\long.ini";
    std::string fits = "k=" + std::string(2045, 'v');     // 2047 characters
    std::string tooLong = "m=" + std::string(2046, 'v');  // 2048 characters
    WriteFileBytes(path, "[A]\r\n" + fits + "\r\n" + tooLong + "\r\nafter=1\r\n");
    CIniFile ini;
    ini.SetPath(path.c_str());
    // Reaching a line that is too long is not an error. What came before it is kept, while the
    // line itself and those after it are not taken. The limit lies between the two lengths: 2 +
    // 2045 = 2047 still fits, 2 + 2046 = 2048 does not.
    EXPECT_TRUE(ini.ReadFile());
    EXPECT_EQ(2045, ini.GetValue("A", "k").GetLength());
    EXPECT_EQ(1, ini.GetNumValues("A"));
    EXPECT_STREQ("", ini.GetValue("A", "after"));
}

TEST(IniFile, ReadingMergesIntoTheContent)
{
    std::string path = qxtest::TestFolder() + "\\merge.ini";
    WriteFileBytes(path, "[K]\r\na=file\r\nb=2\r\n");
    CIniFile ini;
    ini.SetPath(path.c_str());
    ini.SetValue("K", "a", "memory", true);
    ini.SetValue("Mine", "c", "3", true);
    ASSERT_TRUE(ini.ReadFile());
    // Reading the same file twice shows that a value is replaced by name and not added again: K
    // still has two values. The file wins over the value in memory, and a key that is only in
    // memory stays.
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_STREQ("file", ini.GetValue("K", "a"));
    EXPECT_EQ(2, ini.GetNumValues("K"));
    EXPECT_STREQ("3", ini.GetValue("Mine", "c"));
}

TEST(IniFile, MissingAndLockedFiles)
{
    std::string folder = qxtest::TestFolder();
    CIniFile ini;
    ini.SetPath((folder + "\\missing.ini").c_str());
    EXPECT_FALSE(ini.ReadFile());
    // A missing file makes ReadFile return false without an error text, so a caller who wants to
    // tell it from a file that can't be opened has to look at the text.
    EXPECT_STREQ("", ini.GetLastErrorText());

    std::string locked = folder + "\\locked.ini";
    WriteFileBytes(locked, "[A]\r\nb=c\r\n");
    // Share mode 0 refuses any other open while this handle lives, so the file exists but can't be
    // read.
    HANDLE h = ::CreateFileA(locked.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    ini.SetPath(locked.c_str());
    EXPECT_FALSE(ini.ReadFile());
    EXPECT_STREQ("Unable to open ini file.", ini.GetLastErrorText());
    ::CloseHandle(h);

    // A folder that does not exist: nothing is written, nothing reported.
    ini.SetPath((folder + "\\no\\such.ini").c_str());
    ini.SetValue("A", "b", "c", true);
    ini.WriteFile();
    // The missing folder must not be created along the way either.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((folder + "\\no").c_str()));
}

TEST(IniFile, GettingSettingAndErrors)
{
    CIniFile ini;
    // No path is set in this test: setting, finding and reading values works in memory alone.
    ini.SetValue("Main", "Minus", "-1", true);
    ini.SetValue("Main", "Empty", "", true);
    ini.SetValue("Main", "Lead", "42abc", true);
    ini.SetValue("Main", "Word", "abc", true);

    struct Case { const char* key; const char* name; int want; const char* error; };
    // -1 is ambiguous: it can be the stored number, an empty value, or a missing value or key.
    // Only the error text names the last two. Text is read as far as it is a number, so "42abc"
    // gives 42 and "abc" gives 0.
    const Case kCases[] = {
        {"Main", "Minus", -1, ""},
        {"Main", "Empty", -1, ""},
        {"Main", "Lead", 42, ""},
        {"Main", "Word", 0, ""},
        {"Main", "Missing", -1, "Unable to locate specified value."},
        {"Nowhere", "Minus", -1, "Unable to locate specified key."},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, ini.GetValueI(c.key, c.name));
        // Only failing cases are compared, since a success does not touch the error text.
        if (*c.error) {
            EXPECT_STREQ(c.error, ini.GetLastErrorText());
        }
    }
    // A later success keeps the last error text.
    EXPECT_STREQ("-1", ini.GetValue("Main", "Minus"));
    EXPECT_STREQ("Unable to locate specified key.", ini.GetLastErrorText());

    EXPECT_STREQ("fallback", ini.GetString("Main", "Missing", "fallback"));
    EXPECT_STREQ("abc", ini.GetString("Main", "Word", "fallback"));

    // With false as the last argument only an existing value can be changed. A missing key or
    // value makes the call fail, and nothing is created on the way.
    EXPECT_FALSE(ini.SetValue("New", "a", "1", false));
    EXPECT_EQ(-1, ini.FindKey("New"));
    EXPECT_FALSE(ini.SetValue("Main", "New", "1", false));
    EXPECT_EQ(-1, ini.FindValue(ini.FindKey("Main"), "New"));
    EXPECT_TRUE(ini.SetValue("Main", "Word", "changed", false));
    EXPECT_STREQ("changed", ini.GetValue("Main", "Word"));
    // FindValue accepts the -1 of a failed FindKey and answers -1 itself, so the two calls can be
    // nested without a check between them.
    EXPECT_EQ(-1, ini.FindValue(-1, "Word"));
}

TEST(IniFile, RemovingAnEntryTheWayTheProgramsHandlerDoes)
{
    std::string path = qxtest::TestFolder() + "\\app.ini";
    WriteFileBytes(path, "[Keep]\r\nx=1\r\n\r\n[Drop]\r\nonly=1\r\n\r\n");
    struct Case { const char* key; const char* name; };
    const Case kCases[] = {{"Drop", "only"}, {"Missing", "only"}, {"Keep", "missing"}};
    // The file is written once, before the loop, and each round starts from what the round before
    // left. The first removes Drop, and the other two ask for things that are not there and must
    // leave the text unchanged.
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.key);
        CIniFile ini;
        ini.SetPath(path.c_str());
        ASSERT_TRUE(ini.ReadFile());
        ini.DeleteValue(c.key, c.name);
        // An emptied key has 0 values, a missing one gives -1, so DeleteKey runs only for a key
        // that has just lost its last value.
        if (ini.GetNumValues(c.key) == 0)
            ini.DeleteKey(c.key);
        ini.WriteFile();
        EXPECT_EQ("[Keep]\r\nx=1\r\n\r\n", ReadFileBytes(path));
    }

    // A key whose values are all gone is not written even when kept.
    CIniFile ini;
    ini.SetPath(path.c_str());
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_TRUE(ini.DeleteValue("Keep", "x"));
    EXPECT_FALSE(ini.DeleteValue("Keep", "x"));
    EXPECT_EQ(0, ini.GetNumValues("Keep"));
    EXPECT_EQ(-1, ini.GetNumValues("Missing"));
    EXPECT_FALSE(ini.DeleteKey("Missing"));
    ini.WriteFile();
    // The file is still there but empty; ReadFileBytes returns "<missing>" for a file that does
    // not exist.
    EXPECT_EQ("", ReadFileBytes(path));
}

}  // namespace

// Python's configparser reads what CIniFile writes: the check that runs after
// this program compares it with the expected list written here.
TEST(IniFile, WrittenFileIsReadByConfigparser)
{
    const std::string dir = qxtest::OracleFolder();
    if (dir.empty())
        GTEST_SKIP() << "QX_ORACLE_OUT is not set";
    // The entries hold the points where two ini readers easily differ: a second = in a value, a
    // percent sign, which configparser takes as interpolation by default, a name in mixed case,
    // which it lowers by default, and an empty value.
    struct Entry { const char* key; const char* name; const char* value; } const kEntries[] = {
        {"Settings", "DataFolder", "C:\\Mail\\Eudora"},
        {"Settings", "UseAppData", "1"},
        {"Settings", "Equation", "a=b=c"},
        {"Settings", "Percent", "100% done"},
        {"playlist", "File1", "a b.mp3"},
        {"playlist", "MixedCase", "Value With Blanks"},
        {"Empty value", "Name", ""},
    };
    CIniFile ini;
    ini.SetPath((dir + "\\written.ini").c_str());
    std::string expected;
    for (const Entry& e : kEntries) {
        EXPECT_TRUE(ini.SetValue(e.key, e.name, e.value, true));
        // One line per entry, with tabs between the three parts because no entry contains a tab:
        // Settings, UseAppData and 1 in the second line. The order is that of the table.
        expected += std::string(e.key) + "\t" + e.name + "\t" + e.value + "\n";
    }
    ini.WriteFile();
    WriteFileBytes(dir + "\\written.expected", expected);
}
