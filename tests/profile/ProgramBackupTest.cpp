// A program's backup items (program folder, file and folder elements,
// registry keys) and the restore list made from them for another folder.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <map>
#include <set>
#include <string>

#include "CBackupManager.h"
#include "CDataApp_Files.h"
#include "CDataApp_Folders.h"
#include "CDataApp_Registry.h"
#include "CDataApplicationObject.h"
#include "CObjectInfo.h"
#include "FileFunctions.h"
#include "HandlerTestFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

const char kKey[] = "Software\\QxProgramBackupTest";

// The length passed includes the terminating zero, which REG_SZ data has to carry. An empty name
// would set the key's default value.
void SetValue(const std::string& key, const char* name, const char* value)
{
    HKEY h = NULL;
    RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL);
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(h);
}

// The cast to unsigned char matters for characters above 127: a plain char may be negative there,
// and tolower is not defined for such values.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// Builds one program with four file, two folder and three registry elements. The order in which
// SetUp adds them is part of the tests: the expected "AFile\\2", "AFolder\\1" and "Reg\\1.reg"
// entries, the tree paths of the named files and the direct use of m_arrFiles[2] are all positions
// in that order.
class ProgramBackup : public HandlerTestFixture
{
protected:
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        // theBackupManager is global, so a failure flag, report line or stop event left by an
        // earlier test would otherwise show up in this one's checks.
        theBackupManager.m_bRunFailed = FALSE;
        theBackupManager.m_arrRunReport.RemoveAll();
        theBackupManager.m_evVerifyStop.Reset();
        SetValue(kKey, "A", "alpha");
        SetValue(kKey, "B", "beta");
        SetValue(std::string(kKey) + "\\Sub", "C", "gamma");

        // Outside the temporary folder, whose own macro would take the path.
        m_prog.Format("C:\\QxProgramBackupTest%lu\\Prog", GetCurrentProcessId());
        SHCreateDirectoryExA(NULL, m_prog + "\\sub", NULL);
        qxtest::WriteFileBytes(std::string(m_prog) + "\\prog.exe", "program");
        qxtest::WriteFileBytes(std::string(m_prog) + "\\sub\\data.txt", "data");
        // Holds the real program path, so that the filtered backup copy has something to replace
        // with the macro.
        qxtest::WriteFileBytes(std::string(m_prog) + "\\paths.cfg", "DataDir=" + std::string(m_prog) + "\\data\r\n");
        // The same file name in two folders: both elements would want the archive entry
        // "AFile\\same.ini".
        MakeFile("Other1\\same.ini", "one");
        MakeFile("Other2\\same.ini", "two");
        // "*.dat" must take a.dat and the one in the sub-folder but leave b.txt out. Shared2 then
        // repeats the name a.dat, to clash with the first folder element.
        MakeFile("Shared\\a.dat", "a");
        MakeFile("Shared\\b.txt", "b");
        MakeFile("Shared\\sub\\c.dat", "c");
        MakeFile("Shared2\\a.dat", "a2");

