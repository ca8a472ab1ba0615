// Update descriptors, update lists and the decision per listed file.
#include <afx.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CBackupFilterManager.h"
#include "CFileVersionInfo.h"
#include "CGlobals.h"
#include "CUpdateManager.h"
#include "CUpdateObj.h"
#include "CXMLFileObj.h"
#include "TestSupport.h"
#include "UpdateHelpers.h"
#include "UpdateTestSupport.h"

using namespace updtest;

namespace {

// Ties the program to its install folder: the fixture installs under this key and gives the same
// key to m_program.
const char kRegKey[] = "qxupdlist.exe";

// A program whose list is read from the cache, with installed files:
// a.dll 2,0,9,100; b.dll 2.0.9.1; nt.dll 3.1.4 without translation table;
// dated.txt modified 5 March 2004 18:00; old.txt 4 March 2004 12:00.
class ListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_install = m_world.Install(kRegKey);
        // The copies get short names for the lists. The results are not checked here; a missing
        // copy would show up as a wrong decision.
        CopyFileA(Fixture("..\\upd_V2_0_9_100.dll").c_str(), (m_install + "\\a.dll").c_str(), FALSE);
        CopyFileA(Fixture("..\\upd_V2_0_9_1.dll").c_str(), (m_install + "\\b.dll").c_str(), FALSE);
        CopyFileA(Fixture("..\\upd_NoTranslation.dll").c_str(), (m_install + "\\nt.dll").c_str(), FALSE);
        qxtest::WriteFileBytes(m_install + "\\dated.txt", "dated");
        SetModified(m_install + "\\dated.txt", 2004, 3, 5, 18);
        qxtest::WriteFileBytes(m_install + "\\old.txt", "old");
        SetModified(m_install + "\\old.txt", 2004, 3, 4, 12);
        m_macros.BuildMacroTable(FALSE);
        // Filled in by hand instead of from a descriptor. This must come before Parse, which asks
        // m_program for the path of its cached list.
        m_program.m_strUNID = "{LIST-TEST}";
        m_program.m_strRegKey = kRegKey;
        m_program.m_strCacheRoot = CUpdateManager::GetCacheFolder();
        m_program.m_pMacros = &m_macros;
    }

    // Writes body as the cached Update.xml and parses it. A test may call this many times on the
    // same m_program, so parsing must drop the entries of the list before.
    BOOL Parse(const std::string& body)
    {
        qxtest::WriteFileBytes(m_program.GetCachePath("Update.xml").GetString(),
                               "<?xml version=\"1.0\"?>\r\n<list>" + body + "</list>\r\n");
        return m_program.ParseUpdateList();
    }

    // One digit per file in list order: "01" means the first is up to date and the second needs an
    // update.
    std::string Needs() const
    {
        std::string s;
        for (INT_PTR i = 0; i < m_program.GetFileCount(); i++)
            s += m_program.GetFile(i)->m_bNeedsUpdate ? '1' : '0';
        return s;
    }

    // Members are destroyed in reverse order: m_program goes before m_macros, which it points to,
    // and m_world goes last.
    UpdateWorld m_world;
    std::string m_install;
    CBackupFilterManager m_macros;
    CUpdateObj m_program;
};

// An entry with action R and one field to compare, either version or modificationdt.
std::string R(const char* file, const char* field, const char* value)
{
    return FileEntry(Field("filename", file) + Field("updateaction", "R") + Field(field, value));
}

}  // namespace

// VersionValue packs the numbers into bits 48, 32 and 16 upwards and leaves the low 16 bits 0. So
// 2.0.9 becomes 0x0002, 0x0000, 0x0009, 0x0000, and versions compare as plain integers.
TEST(UpdateVersion, ThreeNumbersOfSixteenBits)
{
    struct Case
    {
        const char* text;
        ULONGLONG want;
    };
    const Case kCases[] = {
        {"2.1.0", 0x0002000100000000ULL},
        {"2,0,9,100", 0x0002000000090000ULL},  // commas when dots give fewer than three
        {"2.0.9.7", 0x0002000000090000ULL},    // a fourth number is ignored
        {"1.2", 0x0001000200000000ULL},        // missing numbers count 0
        {"", 0},
        {"65537.1.1", 0x0001000100010000ULL},  // low 16 bits of each
        {" 3 . 4 . 5 ", 0x0003000400050000ULL},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VersionValue(c.text), c.want);
    }
    // The second number decides before the third: 1 against 0 outweighs 0 against 9.
    EXPECT_GT(VersionValue("2.1.0"), VersionValue("2,0,9,100"));
}

TEST(UpdateVersion, VersionResourceWithoutTranslationTable)
{
    CFileVersionInfo info;
    ASSERT_TRUE(info.Load(Fixture("..\\upd_NoTranslation.dll").c_str()));
    // The language is in the high word and the code page in the low word: 0x04E4 is 4 * 256 + 228
    // = 1252.
    EXPECT_EQ(info.GetDefaultTranslation(), 0x000004E4u);  // language 0, code page 1252
    EXPECT_STREQ(info.GetProductVersion(), "3.1.4");
    EXPECT_FALSE(info.Open(Fixture("..\\upd_NoTranslation.dll").c_str()));  // Open still wants the table
    // The same object is loaded again after the failed Open, which must not get in the way.
    ASSERT_TRUE(info.Load(Fixture("..\\upd_V2_0_9_100.dll").c_str()));
    EXPECT_STREQ(info.GetProductVersion(), "2,0,9,100");
    EXPECT_FALSE(info.Load("C:\\no\\such.dll"));
}

