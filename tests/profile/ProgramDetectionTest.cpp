// Finding a defined program on this computer (App Paths, a key under
// HKEY_CLASSES_ROOT, a full key path) and judging its installed version.
#include <afx.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CDataApplicationObject.h"
#include "CDefinitionFile.h"
#include "JobTestFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// Ends in a backslash so that a program name can be appended directly. The first test cuts the
// name off again by this length.
const char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const char kClassKey[] = "QxDetect.Beta";
const char kFullKey[] = "Software\\QxDetectTest";

// The assertion leaves the function when the key cannot be made, before the empty handle is used.
// An empty name sets the key's default value, as the App Paths cases need.
void SetText(HKEY root, const std::string& key, const char* name, const std::string& value)
{
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL));
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
}

// Finds a fixture program beside the running test program by keeping the path up to its last
// backslash: "C:\\out\\tests.exe" and "a.exe" give "C:\\out\\a.exe".
std::string BinFile(const char* name)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir = path;
    return dir.substr(0, dir.rfind('\\') + 1) + name;
}

class ProgramDetection : public JobTestFixture
{
protected:
    void SetUp() override
    {
        JobTestFixture::SetUp();
        // This key lies in the machine-wide part of the registry, so the process number keeps
        // overlapping runs apart.
        m_appKey = std::string(kAppPaths) + "qxdetect_" + std::to_string(GetCurrentProcessId()) + ".exe";
    }
    // Deletes all three keys whichever of them the test made. For a key that is not there the call
    // just returns an error, which is ignored.
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, m_appKey.c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kClassKey);
        RegDeleteTreeA(HKEY_CURRENT_USER, kFullKey);
        JobTestFixture::TearDown();
    }

    // A program folder below the test's folder with the named fixture
    // program in it as "prog.exe"; its path.
    std::string ProgramFolder(const char* name, const char* fixture = "versioned_twolang.exe")
    {
        std::string folder = m_folder + "\\" + name;
        CreateDirectoryA(folder.c_str(), NULL);
        // Whatever the fixture is called, the copy is "prog.exe", the name Define sets. Only the
        // version information inside differs from case to case.
        CopyFileA(BinFile(fixture).c_str(), (folder + "\\prog.exe").c_str(), FALSE);
        return folder;
    }

    // Type 1 looks the key up below App Paths, 2 below HKEY_CLASSES_ROOT and 3 takes a full path
    // with its root; -1 has nothing to look for. "ALL" for both limits leaves the version open
    // until a test sets limits of its own.
    static void Define(CDataApplicationObject& program, int type, const std::string& key, const char* value = "")
    {
        program.m_nDetectionType = type;
        program.m_csKeyName = key.c_str();
        program.m_csValueName = value;
        program.m_csFileName = "prog.exe";
        program.m_csMinVersion = "ALL";
        program.m_csMaxVersion = "ALL";
    }

    std::string m_appKey;
};

