/*
 * Follows the automatic exclusion rules from their stored list to the decision about a single
 * file. Start-up loads the rules from AutoEx.xdat, or builds the 14 built-in ones if that fails,
 * and sorts them into a map of folders with masks and a list of files. The tests compare both
 * structures with what the disk says, check the saved bytes and damaged lists, and finally ask the
 * My Folders handler about single paths. The rules, both structures and the settings live in
 * global objects, so tests set the rules they need before applying them.
 */
#include <afx.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <map>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CFileFiltersObj.h"
#include "EngineTestFixture.h"
#include "TestSupport.h"

namespace {

// "AutoEx.xdat" holding ("\*.crmlog", "ComPlus") and ("C:\x", "").
const std::string kTwoRules = std::string(
    "\x02\x00"                   // entry count
    "\xFF\xFF"                   // new class
    "\x00\x00"                   // schema 0
    "\x0F\x00"                   // name length 15
    "CAutoExcludeObj"            //
    "\x00\x00\x00\x00"           // reserved
    "\x09\\*.crmlog"             // pattern
    "\x07" "ComPlus"             // description
    "\x01\x80"                   // the class written first
    "\x00\x00\x00\x00"           // reserved
    "\x04" "C:\\x"               // pattern
    "\x00",                      // empty description
    2 + 2 + 2 + 2 + 15 + 4 + 10 + 8 + 2 + 4 + 5 + 1);

// Upper-cased folder key -> mask, and the file list, in order.
typedef std::map<std::string, std::string> FolderMap;

// CMapStringToOb hands out its entries in no useful order; copying them to a sorted std::map makes
// two sets comparable as a whole. The cast relies on the map holding nothing but CFileFiltersObj.
FolderMap Folders()
{
    FolderMap out;
    const CMapStringToOb& map = theBackupManager.m_ProjectDataManager.m_mapAutoExcludeFolders;
    for (POSITION pos = map.GetStartPosition(); pos != NULL;) {
        CString key;
        CObject* pObject = NULL;
        map.GetNextAssoc(pos, key, pObject);
        out[key.GetString()] = static_cast<CFileFiltersObj*>(pObject)->m_csExcludeMasks.GetString();
    }
    return out;
}

// Keeps the order of the engine's list, which the tests compare too.
std::vector<std::string> Files()
{
    std::vector<std::string> out;
    const CStringList& list = theBackupManager.m_ProjectDataManager.m_listAutoExcludeFiles;
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;)
        out.push_back(list.GetNext(pos).GetString());
    return out;
}

// Works on its own copy, so the caller's string keeps its case.
std::string Upper(CString s)
{
    s.MakeUpper();
    return s.GetString();
}