// Action N asks for the file whether it is installed or not. R asks for it only when the listed
// version or date is newer than the installed one, while X and D ask for nothing. An unusable list
// makes Parse return FALSE.
TEST_F(ListFixture, DecisionsPerEntry)
{
    struct Case
    {
        const char* name;
        std::string body;
        BOOL usable;
        const char* needs;
    };
    // Dates are read day first. As 5 March 2004, "5/3/2004" leaves dated.txt alone and updates
    // old.txt from 4 March; read as 3 May it would update both. The time of day does not count, as
    // dated.txt is from 18:00. For R, a missing file differs by field: with a version it is
    // skipped and the list stays usable, with a date the list is refused.
    const Case kCases[] = {
        {"capital File is no entry", "<File><filename>a.dll</filename><updateaction>N</updateaction></File>", FALSE,
         ""},
        {"FileName counts as filename",
         FileEntry(Field("FileName", "a.dll") + Field("UpdateAction", "n")), TRUE, "1"},
        {"later element replaces earlier",
         FileEntry(Field("filename", "zz.dll") + Field("filename", " a.dll ") + Field("updateaction", "X") +
                   Field("updateaction", "N")), TRUE, "1"},
        {"2.1.0 against 2,0,9,100", R("a.dll", "version", "2.1.0"), TRUE, "1"},
        {"2.0.9 against 2,0,9,100", R("a.dll", "version", "2.0.9"), TRUE, "0"},
        {"fourth numbers ignored", R("b.dll", "version", "2.0.9.7"), TRUE, "0"},
        {"fallback translation", R("nt.dll", "version", "3.1.5") + R("nt.dll", "version", "3.1.4"), TRUE, "10"},
        {"modified on the listed day", R("dated.txt", "modificationdt", "5/3/2004"), TRUE, "0"},
        {"modified the day before", R("old.txt", "modificationdt", "5/3/2004"), TRUE, "1"},
        {"missing file with a version", R("missing.dll", "version", "9.0.0") + R("a.dll", "version", "3.0.0"),
         TRUE, "01"},
        {"missing file with a date", R("missing.txt", "modificationdt", "5/3/2004"), FALSE, ""},
        {"neither version nor date", FileEntry(Field("filename", "a.dll") + Field("updateaction", "r")), TRUE, "0"},
        {"action X", FileEntry(Field("filename", "a.dll") + Field("updateaction", "X")), TRUE, "0"},
        {"D is not downloaded", FileEntry(Field("filename", "a.dll") + Field("updateaction", "D")), TRUE, "0"},
        {"N for a missing file", FileEntry(Field("filename", "new.dll") + Field("updateaction", "N")), TRUE, "1"},
        {"no App Paths entry for regkey",
         FileEntry(Field("filename", "a.dll") + Field("regkey", "qxupd-none.exe") + Field("updateaction", "N")),
         FALSE, ""},
        {"CDATA and white space", FileEntry("<filename><![CDATA[ a.dll ]]></filename><updateaction>\r\n N </updateaction>"),
         TRUE, "1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A refused list is an expected result here, so the check is not fatal and the remaining
        // cases still run.
        EXPECT_EQ(Parse(c.body), c.usable);
        if (c.usable)
            EXPECT_EQ(Needs(), c.needs);
        else
            EXPECT_EQ(Needs().find('1'), std::string::npos);  // nothing decided for an unusable list
    }
}

// The macro stays in m_strLocalPath and is replaced in m_strLocalFilePath. Upper case applies to
// the folder part, while the file name keeps its own case.
TEST_F(ListFixture, LocalPathMacroIsUpperCasedAndExpanded)
{
    ASSERT_TRUE(Parse(FileEntry(Field("filename", "a.dll") + Field("localpath", "$$P_PROGRAM_FILES$$\\Tools") +
                                Field("updateaction", "N"))));
    // The comparison is case-sensitive, so the expected folder needs the same upper case as the
    // parsed one.
    CString want = theGlobals.GetSpecialFolder(CSIDL_PROGRAM_FILES);
    want.MakeUpper();
    EXPECT_STREQ(m_program.GetFile(0)->m_strLocalFilePath, want + "\\TOOLS\\a.dll");
    EXPECT_STREQ(m_program.GetFile(0)->m_strLocalPath, "$$P_PROGRAM_FILES$$\\TOOLS");
}

// A list from the network names nothing outside the program's reach.
TEST_F(ListFixture, HostileEntriesMakeTheListUnusable)
{
    // File names may hold no path, and the local path must stay within the permitted folders after
    // macros and ".." are resolved. The D entry shows a tighter rule for deletion, since the test
    // before accepts N in a folder under program files. In the last case the first entry is fine
    // by itself, but one bad entry refuses the whole list.
    const std::string kCases[] = {
        FileEntry(Field("filename", "..\\x.dll") + Field("updateaction", "N")),
        FileEntry(Field("filename", "C:\\x.dll") + Field("updateaction", "N")),
        FileEntry(Field("filename", "sub/x.dll") + Field("updateaction", "N")),
        FileEntry(Field("filename", "..") + Field("updateaction", "N")),
        FileEntry(Field("filename", "x.dll") + Field("localpath", "$$P_WIN$$") + Field("updateaction", "N")),
        FileEntry(Field("filename", "x.dll") + Field("localpath", m_install + "\\..\\..") + Field("updateaction", "N")),
        FileEntry(Field("filename", "x.dll") + Field("localpath", "$$P_PROGRAM_FILES$$\\Other") +
                  Field("updateaction", "D")),
        FileEntry(Field("filename", "a.dll") + Field("updateaction", "N")) +
            FileEntry(Field("filename", "x.dll") + Field("localpath", "$$P_SYSTEM$$") + Field("updateaction", "R") +
                      Field("version", "1.0.0")),
    };
    for (const std::string& body : kCases) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(Parse(body));
        // Entries may remain after a refusal, but none may be marked for update, not even the good
        // one listed first.
        EXPECT_EQ(Needs().find('1'), std::string::npos);
    }
}