TEST_F(ProgramDetection, FindsTheProgramFolderAndFile)
{
    const std::string a = ProgramFolder("Long Folder A");
    const std::string b = ProgramFolder("B");
    CreateDirectoryA((a + "\\data").c_str(), NULL);
    char shortA[MAX_PATH] = "";
    // The call gives 0 when it fails. The long path then stands in, and the first case still
    // checks how the Path list is split.
    if (!GetShortPathNameA(a.c_str(), shortA, MAX_PATH))
        strcpy(shortA, a.c_str());

    struct Case
    {
        const char* name;
        std::function<void()> registry;
        int type;
        std::string key;
        const char* value;
        std::string folder;
        std::string file;
    };
    // Type 1 is given the bare program name, so the App Paths prefix is cut off again.
    const std::string appName = m_appKey.substr(strlen(kAppPaths));
    // The quotes and the icon index are stripped from a stored value: "\"...\\prog.exe\",0" gives
    // the plain path. A value naming an .exe becomes the program file itself, whatever its name.
    // Another file gives only its folder, to which "prog.exe" is added: "a\\data\\settings.ini,1"
    // gives "a\\data\\prog.exe", although no such file exists.
    const Case kCases[] = {
        {"App Paths: first of the Path list, short form made long, default value not there",
         [&] {
             // The entry has a closing backslash and a second folder after it; the result must be
             // the first folder alone, without the backslash. The default value names a missing
             // file, so the file is made from that folder and "prog.exe".
             SetText(HKEY_LOCAL_MACHINE, m_appKey, "Path", std::string(shortA) + "\\;" + b);
             SetText(HKEY_LOCAL_MACHINE, m_appKey, "", a + "\\gone.exe");
         },
         1, appName, "", a, a + "\\prog.exe"},
        {"App Paths: the Path list wins over the default value's folder",
         [&] {
             // The two values point to different folders on purpose, so the result shows which one
             // supplied what: the folder comes from the Path list, the file from the default
             // value.
             SetText(HKEY_LOCAL_MACHINE, m_appKey, "Path", b);
             SetText(HKEY_LOCAL_MACHINE, m_appKey, "", a + "\\prog.exe");
         },
         1, appName, "", b, a + "\\prog.exe"},
        {"App Paths: the default value only",
         [&] { SetText(HKEY_LOCAL_MACHINE, m_appKey, "", b + "\\prog.exe"); }, 1, appName, "", b, b + "\\prog.exe"},
        {"App Paths: a default value that names no file",
         [&] { SetText(HKEY_LOCAL_MACHINE, m_appKey, "", b + "\\gone.exe"); }, 1, appName, "", b, b + "\\prog.exe"},
        {"App Paths: no key", [] {}, 1, appName, "", "", ""},
        {"classes root: quoted, with an icon index",
         [&] { SetText(HKEY_CLASSES_ROOT, std::string(kClassKey) + "\\DefaultIcon", "", "\"" + b + "\\prog.exe\",0"); },
         2, std::string(kClassKey) + "\\DefaultIcon", "", b, b + "\\prog.exe"},
        {"classes root: a named value, unquoted",
         [&] { SetText(HKEY_CLASSES_ROOT, kClassKey, "Icon", a + "\\prog.exe,2"); }, 2, kClassKey, "Icon", a,
         a + "\\prog.exe"},
        {"full key: a folder",
         [&] { SetText(HKEY_CURRENT_USER, kFullKey, "InstallDir", "\"" + b + "\\\""); }, 3,
         std::string("HKEY_CURRENT_USER\\") + kFullKey, "InstallDir", b, b + "\\prog.exe"},
        {"full key: a program file",
         [&] { SetText(HKEY_CURRENT_USER, kFullKey, "Exe", a + "\\other.EXE"); }, 3,
         std::string("HKEY_CURRENT_USER\\") + kFullKey, "Exe", a, a + "\\other.EXE"},
        {"full key: another file",
         [&] { SetText(HKEY_CURRENT_USER, kFullKey, "Data", a + "\\data\\settings.ini,1"); }, 3,
         std::string("HKEY_CURRENT_USER\\") + kFullKey, "Data", a + "\\data", a + "\\data\\prog.exe"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case, or values left by an earlier one could answer the search.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, m_appKey.c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kClassKey);
        RegDeleteTreeA(HKEY_CURRENT_USER, kFullKey);
        c.registry();
        CDataApplicationObject program;
        Define(program, c.type, c.key, c.value);
        // An old folder must not survive the search, not even when nothing is found and the folder
        // has to end up empty.
        program.m_csProgramFolder = "stale";
        // The result is 1 even without a key. Whether the program was found shows only in the
        // folder, from which the two checks on the version and the installed state follow.
        EXPECT_EQ(1, program.LocateProgram());
        EXPECT_STRCASEEQ(c.folder.c_str(), program.m_csProgramFolder);
        EXPECT_STRCASEEQ(c.file.c_str(), program.m_csProgramFile);
        EXPECT_EQ(c.folder.empty() ? 0 : 1, program.GetInstalledVersion());
        EXPECT_EQ(!c.folder.empty(), program.IsInstalled() != FALSE);
    }

    // Nothing to find: installed, with the program's own icon.
    CDataApplicationObject none;
    Define(none, -1, "");
    EXPECT_EQ(1, none.GetInstalledVersion());
    EXPECT_TRUE(none.IsInstalled());
    EXPECT_STREQ("", none.m_csProgramFolder);
    EXPECT_GE(none.m_nIconIndex, 0);
}