        m_program.m_csName = "Prog";
        m_program.m_csFileName = "prog.exe";
        m_program.m_csProgramFolder = m_prog;
        m_program.m_csProgramFile = m_prog + "\\prog.exe";
        // This file lies in the program folder, so it is collected twice: once by the walk of that
        // folder and once as a named element with the filter on.
        AddFile("$$P_APPPATH$$\\paths.cfg", "$$P_APPPATH$$", TRUE, FALSE);
        AddFile(Folder() + "\\Other1\\same.ini", Folder() + "\\Other1", FALSE, FALSE);
        // The only element whose time is compared, and the only one marked as never to be
        // uninstalled.
        AddFile(Folder() + "\\Other2\\same.ini", Folder() + "\\Other2", FALSE, TRUE)->m_bNeverUninstall = TRUE;
        // Never created. A named file that is not there must give neither an item nor a report
        // line.
        AddFile(Folder() + "\\gone.ini", Folder(), FALSE, FALSE);
        AddFolder(Folder() + "\\Shared", "*.dat");
        AddFolder(Folder() + "\\Shared2", "");
        // Three registry elements: the whole key, the same key limited to value "A", and a key
        // that does not exist.
        AddKey(std::string("HKEY_CURRENT_USER\\") + kKey, {});
        AddKey(std::string("HKEY_CURRENT_USER\\") + kKey, {"A"});
        AddKey("HKEY_CURRENT_USER\\Software\\QxNoSuchKey", {});
    }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        // FolderPart turns "...\\Prog" into the numbered folder above it. Its contents go first
        // because RemoveDirectoryA removes only an empty folder.
        theGlobals.DeleteFolderContents(FolderPart(m_prog), TRUE, TRUE);
        RemoveDirectoryA(FolderPart(m_prog));
        theBackupManager.m_evVerifyStop.Reset();
        // The seam is global as well. Left set, it would hand this test's item list to a later
        // one.
        theBackupManager.m_fnExtractSeam = nullptr;
        HandlerTestFixture::TearDown();
    }

    // The element is handed over to m_program's array and no test deletes it. The pointer is
    // returned so that the caller can set further flags on it.
    CDataApp_Files* AddFile(const CString& from, const CString& to, BOOL bFilter, BOOL bCompare)
    {
        CDataApp_Files* p = new CDataApp_Files;
        p->m_csSource = from;
        p->m_csDestination = to;
        p->m_bFilter = bFilter;
        p->m_bCompareTimeStamp = bCompare;
        m_program.m_arrFiles.Add(p);
        return p;
    }
    // Source and destination are the same here, so these folders go back to where they came from
    // even when the program itself is restored elsewhere.
    void AddFolder(const CString& from, const char* masks)
    {
        CDataApp_Folders* p = new CDataApp_Folders;
        p->m_csSource = from;
        p->m_csDestination = from;
        p->m_csExtension = masks;
        m_program.m_arrFolders.Add(p);
    }
    // An empty list of values stands for the whole key with its sub-keys; otherwise only the named
    // values are exported.
    void AddKey(const std::string& path, std::initializer_list<const char*> values)
    {
        CDataApp_Registry* p = new CDataApp_Registry;
        p->m_csKeyPath = path.c_str();
        for (const char* v : values)
            p->m_arrValueNames.Add(v);
        m_program.m_arrRegistryKeys.Add(p);
    }
    // Looks an item up by its archive path without regard to case. Gives NULL when there is none,
    // which the callers check or rule out first.
    const CObjectInfo* Item(const char* archivePath) const
    {
        for (INT_PTR i = 0; i < m_program.m_arrItems.GetSize(); ++i) {
            if (m_program.m_arrItems[i]->m_strArchivePath.CompareNoCase(archivePath) == 0)
                return m_program.m_arrItems[i];
        }
        return NULL;
    }
    // The stored item list as the engine would hand it to the restore.
    void ServeItemList()
    {
        CDataMainFiles& main = theBackupManager.m_DataMainFiles;
        ASSERT_GT(main.GetItemCount(), 0);
        // The list is expected as the last entry of the control files, so this must run right
        // after it is saved. The next check confirms that the entry is the right one.
        CString path = main.m_arrItems[main.GetItemCount() - 1]->m_strSourcePath;
        ASSERT_STREQ("App\\Prog\\AppObj.xdat", main.m_arrItems[main.GetItemCount() - 1]->m_strArchivePath);
        // The path is captured by value because the function outlives this method. A request for
        // another archive name gets 25, so a restore that asks for the wrong entry fails with a
        // result of its own.
        theBackupManager.m_fnExtractSeam = [path](CString& out, const CString& name, const CString&) {
            if (name != "App\\Prog\\AppObj.xdat")
                return 25;
            out = path;
            return 0;
        };
    }

    CString m_prog;
    CDataApplicationObject m_program;
};