// Deciding only reads: an up-to-date file keeps its attributes.
TEST_F(ListFixture, DecisionLeavesAttributesAlone)
{
    // Read-only and hidden are included because code that opens a file for writing would have to
    // clear them first.
    const DWORD kAttr = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    SetFileAttributesA((m_install + "\\a.dll").c_str(), kAttr);
    SetFileAttributesA((m_install + "\\old.txt").c_str(), kAttr);
    // Covers both ways of deciding and both results: a.dll is newer than 1.0.0 and stays, old.txt
    // is a day too old and needs an update.
    ASSERT_TRUE(Parse(R("a.dll", "version", "1.0.0") + R("old.txt", "modificationdt", "5/3/2004")));
    EXPECT_EQ(Needs(), "01");
    EXPECT_EQ(GetFileAttributesA((m_install + "\\a.dll").c_str()), kAttr);
    EXPECT_EQ(GetFileAttributesA((m_install + "\\old.txt").c_str()), kAttr);
    // Windows does not delete read-only files, so they are made normal again before the fixture is
    // torn down.
    SetFileAttributesA((m_install + "\\a.dll").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA((m_install + "\\old.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Of the six files written, two programs remain: other.ini has the wrong extension, one UNID is
// empty, one would lead out of the cache folder, and two differ only in case and count once.
TEST(UpdateDescriptors, ReadEveryUsableDescriptor)
{
    // theUpdateManager is global, so the counts of 2 and 4 below hold only if no program is left
    // in it from an earlier test.
    UpdateWorld world;
    // Finding no descriptor at all is reported as FALSE.
    EXPECT_FALSE(theUpdateManager.ReadUpdateFiles());  // empty folder
    world.Descriptor("one.aupdate", "Program One", "{ONE}", "one.exe", "http://127.0.0.1/one.xml");
    world.Descriptor("two.aupdate", "Program Two", "{TWO}", "two.exe", "http://127.0.0.1/two.xml");
    world.Descriptor("dup.aupdate", "Same cache", "{one}", "dup.exe", "http://127.0.0.1/dup.xml");
    world.Descriptor("empty.aupdate", "No UNID", "", "e.exe", "http://127.0.0.1/e.xml");
    world.Descriptor("escape.aupdate", "Escaping UNID", "..\\..\\x", "x.exe", "http://127.0.0.1/x.xml");
    world.Descriptor("other.ini", "Not a descriptor", "{INI}", "i.exe", "http://127.0.0.1/i.xml");
    ASSERT_TRUE(theUpdateManager.ReadUpdateFiles());
    std::vector<std::string> names;
    for (INT_PTR i = 0; i < theUpdateManager.GetProgramCount(); i++)
        names.push_back(theUpdateManager.GetProgram(i)->m_strProgramName.GetString());
    // "{one}" and "{ONE}" share a cache folder: whichever the folder lists
    // first is read.
    ASSERT_EQ(names.size(), 2u);
    // Counting by name keeps the check independent of the order in which the folder lists its
    // files.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Program Two"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Program One") +
                  std::count(names.begin(), names.end(), "Same cache"), 1);
    // This may be any of the three candidates, so the checks use what holds for each: the version,
    // and an address that is not empty.
    CUpdateObj* pFirst = theUpdateManager.GetProgram(0);
    EXPECT_STREQ(pFirst->m_strVersion, "1.0");
    EXPECT_FALSE(pFirst->m_strListUrl.IsEmpty());
    // A second call appends.
    ASSERT_TRUE(theUpdateManager.ReadUpdateFiles());
    // Duplicates are dropped within one call but not against programs read earlier, so 2 + 2 gives
    // 4.
    EXPECT_EQ(theUpdateManager.GetProgramCount(), 4);
}