TEST_F(ProgramDetection, SupportOfTheInstalledVersion)
{
    struct Case
    {
        const char* fixture;
        const char* min;
        const char* max;
        const char* installed;  // NULL: string 522
        int state;
    };
    // State 0 is within the limits, 1 below the minimum and 2 above the maximum. Version 5.1.3 is
    // above 5.1.2, which gives 2, and below 5.2.0, which gives 1. A program without version
    // information is below a minimum of 1.0.0 but passes an empty minimum. "ALL" in both limits,
    // in either letter case, replaces the version by a fixed text.
    const Case kCases[] = {
        {"versioned_comma.exe", "5.0.0", "5.1.2", "5, 1, 2, 3", 0},  // read through the comma form
        {"versioned_dotted4.exe", "5.0.0", "5.1.2", "5.1.2.3", 0},  // the fourth number is ignored
        {"versioned_twolang.exe", "5.0.0", "5.1.2", "5.1.3", 2},
        {"versioned_twolang.exe", "5.2.0", "6.0.0", "5.1.3", 1},
        {"versioned_twolang.exe", "all", "ALL", NULL, 0},
        {"versioned_twolang.exe", "ALL", "5.0.0", "5.1.3", 2},  // "ALL" alone reads as 0.0.0
        {"versioned_twolang.exe", "ALL", "5.2", "5.1.3", 0},    // 5.2.0
        {"versioned_comma.exe", "1.0.0", "5", "5, 1, 2, 3", 2},  // 5.0.0
        {"versioned_none.exe", "1.0.0", "2.0.0", "", 1},
        {"versioned_none.exe", "", "2.0.0", "", 0},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.min + " " + c.max);
        // A folder per case, since each fixture is copied under the same file name.
        std::string folder = ProgramFolder(("v" + std::to_string(n++)).c_str(), c.fixture);
        SetText(HKEY_CURRENT_USER, kFullKey, "Dir", folder);
        CDataApplicationObject program;
        Define(program, 3, std::string("HKEY_CURRENT_USER\\") + kFullKey, "Dir");
        program.m_csMinVersion = c.min;
        program.m_csMaxVersion = c.max;
        ASSERT_EQ(1, program.GetInstalledVersion());
        // NULL and an empty text mean different things in the table: the text for all versions,
        // and a program that carries no version.
        EXPECT_STREQ(c.installed ? c.installed : Text(IDS_PROGRAM_ALL_VERSIONS).GetString(),
                     program.m_csInstalledVersion);
        EXPECT_EQ(c.state, program.m_nSupportState);
        // The three support texts have consecutive numbers, so the state is simply added to the
        // first one.
        EXPECT_STREQ(Text(IDS_PROGRAM_SUPPORT_BASE + c.state), program.m_csSupportText);
        EXPECT_FALSE(program.m_csSupportText.IsEmpty());
    }
}

TEST(ProgramVersion, ParsesThreeNumbers)
{
    struct Case
    {
        const char* text;
        char delimiter;
        BOOL ok;
        int numbers[3];
        ULONGLONG key;
    };
    // The key holds the first number in its top 16 bits, then the second and the third, with the
    // lowest 16 left 0, so 5.1.2 gives 0x0005000100020000 and keys compare like versions. Larger
    // numbers lose their upper bits in the key only: 70000 - 65536 = 4464, which is 0x1170. Empty
    // parts are skipped, so "1..2.3" reads as 1, 2, 3. With fewer than three parts the result is
    // FALSE, but the numbers read so far stay.
    const Case kCases[] = {
        {"5.1.2", '.', TRUE, {5, 1, 2}, 0x0005000100020000ULL},
        {"5.1.2.3", '.', TRUE, {5, 1, 2}, 0x0005000100020000ULL},
        {"5, 1, 2, 3", ',', TRUE, {5, 1, 2}, 0x0005000100020000ULL},
        {"5, 1, 2, 3", '.', FALSE, {5, 0, 0}, 0x0005000000000000ULL},
        {"5", '.', FALSE, {5, 0, 0}, 0x0005000000000000ULL},
        {"ALL", '.', FALSE, {0, 0, 0}, 0},
        {"1..2.3", '.', TRUE, {1, 2, 3}, 0x0001000200030000ULL},
        {"70000.1.65537", '.', TRUE, {70000, 1, 65537}, 0x1170000100010000ULL},  // 16 bits of each
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // Filled with 9 so that a number ParseVersion fails to set cannot pass for the expected 0.
        int numbers[3] = {9, 9, 9};
        EXPECT_EQ(c.ok, CDataApplicationObject::ParseVersion(c.text, c.delimiter, numbers));
        EXPECT_EQ(c.numbers[0], numbers[0]);
        EXPECT_EQ(c.numbers[1], numbers[1]);
        EXPECT_EQ(c.numbers[2], numbers[2]);
        EXPECT_EQ(c.key, CDataApplicationObject::VersionKey(numbers));
    }
}

TEST(ProgramRecord, LoadedArchivesMakeProgramObjects)
{
    QxRegisterProgramDefinitionClasses();
    // Setting NULL is the way to get hold of the function installed before, so that it can be put
    // back afterwards.
    CDataAppDefinition::PFN_CREATE previous = CDataAppDefinition::SetCreateFunction(NULL);
    CDataApplicationObject::UseForLoadedDefinitions();
    // Created through the stored base class, as a loaded archive would do it; the installed
    // function makes it the derived object.
    CObject* pObject = RUNTIME_CLASS(CDataAppDefinition)->CreateObject();
    // Put back before the first assertion, so that a failure below does not leave the changed
    // function to later tests.
    CDataAppDefinition::SetCreateFunction(previous);
    CDataApplicationObject* pProgram = dynamic_cast<CDataApplicationObject*>(pObject);
    ASSERT_NE(nullptr, pProgram);
    EXPECT_STREQ("AppObj.xdat", pProgram->m_csDataFileName);
    // The object must also name its real class at run time and not the base class it was created
    // through.
    EXPECT_STREQ("CDataApplicationObject", pObject->GetRuntimeClass()->m_lpszClassName);
    delete pObject;  // through the stored part, as the lists delete it
}

}  // namespace