TEST_F(ProgramBackup, EveryItemKeepsItsOwnEntry)
{
    ASSERT_EQ(0, m_program.BuildSelectedItems());
    struct Want
    {
        int type;
        const char* tree;
        const char* extra;
    };
    // Want keeps bare pointers, so these two texts need names of their own. A temporary CString
    // would be destroyed before the loop reads it.
    const CString shared = Folder() + "\\Shared";
    const CString shared2 = Folder() + "\\Shared2";
    // For a named file the tree path is its position in m_arrFiles: paths.cfg is "0", and the
    // second same.ini is "2". The filtered one has type 75, the others 73. For a folder element
    // the tree path is its source folder. The second a.dat finds "AFolder\\a.dat" taken, so it
    // goes below "1" and repeats that number in its extra text.
    const std::map<std::string, Want> kWanted = {
        {"App\\Prog\\Files\\prog.exe", {71, "", ""}},
        {"App\\Prog\\Files\\sub\\data.txt", {71, "", ""}},
        {"App\\Prog\\Files\\paths.cfg", {71, "", ""}},
        {"App\\Prog\\AFile\\paths.cfg", {75, "0", ""}},
        {"App\\Prog\\AFile\\same.ini", {73, "1", ""}},
        // The same name from a later element keeps its own entry.
        {"App\\Prog\\AFile\\2\\same.ini", {73, "2", ""}},
        {"App\\Prog\\AFolder\\a.dat", {74, shared, ""}},
        {"App\\Prog\\AFolder\\sub\\c.dat", {74, shared, ""}},
        {"App\\Prog\\AFolder\\1\\a.dat", {74, shared2, "1"}},
        {"App\\Prog\\Reg\\0.reg", {72, "", ""}},
        {"App\\Prog\\Reg\\1.reg", {72, "", ""}},
    };
    // The equal count makes the table exact: b.txt, gone.ini and the missing key must not have
    // left an entry of any kind.
    ASSERT_EQ(static_cast<INT_PTR>(kWanted.size()), m_program.m_arrItems.GetSize());
    for (const auto& w : kWanted) {
        SCOPED_TRACE(w.first);
        const CObjectInfo* p = Item(w.first.c_str());
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(static_cast<DWORD>(w.second.type), p->m_nItemType);
        EXPECT_STRCASEEQ(w.second.tree, p->m_strTreePath);
        EXPECT_STREQ(w.second.extra, p->m_strExtra);
    }

    // The filtered copy holds the program folder as a macro; the file itself
    // is untouched.
    std::string copy = qxtest::ReadFileBytes(Item("App\\Prog\\AFile\\paths.cfg")->m_strSourcePath.GetString());
    // Compared in lower case, so the letter case in which the macro is written does not matter.
    EXPECT_NE(std::string::npos, Lower(copy).find("$$p_apppath$$\\data")) << copy;
    EXPECT_EQ("DataDir=" + std::string(m_prog) + "\\data\r\n", qxtest::ReadFileBytes(std::string(m_prog) + "\\paths.cfg"));

    // The whole key with its sub-key; only the named value of the other.
    std::string whole = qxtest::ReadFileBytes(Item("App\\Prog\\Reg\\0.reg")->m_strSourcePath.GetString());
    // The closing bracket ties the match to the heading of the sub-key itself.
    EXPECT_NE(std::string::npos, whole.find("QxProgramBackupTest\\Sub]")) << whole;
    EXPECT_NE(std::string::npos, whole.find("\"B\"=\"beta\"")) << whole;
    std::string named = qxtest::ReadFileBytes(Item("App\\Prog\\Reg\\1.reg")->m_strSourcePath.GetString());
    EXPECT_NE(std::string::npos, named.find("alpha")) << named;
    EXPECT_EQ(std::string::npos, named.find("\"B\"")) << named;

    // A key this computer lacks is an information line, not a failure.
    EXPECT_FALSE(theBackupManager.m_bRunFailed);
    // Exactly one line, which also shows that the absent gone.ini was passed over silently.
    ASSERT_EQ(1, theBackupManager.m_arrRunReport.GetSize());
    CString missing;
    AfxFormatString1(missing, IDS_PROGRAM_REG_MISSING, "HKEY_CURRENT_USER\\Software\\QxNoSuchKey");
    EXPECT_STREQ(missing, theBackupManager.m_arrRunReport[0]);

    // The compared file's time is recorded; the others' stay 0.
    EXPECT_NE(0, static_cast<CDataApp_Files*>(m_program.m_arrFiles[2])->m_nTimeStamp);
    EXPECT_EQ(0, static_cast<CDataApp_Files*>(m_program.m_arrFiles[1])->m_nTimeStamp);
}