CString ShellFolder(int csidl)
{
    char path[MAX_PATH] = "";
    SHGetFolderPathA(NULL, csidl, NULL, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The backslash goes as well, so a file in the root gives a bare drive: "C:\*.crmlog" becomes
// "C:".
CString Parent(const CString& path)
{
    return path.Left(path.ReverseFind('\\'));
}

bool IsFolder(const CString& path)
{
    DWORD a = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them. Without the first
    // test a missing path would count as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Works on the global engine's rule list. SetRules changes only the rules; tests that look at the
// folder map or the file list call ApplyAutoExclude afterwards to rebuild them.
class AutoExclude : public EngineTestFixture
{
protected:
    void SetRules(const std::vector<std::pair<CString, CString>>& rules)
    {
        CAutoExcludeArray& list = theBackupManager.m_arrAutoExclude;
        list.RemoveAll();
        for (const auto& r : rules)
            list.Add(new CAutoExcludeObj(r.first, r.second));
    }
    std::vector<std::string> Patterns()
    {
        std::vector<std::string> out;
        const CAutoExcludeArray& list = theBackupManager.m_arrAutoExclude;
        for (INT_PTR i = 0; i < list.GetSize(); i++)
            out.push_back(list.GetEntry(i)->m_csPattern.GetString());
        return out;
    }
    std::string XdatPath() const { return (DataFolder() + "\\AutoEx.xdat").GetString(); }
};

TEST_F(AutoExclude, FirstStartExpandsTheBuiltInRulesToThisMachine)
{
    CBackupManager& engine = theBackupManager;
    // Makes sure there is no saved list, as the start would otherwise read that and not the
    // built-in rules.
    ASSERT_EQ("<missing>", qxtest::ReadFileBytes(XdatPath()));
    EXPECT_FALSE(engine.InitializeOnStartup());  // no CD/DVD drives here

    char windows[MAX_PATH] = "", system[MAX_PATH] = "", temp[MAX_PATH] = "", longTemp[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    GetSystemDirectoryA(system, MAX_PATH);
    GetTempPathA(MAX_PATH, temp);
    // The temporary path may hold short 8.3 names, while the expected pattern has the long form.
    GetLongPathNameA(temp, longTemp, MAX_PATH);
    const CString win = windows;
    // The first three characters of "C:\Windows" are the root "C:\"; the check on ":\" below
    // catches a Windows folder of another form.
    const CString root = win.Left(3);
    CString tempFolder = longTemp;
    // GetTempPath ends its result with a backslash, which the expected folder entry does not have.
    tempFolder.TrimRight('\\');
    // Some rules apply one level above the shell folder: Parent turns "...\AppData\Roaming" into
    // "...\AppData".
    const CString appData = ShellFolder(CSIDL_APPDATA);
    const CString cache = ShellFolder(CSIDL_INTERNET_CACHE);
    const CString common = ShellFolder(CSIDL_COMMON_APPDATA);
    ASSERT_STREQ(":\\", root.Mid(1));
    ASSERT_TRUE(IsFolder(tempFolder));

    struct Want
    {
        const char* description;
        CString path;      // the expanded pattern
        const char* mask;  // NULL: no mask (a folder or a file, as the disk says)
    };
    // The order matters, because each row is compared with the engine's rule at the same index.
    const Want kWant[] = {
        {"ComPlus", root + "*.crmlog", "*.CRMLOG"},
        {"Power Management", root + "hiberfil.sys", NULL},
        {"Memory Page File", root + "pagefile.sys", NULL},
        {"Internet Explorer", Parent(appData) + "\\index.dat", NULL},
        {"Windows Temporary Location", tempFolder, NULL},
        {"Internet Temporary Location", cache, NULL},
        {"DRM", Parent(common) + "\\DRM\\*.*", "*.*"},
        {"Client Side Cache", win + "\\CSC", NULL},
        {"Winlogon debug", win + "\\Debug", NULL},
        {"Netlogon", win + "\\netlogon.chg", NULL},
        {"ComPlus", win + "\\Registration\\*.clb", "*.CLB"},
        {"Schedule Task", win + "\\schedlgu.txt", NULL},
        {"Schedule Task", CString(system) + "\\DTCLog\\MSDTC.LOG", NULL},
        {"", Parent(appData) + "\\NTUSER.DAT", NULL},
    };
    ASSERT_EQ(14, engine.m_arrAutoExclude.GetSize());
    FolderMap wantFolders;
    std::vector<std::string> wantFiles;
    for (int i = 0; i < 14; i++) {
        const Want& w = kWant[i];
        SCOPED_TRACE(i + 1);
        EXPECT_STREQ(w.description, engine.m_arrAutoExclude.GetEntry(i)->m_csDescription);
        // The path macros expand to upper-case folders.
        EXPECT_STRCASEEQ(w.path, engine.m_arrAutoExclude.GetEntry(i)->m_csPattern);
        // Repeats the engine's sorting independently. A rule with a mask goes under its folder, an
        // existing folder gets an empty mask, and anything else, missing paths included, goes to
        // the file list.
        if (w.mask != NULL) {
            CString folder = Parent(w.path);
            // For a mask in the root, Parent gives "C:", two characters long, while the map's key
            // is "C:\".
            wantFolders[Upper(folder.GetLength() == 2 ? folder + "\\" : folder)] = w.mask;
        } else if (IsFolder(w.path)) {
            wantFolders[Upper(w.path)] = "";
        } else {
            wantFiles.push_back(Upper(w.path));
        }
    }
    EXPECT_EQ(wantFolders, Folders());
    EXPECT_EQ(wantFiles, Files());
    EXPECT_EQ("", Folders()[Upper(tempFolder)]);  // the temporary folder is a whole-folder entry
    // The first rule has a mask and goes to the folder map, so hiberfil.sys is file 0 and
    // pagefile.sys file 1.
    EXPECT_EQ(Upper(root) + "PAGEFILE.SYS", Files()[1]);

    // Saving writes the expanded paths; the next start reads them back.
    ASSERT_TRUE(engine.SaveAutoExclude());
    const std::vector<std::string> saved = Patterns();
    // Emptied so that the second start can get the same patterns only from the file just saved.
    engine.m_arrAutoExclude.RemoveAll();
    EXPECT_FALSE(engine.InitializeOnStartup());
    EXPECT_EQ(saved, Patterns());
    EXPECT_EQ(wantFolders, Folders());
    EXPECT_EQ(wantFiles, Files());
}

TEST_F(AutoExclude, SavedListHasTheStoredObjectLayout)
{
    CBackupManager& engine = theBackupManager;
    SetRules({{"\\*.crmlog", "ComPlus"}, {"C:\\x", ""}});
    engine.m_arrAutoExclude.GetEntry(1)->m_dwReserved = 7;  // never written
    ASSERT_TRUE(engine.SaveAutoExclude());
    // Compares every byte, so a change in field order, string form or class name shows up even if
    // the engine could still read back its own output.
    EXPECT_EQ(kTwoRules, qxtest::ReadFileBytes(XdatPath()));

    engine.m_arrAutoExclude.RemoveAll();
    ASSERT_TRUE(engine.LoadAutoExclude());
    EXPECT_EQ((std::vector<std::string>{"\\*.crmlog", "C:\\x"}), Patterns());
    EXPECT_STREQ("ComPlus", engine.m_arrAutoExclude.GetEntry(0)->m_csDescription);
}

TEST_F(AutoExclude, UnreadableListsFallBackToTheBuiltInRules)
{
    std::string wrongClass = kTwoRules;
    // Offset 8 is where the class name starts, after four two-byte fields. The new name also has
    // 15 letters, so the stored length stays right and only the class is wrong.
    wrongClass.replace(8, 15, "CFileFiltersObj");
    struct Case
    {
        const char* name;
        std::string bytes;  // empty: no file
    };
    // The entry header takes 27 bytes (8 + 15 + 4), so a cut at 30 falls inside the first pattern.
    // The third case claims five entries where two follow, and the last holds half of the two-byte
    // count.
    const Case kCases[] = {
        {"no file", ""},
        {"cut inside an entry", kTwoRules.substr(0, 30)},
        {"count larger than the entries", "\x05" + kTwoRules.substr(1)},
        {"entries of another class", wrongClass},
        {"only a count byte", "\x02"},
    };
    CBackupManager& engine = theBackupManager;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the previous case, which the "no file" case would otherwise load.
        DeleteFileA(XdatPath().c_str());
        if (!c.bytes.empty())
            qxtest::WriteFileBytes(XdatPath(), c.bytes);
        SetRules({{"C:\\stale", "left over"}});
        EXPECT_FALSE(engine.LoadAutoExclude());
        // Without a file the load leaves the list alone and the stale rule stays, giving 1. A file
        // that cannot be read through empties it, giving 0, so no half-loaded rules remain.
        EXPECT_EQ(c.bytes.empty() ? 1 : 0, engine.m_arrAutoExclude.GetSize());  // a damaged list is dropped

        engine.InitializeOnStartup();
        // Exactly 14 also shows that the stale rule is gone, even in the case where the load had
        // kept it.
        ASSERT_EQ(14, engine.m_arrAutoExclude.GetSize());
        EXPECT_STREQ("ComPlus", engine.m_arrAutoExclude.GetEntry(0)->m_csDescription);
        EXPECT_STREQ("Memory Page File", engine.m_arrAutoExclude.GetEntry(2)->m_csDescription);
    }
}

TEST_F(AutoExclude, LookupStructuresForFoldersMasksAndFiles)
{
    const CString base = Folder();
    // These have to exist before the rules are applied, because the disk decides whether a path
    // without a mask is a folder entry or a file entry.
    CreateDirectoryA(base + "\\Cache", NULL);
    CreateDirectoryA(base + "\\Logs", NULL);
    qxtest::WriteFileBytes((base + "\\Logs\\app.log").GetString(), "x");
    const std::string up = Upper(base);

    struct Case
    {
        const char* name;
        std::vector<std::pair<CString, CString>> rules;
        FolderMap folders;
        std::vector<std::string> files;
    };
    // Keys, masks and file paths are all expected in upper case. Dots are resolved and the last
    // backslash dropped, so "\Logs\..\Cache\.\" ends as "\CACHE". A folder holds one mask: with
    // two rules for Cache the later "*.TMP" replaces the empty one.
    const Case kCases[] = {
        {"existing folder: the whole folder", {{base + "\\cache", "c"}}, {{up + "\\CACHE", ""}}, {}},
        {"folder and mask", {{base + "\\Logs\\*.l?g", "m"}}, {{up + "\\LOGS", "*.L?G"}}, {}},
        {"existing file", {{base + "\\Logs\\app.log", "f"}}, {}, {up + "\\LOGS\\APP.LOG"}},
        {"folder missing at start-up", {{base + "\\Gone", "g"}}, {}, {up + "\\GONE"}},
        {"dots and a trailing backslash", {{base + "\\Logs\\..\\Cache\\.\\", "d"}}, {{up + "\\CACHE", ""}}, {}},
        {"later entry for the same folder wins",
         {{base + "\\Cache", "a"}, {base + "\\Cache\\*.tmp", "b"}},
         {{up + "\\CACHE", "*.TMP"}},
         {}},
        {"macro without a value stays", {{"$$P_NOSUCH$$\\x.dat", "n"}}, {}, {"$$P_NOSUCH$$\\X.DAT"}},
    };
    CBackupManager& engine = theBackupManager;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SetRules(c.rules);
        // Must rebuild both structures from nothing, since an entry left from the previous case
        // would break the exact comparisons below.
        engine.ApplyAutoExclude();
        EXPECT_EQ(c.folders, Folders());
        EXPECT_EQ(c.files, Files());
    }
}

}  // namespace

namespace {

// The My Folders handler consults the structures the start-up built.
TEST_F(AutoExclude, MyFoldersSkipsWhatTheRulesName)
{
    const CString base = Folder();
    // Parents come before their sub-folders because CreateDirectory makes one level at a time.
    // "\gone" is left out on purpose, so its rule ends up in the file list.
    for (const char* sub : {"\\Registration", "\\DRM", "\\DRM\\Deep", "\\DRM\\Deep\\Deeper", "\\Plain"})
        CreateDirectoryA(base + sub, NULL);
    SetRules({{base + "\\Registration\\*.clb", "ComPlus"}, {base + "\\DRM\\*.*", "DRM"}, {base + "\\gone", "missing"}});
    theBackupManager.ApplyAutoExclude();

    struct Case
    {
        const char* name;
        const char* path;
        BOOL taken;
    };
    // IsFiltered returns TRUE for a file that is taken, so FALSE marks an excluded one. The DRM
    // rule reaches down through sub-folders, but the entry for the missing folder covers only
    // files directly in it: "\gone\d.txt" is skipped and "\gone\sub\e.txt" is taken.
    const Case kCases[] = {
        {"mask matches", "\\Registration\\R000000001.clb", FALSE},
        {"mask must match the whole name", "\\Registration\\R000000001.clbx", TRUE},
        {"mask in upper case", "\\Registration\\X.CLB", FALSE},
        {"whole DRM folder", "\\DRM\\a.bin", FALSE},
        {"DRM sub-folder", "\\DRM\\Deep\\b.bin", FALSE},
        {"DRM two levels down", "\\DRM\\Deep\\Deeper\\c.bin", FALSE},
        {"inside a folder missing at start-up", "\\gone\\d.txt", FALSE},
        {"deeper below that folder", "\\gone\\sub\\e.txt", TRUE},
        {"unrelated folder", "\\Plain\\f.txt", TRUE},
    };
    CMRegistryData& settings = theGlobals.m_Registry;
    const int saved = settings.AutoExclude;
    // The rules were applied once before the loop, so the switch has to work at the moment of the
    // question: when it is off, every path is taken although the structures are filled.
    for (int on = 0; on <= 1; on++) {
        settings.AutoExclude = on;
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (on ? "" : " (switched off)"));
            EXPECT_EQ(on ? c.taken : TRUE, theBackupManager.m_DataShellFolders.IsFiltered(base + c.path));
        }
    }
    // The setting is global and would otherwise carry over into later tests.
    settings.AutoExclude = saved;
}

}  // namespace