TEST_F(ProgramBackup, StopEndsTheCollectionWithNine)
{
    theBackupManager.m_evVerifyStop.Set();
    // The event is set before the call, so the collection has to notice it by itself and hand back
    // 9, not the 0 of a completed run.
    EXPECT_EQ(9, m_program.BuildSelectedItems());
    // Nothing went into the archive's control files.
    EXPECT_EQ(0, theBackupManager.m_DataMainFiles.GetItemCount());
    // Inside the walk of a folder element as well.
    m_program.m_bEnable = FALSE;
    // Called directly, so that this 9 can come only from the walk and not from an earlier check in
    // BuildSelectedItems.
    EXPECT_EQ(9, m_program.AddProgramFolder(Folder() + "\\Shared", TRUE, 74, Folder() + "\\Shared", ""));
}

// Takes the whole round trip: collect the items, add two bad records, save the list, serve it back
// through the extraction seam and build the restore list from it for a new folder.
TEST_F(ProgramBackup, RestoreListForAnotherFolder)
{
    ASSERT_EQ(0, m_program.BuildSelectedItems());
    // Records a damaged or hostile archive could hold.
    CObjectInfo* outside = new CObjectInfo;
    outside->m_nItemType = 71;
    outside->m_strSourcePath = "C:\\Elsewhere\\evil.txt";
    // The ".." parts would lead out of the folder being restored to, so the record has to be
    // refused and not merely shortened.
    outside->m_strArchivePath = "App\\Prog\\Files\\..\\..\\evil.txt";
    m_program.m_arrItems.Add(outside);
    CObjectInfo* badIndex = new CObjectInfo;
    badIndex->m_nItemType = 73;
    badIndex->m_strSourcePath = "C:\\x\\y.ini";
    badIndex->m_strArchivePath = "App\\Prog\\AFile\\y.ini";
    // The program has file elements 0 to 3, so 99 refers to none of them.
    badIndex->m_strTreePath = "99";
    m_program.m_arrItems.Add(badIndex);
    // Emptied so that the list saved next, with the two extra records in it, is the entry
    // ServeItemList picks up.
    theBackupManager.m_DataMainFiles.ClearAll();
    ASSERT_TRUE(m_program.SaveDataInitilizationFile("App\\Prog\\AppObj.xdat"));
    ServeItemList();

    // The program as it comes out of the archive, restored to a new folder.
    const CString restored = Folder() + "\\Restored";
    // With this flag on, the restore replaces the program folder and the program file path by ones
    // below the chosen folder.
    m_program.m_bAltRestore = TRUE;
    m_program.m_csAltRestoreFolder = restored;
    // The collection already reported the missing registry key. Without this the count of refused
    // records below would be 3.
    theBackupManager.m_arrRunReport.RemoveAll();
    ASSERT_EQ(0, m_program.R_StartRestore());
    EXPECT_STREQ(restored, m_program.m_csProgramFolder);
    EXPECT_STREQ(restored + "\\prog.exe", m_program.m_csProgramFile);

    // Maps each archive path to its restore path, so the checks do not depend on the order of the
    // list.
    std::map<std::string, std::string> targets;
    for (INT_PTR i = 0; i < m_program.m_arrRestoreItems.GetSize(); ++i) {
        const CObjectInfo* p = m_program.m_arrRestoreItems[i];
        targets[p->m_strArchivePath.GetString()] = p->m_strRestorePath.GetString();
    }
    const std::string folder = Folder().GetString();
    const std::string r = restored.GetString();
    EXPECT_EQ(r + "\\prog.exe", targets["App\\Prog\\Files\\prog.exe"]);
    EXPECT_EQ(r + "\\sub\\data.txt", targets["App\\Prog\\Files\\sub\\data.txt"]);
    // The program-folder copy of the filtered file gives way to its copy.
    EXPECT_EQ(0u, targets.count("App\\Prog\\Files\\paths.cfg"));
    EXPECT_EQ(r + "\\paths.cfg", targets["App\\Prog\\AFile\\paths.cfg"]);
    // Its destination is a fixed path outside the program folder, so the new folder has no effect
    // on it.
    EXPECT_EQ(folder + "\\Other1\\same.ini", targets["App\\Prog\\AFile\\same.ini"]);
    // Compared by time: the file there is as new, so it stays.
    EXPECT_EQ(0u, targets.count("App\\Prog\\AFile\\2\\same.ini"));
    EXPECT_EQ(folder + "\\Shared\\a.dat", targets["App\\Prog\\AFolder\\a.dat"]);
    EXPECT_EQ(folder + "\\Shared\\sub\\c.dat", targets["App\\Prog\\AFolder\\sub\\c.dat"]);
    EXPECT_EQ(folder + "\\Shared2\\a.dat", targets["App\\Prog\\AFolder\\1\\a.dat"]);
    // Only the file name is compared; the folder in which the .reg file is put for the import is
    // left open.
    EXPECT_EQ("0.reg", targets["App\\Prog\\Reg\\0.reg"].substr(targets["App\\Prog\\Reg\\0.reg"].rfind('\\') + 1));
    EXPECT_EQ(0u, targets.count("App\\Prog\\Files\\..\\..\\evil.txt"));
    EXPECT_EQ(0u, targets.count("App\\Prog\\AFile\\y.ini"));
    // Two program-folder files, two named files, three from the folder elements and two .reg
    // files.
    EXPECT_EQ(9u, targets.size());
    EXPECT_EQ(2, theBackupManager.m_arrRunReport.GetSize());  // the two refused records
    EXPECT_TRUE(theBackupManager.m_bRunFailed);

    // What a later removal may take away: program-folder files and named
    // files without the never-uninstall flag.
    std::set<std::string> recorded;
    for (INT_PTR i = 0; i < m_program.m_arrRestoredPaths.GetSize(); ++i)
        recorded.insert(m_program.m_arrRestoredPaths[i].GetString());
    // Compared as a set, so order does not count. The files of the folder elements and the .reg
    // files are restored but not recorded.
    EXPECT_EQ((std::set<std::string>{r + "\\prog.exe", r + "\\sub\\data.txt", r + "\\paths.cfg",
                                     folder + "\\Other1\\same.ini"}),
              recorded);
}

TEST_F(ProgramBackup, RestoreFailures)
{
    theBackupManager.m_fnExtractSeam = [](CString&, const CString&, const CString&) { return 31; };
    // A failed extraction ends the restore, and its own result comes back unchanged.
    EXPECT_EQ(31, m_program.R_StartRestore());
    const std::string damaged = std::string(Folder()) + "\\damaged.xdat";
    // The length is given because the text contains zero bytes; without it the string would end at
    // the first one. The restore must answer such a list with 50 and leave no items behind.
    qxtest::WriteFileBytes(damaged, std::string("\x05\0\xFF\xFF\0\0", 6));
    theBackupManager.m_fnExtractSeam = [damaged](CString& out, const CString&, const CString&) {
        out = damaged.c_str();
        return 0;
    };
    EXPECT_EQ(50, m_program.R_StartRestore());
    EXPECT_EQ(0, m_program.m_arrRestoreItems.GetSize());
    // A program name from an archive never leaves the program's folder.
    m_program.m_csName = "..\\..\\Evil";
    EXPECT_EQ(50, m_program.R_StartRestore());
}

}  // namespace
