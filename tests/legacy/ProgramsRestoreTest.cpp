// My Programs restores through the engine: the program list, the program
// files in zip and CD mode, the registry export imported with its folder,
// the filtered copy, shortcuts read back by the shell, ini values, the
// registration, restored.dat, hostile records, and the box shown while a
// backup opens.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <objbase.h>
#include <shlobj.h>

#include <set>

#include "CBackupManager.h"
#include "CDataApp_Files.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CItemsTreeWnd.h"
#include "COutsideActions.h"
#include "CProjectDataManager.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "LegacyTestSupport.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

using namespace extractor;
using legacytest::Fixture;

namespace {

// Filled by the sink window that SetUp creates. The tests read back() for how a run ended and
// count the codes that must not occur.
std::vector<UINT> g_notes;

// Holds copies, so a call can be checked after the caller's strings are gone; a null argument is
// stored as an empty string.
struct ExecuteCall
{
    std::string verb, file, parameters;
};

// Takes the place of the real outside actions during a test, so that a registration is recorded
// and no program is started.
class RecordedActions : public COutsideActions
{
public:
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int) override
    {
        calls.push_back({verb ? verb : "", file ? file : "", parameters ? parameters : ""});
    }
    std::vector<ExecuteCall> calls;
};

// loaded stays false when the file is missing or is not a link, so one flag serves the tests for
// both presence and absence of a shortcut.
struct ShellLinkRead
{
    bool loaded = false;
    std::string path, arguments, description, workdir, icon;
    int iconIndex = -1, show = -1;
};

// The shortcut as the shell's own link object reads it.
ShellLinkRead ReadShellLink(const std::string& file)
{
    ShellLinkRead out;
    IShellLinkA* pLink = NULL;
    // Needs COM on this thread, which the fixture's SetUp starts.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&pLink))))
        return out;
    IPersistFile* pFile = NULL;
    wchar_t wide[MAX_PATH] = {};
    // IPersistFile takes a wide path, while the tests build theirs in the ANSI code page.
    MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile))) &&
        SUCCEEDED(pFile->Load(wide, STGM_READ))) {
        char buffer[MAX_PATH * 2] = {};
        out.loaded = true;
        // The raw path is the one stored in the link, with environment variables left unexpanded.
        pLink->GetPath(buffer, MAX_PATH, NULL, SLGP_RAWPATH);
        out.path = buffer;
        pLink->GetArguments(buffer, MAX_PATH);
        out.arguments = buffer;
        pLink->GetDescription(buffer, MAX_PATH);
        out.description = buffer;
        pLink->GetWorkingDirectory(buffer, MAX_PATH);
        out.workdir = buffer;
        pLink->GetIconLocation(buffer, MAX_PATH, &out.iconIndex);
        out.icon = buffer;
        pLink->GetShowCmd(&out.show);
    }
    // pFile is still NULL when the interface query failed, but set when just the load failed.
    if (pFile != NULL)
        pFile->Release();
    pLink->Release();
    return out;
}

// Every file and folder below root, as relative paths.
void ListTree(const std::string& root, const std::string& rel, std::set<std::string>& out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((root + (rel.empty() ? "" : "\\" + rel) + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        // Following these two entries would make the recursion run in circles.
        if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0)
            continue;
        const std::string name = rel.empty() ? fd.cFileName : rel + "\\" + fd.cFileName;
        // Folders are entered as well as files, so an empty folder created by mistake is noticed.
        // For a root holding h\ok.txt the result is "h" and "h\ok.txt".
        out.insert(name);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListTree(root, name, out);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// A sorted set makes the comparison independent of the order in which the file system lists names.
std::set<std::string> Tree(const std::string& root)
{
    std::set<std::string> out;
    ListTree(root, "", out);
    return out;
}

// Does not descend and keeps the "." and ".." entries. That is enough for comparing a folder
// before and after a run, and quick on a whole drive.
std::set<std::string> TopLevel(const std::string& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

std::string SpecialFolder(int csidl)
{
    char path[MAX_PATH] = {};
    SHGetFolderPathA(NULL, csidl, NULL, 0, path);
    return path;
}

// The target folder is made before the source is searched, so an empty or unreadable source still
// yields an empty folder. Existing target files are overwritten.
void CopyTree(const std::string& from, const std::string& to)
{
    CreateFolder(to.c_str());
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((from + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0)
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyTree(from + "\\" + fd.cFileName, to + "\\" + fd.cFileName);
        else
            CopyFileA((from + "\\" + fd.cFileName).c_str(), (to + "\\" + fd.cFileName).c_str(), FALSE);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Open loads a backup and fills the list, Tick chooses a program and its target, and Run restores
// and waits for the end. Report and Restored then read what the run left behind. The managers are
// globals and restored.dat lies at its real path, so TearDown puts back what SetUp and the tests
// changed.
class ProgramsRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Paired with CoUninitialize at the end of TearDown; ReadShellLink depends on it.
        CoInitialize(NULL);
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "programs", WS_POPUP, CRect(0, 0, 300, 300), NULL, 0));
        list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 280, 280, parent.GetSafeHwnd(),
                               NULL, GetModuleHandleA(NULL), NULL);
        ASSERT_NE(nullptr, list);
        // Six state images: unchecked, checked ... disabled, as the page's list has.
        states = ImageList_Create(16, 16, ILC_COLOR, 6, 0);
        // 96 pixels wide gives six images of 16; ImageList_Add cuts the strip by the image width.
        HBITMAP bitmap = CreateBitmap(96, 16, 1, 32, NULL);
        ImageList_Add(states, bitmap, NULL);
        DeleteObject(bitmap);
        ListView_SetImageList(list, states, LVSIL_STATE);
        sink = legacytest::MakeNoteSink("QxLegacyProgramSink", &g_notes);
        out = qxtest::TestFolder() + ".out";
        qxtest::RemoveTree(out);
        CreateFolder(out.c_str());
        restoredList = GetRestoredListPath().GetString();
        // The file is outside the test folders, so its bytes are kept here. ReadFileBytes gives
        // "<missing>" when there is no file.
        restoredBefore = qxtest::ReadFileBytes(restoredList);
        previousActions = SetOutsideActions(&actions);
        g_notes.clear();
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the manager must stop using
        // it first.
        SetOutsideActions(previousActions);
        theBackupManager.m_Programs.ClearAll();
        DestroyWindow(sink);
        DestroyWindow(list);
        ImageList_Destroy(states);
        parent.DestroyWindow();
        qxtest::RemoveTree(out);
        // With no file before the test, the one created since is deleted; writing back would store
        // the word "<missing>" as its content.
        if (restoredBefore == "<missing>")
            DeleteFileA(restoredList.c_str());
        else
            qxtest::WriteFileBytes(restoredList, restoredBefore);
        // The restore imports this key into the real user hive. Removing it here also covers a
        // test that stopped before its own clean-up.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QxLegacyApp");
        CoUninitialize();
    }

    // The list must be loaded before the view can be filled from it. The two calls report success
    // differently: loading returns 1, filling returns 0.
    void Open(const std::string& folder, bool cd)
    {
        ASSERT_NO_FATAL_FAILURE(legacytest::OpenBackup(folder, cd, cd));
        ASSERT_EQ(1, theBackupManager.Programs_LoadList());
        ASSERT_EQ(0, theBackupManager.Programs_FillRestoreView(list));
    }

    // Compares the first column exactly, case included, and gives -1 when no row has the name.
    int Row(const char* name)
    {
        for (int i = 0; i < ListView_GetItemCount(list); ++i) {
            char text[MAX_PATH] = {};
            ListView_GetItemText(list, i, 0, text, MAX_PATH);
            if (strcmp(text, name) == 0)
                return i;
        }
        return -1;
    }
    // The state image number sits in bits 12 to 15 and starts at 1. A row set with
    // INDEXTOSTATEIMAGEMASK(3) holds 0x3000, which reads back here as 2; a disabled row holds
    // 0x6000 and reads as 5.
    int CheckState(int row) { return static_cast<int>(ListView_GetItemState(list, row, LVIS_STATEIMAGEMASK) >> 12) - 1; }
    // Ticks the program's row and sends it to folder.
    CDataApplicationObject* Tick(const char* name, const std::string& folder)
    {
        const int row = Row(name);
        EXPECT_GE(row, 0) << name;
        ListView_SetItemState(list, row, INDEXTOSTATEIMAGEMASK(3), LVIS_STATEIMAGEMASK);
        LVITEMA item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        ListView_GetItem(list, &item);
        // The row's lParam is the program object itself, so the changes below act on the one the
        // restore will use. The alternate choice ranks above the program's own folders in
        // GetRestorePath, which keeps the files below the test's folder.
        CDataApplicationObject* pProgram = reinterpret_cast<CDataApplicationObject*>(item.lParam);
        pProgram->m_nAltChoice = 1;
        pProgram->m_strAltFolder = folder.c_str();
        // The folder is made even for a program that is later refused, so it appears in the tree
        // of written names.
        CreateFolder(folder.c_str());
        return pProgram;
    }

    // R_StartRestore returns once the run has begun, so this waits for the end, for 60 seconds at
    // most. Messages are pumped meanwhile so that the sink window receives its notifications.
    void Run()
    {
        CWordArray types;
        types.Add(22);
        ASSERT_EQ(0, theBackupManager.R_StartRestore(sink, types));
        const DWORD deadline = GetTickCount() + 60000;
        while (theBackupManager.IsRunning() && GetTickCount() < deadline)
            qxtest::PumpMessages(20);
        // A run that hangs is reported and aborted, so that it does not go on working on folders
        // TearDown is about to remove.
        if (theBackupManager.IsRunning()) {
            ADD_FAILURE() << "the restore run did not end";
            theBackupManager.Abort();
        }
        // Takes in notifications that were still queued when the run ended; without it the last
        // one could be missing from g_notes.
        qxtest::PumpMessages(0);
    }

    std::string Report() { return qxtest::ReadFileBytes(theProjectManager.GetAppDataPath("Restore.html").GetString()); }

    // The names and program folders stored in restored.dat.
    std::vector<std::pair<std::string, std::string>> Restored()
    {
        // CObArray holds plain pointers and does not free them, so each record is deleted once its
        // two strings are copied. A file that cannot be loaded gives an empty result.
        CObArray records;
        std::vector<std::pair<std::string, std::string>> names;
        if (LoadObjectList(restoredList.c_str(), "restored.dat", RUNTIME_CLASS(CDataAppDefinition), records))
            for (INT_PTR i = 0; i < records.GetSize(); ++i) {
                const CDataAppDefinition* p = static_cast<CDataAppDefinition*>(records.GetAt(i));
                names.push_back({p->m_csName.GetString(), p->m_csProgramFolder.GetString()});
                delete records.GetAt(i);
            }
        return names;
    }

    CWnd parent;
    HWND list = NULL;
    HIMAGELIST states = NULL;
    HWND sink = NULL;
    std::string out;
    std::string restoredList, restoredBefore;
    RecordedActions actions;
    COutsideActions* previousActions = NULL;
};

}  // namespace

// The good program in zip mode and from a protected disc: every file equals
// the manifest, the post-restore steps read back by other programs.
TEST_F(ProgramsRestore, FilesRegistryShortcutsIniAndRegistration)
{
    struct Case
    {
        const char* fixture;
        bool cd;
        // Decides whether the user's file survives. With 100 the existing file is 100 seconds
        // newer than the stored one and stays "mine"; with -100 it is older and the archived
        // content takes its place.
        int keepAge;            // the existing keep.dat's time minus the stored one
        const char* keepAfter;  // its content after the run
    };
    const Case cases[] = {
        {"run_programs", false, 100, "mine"},
        {"run_programs_cd", true, -100, "archived keep\r\n"},
    };
    // The shortcut is stored for the common menu. The user's own menu is looked at as well, to
    // show that no second copy is made there.
    const std::string commonLink = SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\QxDemo\\Common Demo.lnk";
    const std::string userLink = SpecialFolder(CSIDL_PROGRAMS) + "\\QxDemo\\Common Demo.lnk";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        qxtest::ScriptedPrompts prompts;
        // Planted before the run, which has to carry over the other program's record and replace
        // the one for QxDemo.
        qxtest::WriteFileBytes(restoredList, qxtest::ReadFileBytes(Fixture("programs\\restored_before.dat")));
        Open(Fixture(c.fixture), c.cd);
        // The zip fixture lists QxDemo, QxHostile, ..\Escape, QxNoList and QxMustExist; the disc
        // fixture has a single program.
        EXPECT_EQ(c.cd ? 1 : 5, ListView_GetItemCount(list));
        const std::string root = out + "\\prog";
        CDataApplicationObject* pDemo = Tick("QxDemo", root);
        ASSERT_NE(nullptr, pDemo);
        qxtest::WriteFileBytes(root + "\\keep.dat", "mine");
        const CTime when(1104573600 + c.keepAge);
        // Set after the content is written, since writing would move the file time to now and make
        // the file newer in both cases.
        ASSERT_TRUE(SetFileTimeAndAttributes((root + "\\keep.dat").c_str(), &when, NULL));
        actions.calls.clear();
        // Existing files replaced: only the preparation's own rules keep one.
        theBackupManager.m_nReplacePolicy = 2;
        Run();
        // The policy belongs to the global manager, so it goes back to 1 before an assertion can
        // leave the test.
        theBackupManager.m_nReplacePolicy = 1;
        ASSERT_FALSE(g_notes.empty());
        EXPECT_EQ(kNotifyFinished, g_notes.back());

        // Each restored file is hashed and compared with the manifest, so a file that is missing,
        // cut short or decoded wrongly fails under its member name.
        for (const legacytest::ManifestEntry& e : legacytest::Manifest(c.fixture)) {
            SCOPED_TRACE(e.member);
            EXPECT_EQ(e.sha256, legacytest::Sha256OfFile(root + "\\" + e.target));
        }
        EXPECT_EQ(c.keepAfter, qxtest::ReadFileBytes(root + "\\keep.dat"));
        // The filtered copy wins over the plain one and gets this folder.
        const std::string cfg = qxtest::ReadFileBytes(root + "\\filtered.cfg");
        // The line end is part of the search, so nothing may follow the folder, such as a leftover
        // backslash or macro text.
        EXPECT_NE(std::string::npos, cfg.find("root=" + root + "\r\n")) << cfg;
        EXPECT_NE(std::string::npos, cfg.find("exe=" + root + "\\demo.exe")) << cfg;
        // The registry export, its macros put in with doubled backslashes,
        // as Wine's reg.exe reads the import.
        const auto values = qxtest::RegQuery("HKCU\\Software\\QxLegacyApp");
        // Checked first because at() throws when the value is missing, which would hide the real
        // cause.
        ASSERT_EQ(1u, values.count("Folder"));
        EXPECT_STRCASEEQ(root.c_str(), values.at("Folder").data.c_str());
        ASSERT_EQ(1u, values.count("Exe"));
        EXPECT_STRCASEEQ((root + "\\demo.exe").c_str(), values.at("Exe").data.c_str());
        // The shortcuts: ".txt" became ".lnk", the Internet shortcut ".url".
        const ShellLinkRead link = ReadShellLink(root + "\\Menu\\Demo.lnk");
        ASSERT_TRUE(link.loaded);
        EXPECT_STRCASEEQ((root + "\\demo.exe").c_str(), link.path.c_str());
        // The target folder is put in between the quotes, so a path with spaces stays one
        // argument.
        EXPECT_EQ("-open \"" + root + "\\Data\"", link.arguments);
        EXPECT_EQ("Quillmoor demo", link.description);
        EXPECT_STRCASEEQ(root.c_str(), link.workdir.c_str());
        EXPECT_STRCASEEQ((root + "\\demo.exe").c_str(), link.icon.c_str());
        EXPECT_EQ(1, link.iconIndex);
        // The show command as the link format stores it (the header's
        // ShowCommand field at 0x3C): Wine's link object does not give it back.
        const std::string lnk = qxtest::ReadFileBytes(root + "\\Menu\\Demo.lnk");
        // The field at 0x3C is four bytes long and ends at 0x40, so a shorter file must stop the
        // test before the read below. The value 7 is SW_SHOWMINNOACTIVE.
        ASSERT_GE(lnk.size(), 0x40u);
        EXPECT_EQ(7, *reinterpret_cast<const int*>(lnk.data() + 0x3C)) << link.show;
        EXPECT_EQ("<missing>", qxtest::ReadFileBytes(root + "\\Menu\\Demo.txt"));
        char url[MAX_PATH] = {};
        // A full path is needed here: for a bare name this function looks in the Windows folder.
        // The empty default makes a missing value fail the comparison.
        GetPrivateProfileStringA("InternetShortcut", "URL", "", url, MAX_PATH, (root + "\\Menu\\Site.url").c_str());
        EXPECT_STREQ("http://127.0.0.1/qxdemo", url);
        // In the common menu only: this is an NT-family system.
        EXPECT_TRUE(ReadShellLink(commonLink).loaded);
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(userLink.c_str()));
        // The real common menu was written to. It is cleaned inside the loop, so the CD round
        // cannot pass on a link left by the zip round.
        qxtest::RemoveTree(SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\QxDemo");
        // The restored file marked for registration, and not the missing one.
        char system[MAX_PATH] = {};
        GetSystemDirectoryA(system, MAX_PATH);
        // One call exactly: a second would mean that the missing file was handed to regsvr32 too.
        // The quotes around the path keep a folder with spaces in one piece.
        ASSERT_EQ(1u, actions.calls.size());
        EXPECT_EQ("open", actions.calls[0].verb);
        EXPECT_STRCASEEQ((std::string(system) + "\\regsvr32.exe").c_str(), actions.calls[0].file.c_str());
        EXPECT_EQ("-s \"" + root + "\\lib\\qxdemo.dll\"", actions.calls[0].parameters);
        // Ini values: an existing file keeps its lines; a new one is made.
        // Python's configparser reads both (configparser_program_ini).
        const std::string ini = qxtest::ReadFileBytes(root + "\\demo.ini");
        EXPECT_NE(std::string::npos, ini.find("; stays")) << ini;
        char state[64] = {};
        GetPrivateProfileStringA("Settings", "State", "", state, sizeof(state), (root + "\\demo.ini").c_str());
        EXPECT_STREQ("restored", state);
        GetPrivateProfileStringA("Fresh", "Made", "", state, sizeof(state), (root + "\\new.ini").c_str());
        EXPECT_STREQ("1", state);
        const std::string oracle = qxtest::OracleFolder();
        // Done in the zip round alone and just when an oracle folder is set; the CD round would
        // overwrite the same two copies.
        if (!oracle.empty() && !c.cd) {
            CreateFolder((oracle + "\\programs").c_str());
            CopyFileA((root + "\\demo.ini").c_str(), (oracle + "\\programs\\demo.ini").c_str(), FALSE);
            CopyFileA((root + "\\new.ini").c_str(), (oracle + "\\programs\\new.ini").c_str(), FALSE);
        }
        // The earlier record of the same name in other letters is replaced.
        const auto restored = Restored();
        // The kept record comes first and the new one is added at the end. A third record would
        // mean that the names were compared with case.
        ASSERT_EQ(2u, restored.size());
        EXPECT_EQ("Other Program", restored[0].first);
        EXPECT_EQ("QxDemo", restored[1].first);
        EXPECT_STRCASEEQ(root.c_str(), restored[1].second.c_str());

        const std::string report = Report();
        for (const char* line : {"Preparing My Applications", "Restoring My Applications", "Restoring QxDemo",
                                 "Creating QxDemo Shortcuts", "Finished restoring your files successfully"})
            EXPECT_NE(std::string::npos, report.find(line)) << line << "\n" << report;
        // Nothing of the program outside its folder and the menu.
        const std::set<std::string> written = Tree(out);
        for (const std::string& name : written)
            EXPECT_EQ(0u, name.find("prog")) << name;
        // Removed within the loop, as otherwise the second round would find the first round's
        // values and pass without importing anything.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QxLegacyApp");
        theBackupManager.m_Programs.ClearAll();
        qxtest::RemoveTree(root);
    }
}

// Hostile records and programs that cannot be prepared: refused with a
// report line each, nothing written outside the targets, the run failed; a
// damaged restored.dat is left as it was.
TEST_F(ProgramsRestore, HostileRecordsAndUnpreparedPrograms)
{
    const std::string damaged = qxtest::ReadFileBytes(Fixture("programs\\restored_damaged.dat"));
    qxtest::WriteFileBytes(restoredList, damaged);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The top of the drive and the folder above the temp folder are listed before and after the
    // run, so a record that climbs out of its target shows up as a new name.
    const std::set<std::string> driveBefore = TopLevel("C:");
    const std::set<std::string> tempBefore = TopLevel(std::string(temp) + "..");
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);  // message 128 for the damaged restored.dat
    Open(Fixture("run_programs"), false);
    // The first program is prepared, but its hostile items are refused one by one. The other two
    // fail in preparation, so their folders must stay empty.
    Tick("QxHostile", out + "\\h");
    Tick("..\\Escape", out + "\\e");
    Tick("QxNoList", out + "\\n");
    Run();
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(kNotifyFinishedFailed, g_notes.back());
    // The failed end replaces the good one; a listener must not receive both.
    EXPECT_EQ(0, std::count(g_notes.begin(), g_notes.end(), static_cast<UINT>(kNotifyFinished)));

    // Tick made e, h and n. The run itself added ok.txt, the one acceptable item of QxHostile,
    // which shows that refusing an item does not stop the rest.
    EXPECT_EQ((std::set<std::string>{"e", "h", "h\\ok.txt", "n"}), Tree(out));
    EXPECT_EQ(driveBefore, TopLevel("C:"));
    EXPECT_EQ(tempBefore, TopLevel(std::string(temp) + ".."));
    const std::string report = Report();
    // Seven stored items, the ini file and the shortcut.
    EXPECT_EQ(9u, Count(report, "Refused to restore")) << report;
    EXPECT_NE(std::string::npos, report.find("The program ..\\Escape could not be restored"));
    EXPECT_NE(std::string::npos, report.find("The program QxNoList could not be restored"));
    EXPECT_NE(std::string::npos, report.find("Finished restoring your files with errors"));
    // One box for the damaged list and none for the refused records, which are just written to the
    // report.
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(qxtest::ResourceText(128).GetString(), prompts.Seen()[0].text);
    // Saving the new records over an unreadable list would lose what could still be recovered from
    // it.
    EXPECT_EQ(damaged, qxtest::ReadFileBytes(restoredList));
    EXPECT_TRUE(actions.calls.empty());
}

// Where a program is found and where it goes; the disabled row.
TEST_F(ProgramsRestore, LocatingTheProgramAndItsRestoreFolder)
{
    // must.exe and real.exe really exist. tool.com and readme.txt, named by the registry values
    // further down, are not created.
    const std::string dir = out + "\\installed";
    CreateFolder(dir.c_str());
    qxtest::WriteFileBytes(dir + "\\must.exe", "x");
    qxtest::WriteFileBytes(dir + "\\real.exe", "x");
    const char kAppPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\QxLegacyMust.exe";
    // A null name writes the key's default value. The size counts the closing zero, as REG_SZ
    // requires.
    auto set = [](HKEY root, const char* key, const char* name, const std::string& value) {
        HKEY h = NULL;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL));
        RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(h);
    };

    qxtest::ScriptedPrompts prompts;
    Open(Fixture("run_programs"), false);
    const int row = Row("QxMustExist");
    ASSERT_GE(row, 0);
    EXPECT_EQ(5, CheckState(row));  // its App Paths key is missing
    EXPECT_EQ(1, CheckState(Row("QxDemo")));
    set(HKEY_LOCAL_MACHINE, kAppPath, "Path", dir + ";C:\\elsewhere");
    set(HKEY_LOCAL_MACHINE, kAppPath, NULL, "");
    // The state is worked out while the list is filled, so the new key takes effect after a
    // refill. The row is then looked up again by name.
    ASSERT_EQ(0, theBackupManager.Programs_FillRestoreView(list));
    EXPECT_EQ(1, CheckState(Row("QxMustExist")));

    struct Case
    {
        LONG type;
        const char* key;
        const char* value;
        std::string data;  // written to key/value first; empty: nothing written
        std::string folder, file;
    };
    const std::string full = "HKEY_CURRENT_USER\\Software\\QxLegacyLocate";
    // Type 1 names an App Paths entry, type 2 a key below HKEY_CLASSES_ROOT, type 3 a full key
    // with its root and a value; -1 finds nothing. Quotes and an icon index are dropped:
    // "real.exe",1 gives real.exe. A folder, or a file such as readme.txt,2 that is no program,
    // gives its folder plus must.exe. A type 3 key without its root name gives empty results.
    const Case cases[] = {
        {1, "QxLegacyMust.exe", "", "", dir, dir + "\\must.exe"},
        {1, "QxLegacyNone.exe", "", "", "", ""},
        {2, "QxLegacyLocate\\shell\\open\\command", "", "\"" + dir + "\\real.exe\",1", dir, dir + "\\real.exe"},
        {3, full.c_str(), "Dir", dir + "\\", dir, dir + "\\must.exe"},
        {3, full.c_str(), "Exe", "\"" + dir + "\\tool.com\"", dir, dir + "\\tool.com"},
        {3, full.c_str(), "Doc", dir + "\\readme.txt,2", dir, dir + "\\must.exe"},
        {3, "Software\\QxLegacyLocate", "Dir", "", "", ""},
        {-1, "", "", "", "", ""},
    };
    set(HKEY_CLASSES_ROOT, "QxLegacyLocate\\shell\\open\\command", NULL, "\"" + dir + "\\real.exe\",1");
    set(HKEY_CURRENT_USER, "Software\\QxLegacyLocate", "Dir", dir + "\\");
    set(HKEY_CURRENT_USER, "Software\\QxLegacyLocate", "Exe", "\"" + dir + "\\tool.com\"");
    set(HKEY_CURRENT_USER, "Software\\QxLegacyLocate", "Doc", dir + "\\readme.txt,2");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.key << " " << c.value);
        CDataApplicationObject program;
        program.m_nDetectionType = c.type;
        program.m_csKeyName = c.key;
        program.m_csValueName = c.value;
        program.m_csFileName = "must.exe";
        // A left-over folder must not survive a failed search: the rows without a match expect an
        // empty string here, not "C:\stale".
        program.m_csProgramFolder = "C:\\stale";
        program.LocateProgram();
        EXPECT_STRCASEEQ(c.folder.c_str(), program.m_csProgramFolder.GetString());
        EXPECT_STRCASEEQ(c.file.c_str(), program.m_csProgramFile.GetString());
    }
    // These are real registry roots, so the keys are removed as soon as the table is done.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kAppPath);
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "QxLegacyLocate");
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QxLegacyLocate");

    // The alternate folder wins over the restore path, which wins over the
    // program folder.
    CDataApplicationObject program;
    program.m_csProgramFolder = dir.c_str();
    program.m_csProgramFile = (dir + "\\must.exe").c_str();
    EXPECT_STREQ(dir.c_str(), program.GetRestorePath());
    // The macro stands for the program folder, so the result is that folder with "\sub" added.
    program.m_csRestorePath = "$$P_APPPATH$$\\sub";
    EXPECT_STREQ((dir + "\\sub").c_str(), program.GetRestorePath());
    // The alternate folder is returned as typed. It wins even though the restore path set above is
    // still there.
    program.m_nAltChoice = 1;
    program.m_strAltFolder = "D:\\Alternate";
    EXPECT_STREQ("D:\\Alternate", program.GetRestorePath());
}

// A save path in the common program menu: twice on Windows 9x (the user's
// own menu too), once on NT-family systems.
TEST_F(ProgramsRestore, CommonMenuShortcutsByPlatform)
{
    const std::string common = SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\QxLegacyW9\\a.lnk";
    const std::string user = SpecialFolder(CSIDL_PROGRAMS) + "\\QxLegacyW9\\a.lnk";
    // The platform flag is global, so it is saved and put back for the tests that follow.
    const BOOL saved = theGlobals.m_bWin9x;
    for (BOOL win9x : {FALSE, TRUE}) {
        SCOPED_TRACE(win9x);
        theGlobals.m_bWin9x = win9x;
        CDataApplicationObject program;
        program.m_csProgramFolder = out.c_str();
        CDataApp_Links* pLink = new CDataApp_Links;
        pLink->m_csTarget = "$$P_APPPATH$$\\a.exe";
        pLink->m_csSavePath = "$$P_COMMON_PROGRAMS$$\\QxLegacyW9\\a.lnk";
        program.m_arrLinks.Add(pLink);
        // The count is 1 in both rounds although the second writes two files: it counts link
        // entries, not shortcuts on disk.
        EXPECT_EQ(1, program.R_CreateLinks());
        EXPECT_TRUE(program.m_Problems.IsEmpty());
        EXPECT_TRUE(ReadShellLink(common).loaded);
        EXPECT_EQ(win9x != FALSE, ReadShellLink(user).loaded);
        // Both menus are emptied after each round. FolderPart cuts "a.lnk", so just the QxLegacyW9
        // folder goes.
        qxtest::RemoveTree(FolderPart(common.c_str()).GetString());
        qxtest::RemoveTree(FolderPart(user.c_str()).GetString());
    }
    theGlobals.m_bWin9x = saved;
}

// The box shown while a backup opens: up during the open's prompts,
// centred, with its line; gone on every way out.
TEST(OpeningBackupBox, ShownWhileTheBackupOpens)
{
    qxtest::AllowDialogs allow;
    legacytest::ResetBackup();
    legacytest::UseTrailerKey(legacytest::TestKeyHex().c_str());
    const std::string path = Fixture("zip_trad\\job.qxr");
    // The reader accepts this archive without asking, because it has a traditional zip password
    // and no protected trailer. The password prompt therefore comes later, inside R_OpenFile.
    ASSERT_EQ(1, theBackupManager.Zip_EndofFileRead(path.c_str()));
    int asked = 0;
    // The prompt is called while R_OpenFile is still at work, which is the moment the box must be
    // on screen. Returning FALSE cancels the password and ends the open.
    SetPasswordPrompt([&asked](CString&) -> BOOL {
        ++asked;
        HWND box = qxtest::FindOwnDialog("Quillmoor");
        EXPECT_NE(nullptr, box);
        if (box == NULL)
            return FALSE;
        EXPECT_TRUE(IsWindowVisible(box));
        char text[128] = {};
        GetDlgItemTextA(box, 4330, text, sizeof(text));
        EXPECT_STREQ("Opening Backup File...Please Wait", text);
        RECT r = {}, work = {};
        GetWindowRect(box, &r);
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        // Two pixels are allowed because halving odd sizes rounds down.
        EXPECT_LE(abs((r.left + r.right) / 2 - (work.left + work.right) / 2), 2);
        EXPECT_LE(abs((r.top + r.bottom) / 2 - (work.top + work.bottom) / 2), 2);
        qxtest::SaveWindowShot(box, "legacy_opening_backup");
        return FALSE;
    });
    // 11 is the result when the password is cancelled, 9 further down when the file does not
    // exist; the box has to be gone after both.
    EXPECT_EQ(11, theBackupManager.R_OpenFile(path.c_str()));
    // The callback holds a reference to a local variable, so it must be removed before this test
    // returns.
    SetPasswordPrompt(nullptr);
    EXPECT_EQ(1, asked);
    EXPECT_EQ(nullptr, qxtest::FindOwnDialog("Quillmoor"));
    EXPECT_EQ(9, theBackupManager.R_OpenFile("C:\\no\\such\\job.qxr"));
    EXPECT_EQ(nullptr, qxtest::FindOwnDialog("Quillmoor"));
    legacytest::ResetBackup();
}

// The user aborts the request for a disc file in the middle of a program:
// the files already there stay as they were, the program's shortcuts and
// ini values are not made, and no end notification follows.
TEST_F(ProgramsRestore, AbortAtADiscRequestKeepsExistingFiles)
{
    // Worked on as a copy, because a file is deleted from it and the fixture must stay whole.
    const std::string disc = out + "\\disc";
    CopyTree(Fixture("run_programs_cd"), disc);
    // With this file gone from the disc, the restore has to ask for it, and the queued answer
    // aborts that request.
    ASSERT_TRUE(DeleteFileA((disc + "\\APP\\QxDemo\\Files\\sub\\data.bin.bf0").c_str()));
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDABORT);
    Open(disc, true);
    const std::string root = out + "\\prog";
    Tick("QxDemo", root);
    struct Existing
    {
        const char* name;
        const char* bytes;
    };
    // data.bin is the file whose source is missing, empty.txt is another file of the program, and
    // demo.ini would be changed by the ini step.
    const Existing existing[] = {{"sub\\data.bin", "old data"}, {"empty.txt", "old empty"}, {"demo.ini", "old ini"}};
    for (const Existing& e : existing) {
        CreateFolder(FolderPart((root + "\\" + e.name).c_str()));
        qxtest::WriteFileBytes(root + "\\" + e.name, e.bytes);
    }
    // With this policy existing files would be replaced, so their survival is due to the abort and
    // not to a rule that keeps them.
    theBackupManager.m_nReplacePolicy = 2;
    Run();
    theBackupManager.m_nReplacePolicy = 1;
    ASSERT_EQ(1u, prompts.Seen().size());
    // Ignoring the button type would let an OK box pass; the request must offer abort, retry and
    // ignore.
    EXPECT_EQ(MB_ABORTRETRYIGNORE, prompts.Seen()[0].type & MB_TYPEMASK);
    // An abort at a disc request has its own notification, sent once, in place of either end
    // notification.
    EXPECT_EQ(1, std::count(g_notes.begin(), g_notes.end(), static_cast<UINT>(kNotifyDiscAborted)));
    EXPECT_EQ(0, std::count(g_notes.begin(), g_notes.end(), static_cast<UINT>(kNotifyFinished)));
    EXPECT_EQ(0, std::count(g_notes.begin(), g_notes.end(), static_cast<UINT>(kNotifyFinishedFailed)));
    for (const Existing& e : existing)
        EXPECT_EQ(e.bytes, qxtest::ReadFileBytes(root + "\\" + e.name)) << e.name;
    // A partly written file carries this extra ending; the abort must not leave one behind.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((root + "\\sub\\data.bin.qxrpart").c_str()));
    // The Menu folder is made by the shortcut step, so its absence shows that the step did not
    // run.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((root + "\\Menu").c_str()));
    EXPECT_EQ(std::string::npos, Report().find("Finished restoring"));
    legacytest::ResetBackup();
}

// My Programs is fixed in the restore tree and always asked, like My Folders:
// with nothing else ticked, the programs checked on their page decide.
TEST_F(ProgramsRestore, MyProgramsIsAlwaysAskedWhateverTheTree)
{
    qxtest::ScriptedPrompts prompts;
    Open(Fixture("run_programs"), false);
    theBackupManager.ClearAll();
    theBackupManager.R_LoadTreeFile();
    CItemsTreeWnd items;
    ASSERT_TRUE(items.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &parent, 5004));
    ASSERT_EQ(0, theBackupManager.R_FillDataView(&items));
    HTREEITEM programs = NULL;
    // Goes through the direct children of the root, where the fixed entry is expected.
    for (HTREEITEM c = items.GetChildItem(items.GetRootItem()); c != NULL; c = items.GetNextSiblingItem(c))
        if (items.GetItemText(c) == "My Programs")
            programs = c;
    ASSERT_NE(nullptr, programs);
    EXPECT_EQ(CItemsTreeWnd::CHECK_FIXED, items.GetItemCheckState(programs));
    // A tick on a fixed entry must have no effect, so the state is the same before and after.
    items.CheckItem(programs, CItemsTreeWnd::CT_CHECK);
    EXPECT_EQ(CItemsTreeWnd::CHECK_FIXED, items.GetItemCheckState(programs));
    const std::string root = out + "\\prog";
    EXPECT_EQ(13, theBackupManager.R_StartRestore(sink, &items));  // no program checked: nothing to restore
    Tick("QxDemo", root);
    // The same call as above, now with a program checked on its page. The tree has not changed, so
    // the list alone turns 13 into 0.
    ASSERT_EQ(0, theBackupManager.R_StartRestore(sink, &items));
    EXPECT_EQ(1, theBackupManager.GetRunItemCount());
    // The run was started from the tree, which the fixture's Run does not do, so the wait is
    // repeated here.
    const DWORD deadline = GetTickCount() + 60000;
    while (theBackupManager.IsRunning() && GetTickCount() < deadline)
        qxtest::PumpMessages(20);
    ASSERT_FALSE(theBackupManager.IsRunning());
    qxtest::PumpMessages(0);
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(kNotifyFinished, g_notes.back());
    EXPECT_NE("<missing>", qxtest::ReadFileBytes(root + "\\demo.exe"));
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QxLegacyApp");
    qxtest::RemoveTree(SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\QxDemo");
    theBackupManager.ClearAll();
    // The tree is a child of the fixture's window, so it is closed before TearDown destroys the
    // parent.
    items.DestroyWindow();
}

// A damaged or foreign program list: message 128 once, no programs.
TEST_F(ProgramsRestore, DamagedProgramListsLeaveTheListEmpty)
{
    // One list is cut short, one holds objects of another class, and the last does not exist.
    for (const char* name : {"programs\\myapp_cut.kdat", "programs\\myapp_class.kdat", "programs\\none.kdat"}) {
        SCOPED_TRACE(name);
        // The damage message appears once, so it is re-armed for each name; otherwise the second
        // damaged list would bring no box.
        ResetDamageReports();
        qxtest::ScriptedPrompts prompts;
        // A missing list is an ordinary case and stays silent; just an existing, unreadable one
        // brings the box.
        const bool exists = GetFileAttributesA(Fixture(name).c_str()) != INVALID_FILE_ATTRIBUTES;
        if (exists)
            prompts.Answer(IDOK);
        theBackupManager.m_Programs.SetMode(1);
        EXPECT_EQ(0, theBackupManager.m_Programs.LoadDataFile(Fixture(name).c_str()));
        EXPECT_EQ(0, theBackupManager.m_Programs.GetProgramCount());
        ASSERT_EQ(exists ? 1u : 0u, prompts.Seen().size());
        if (exists)
            EXPECT_EQ(qxtest::ResourceText(128).GetString(), prompts.Seen()[0].text);
        // Filling from an empty list succeeds with 0 and leaves no rows.
        EXPECT_EQ(0, theBackupManager.m_Programs.FillRestoreList(list));
        EXPECT_EQ(0, ListView_GetItemCount(list));
    }
}

// The steps after the files on their failures: an ini file that cannot be
// read stays as it was, a shortcut that cannot be saved or a path that is
// not a full one is a problem line; the other entries still run.
TEST_F(ProgramsRestore, PostStepFailuresKeepFilesAndAreReported)
{
    const std::string locked = out + "\\locked.ini";
    const std::string blocker = out + "\\file.txt";
    qxtest::WriteFileBytes(locked, "[S]\r\nA=1\r\n");
    qxtest::WriteFileBytes(blocker, "a file");
    CDataApplicationObject program;
    program.m_csProgramFolder = out.c_str();
    program.m_csProgramFile = (out + "\\p.exe").c_str();
    struct IniRow
    {
        const char* file;
        bool problem;
    };
    const IniRow inis[] = {{"$$P_APPPATH$$\\locked.ini", true}, {"relative.ini", true}, {"$$P_APPPATH$$\\ok.ini", false}};
    for (const IniRow& r : inis) {
        CDataApp_IniFiles* p = new CDataApp_IniFiles;
        p->m_csIniFile = r.file;
        p->m_csSection = "S";
        p->m_csValueName = "B";
        p->m_csValue = "2";
        program.m_arrIniFiles.Add(p);
    }
    for (const char* save : {"$$P_APPPATH$$\\file.txt\\under\\a.lnk", "$$P_APPPATH$$\\good.lnk"}) {
        CDataApp_Links* p = new CDataApp_Links;
        p->m_csTarget = "$$P_APPPATH$$\\p.exe";
        p->m_csSavePath = save;
        program.m_arrLinks.Add(p);
    }
    // Share mode 0 keeps others from opening the file, even for reading, until the handle is
    // closed. It is released before the content is compared below.
    HANDLE hold = CreateFileA(locked.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hold);
    // Counts the entries that worked: one of three here, and one of two for the links below. The
    // good entry comes last in both lists, so the failures before it did not end the loop.
    EXPECT_EQ(1, program.R_WriteIniValues());
    CloseHandle(hold);
    EXPECT_EQ(1, program.R_CreateLinks());
    // The problems collect in the program in the order of the steps: two from the ini values, then
    // one from the links.
    ASSERT_EQ(3, program.m_Problems.GetSize());
    EXPECT_NE(-1, program.m_Problems[0].Find("locked.ini"));
    EXPECT_NE(-1, program.m_Problems[1].Find("Refused to restore relative.ini"));
    EXPECT_NE(-1, program.m_Problems[2].Find("a.lnk"));
    EXPECT_EQ("[S]\r\nA=1\r\n", qxtest::ReadFileBytes(locked));
    EXPECT_EQ("a file", qxtest::ReadFileBytes(blocker));
    // The new file holds just the one section and value, which shows that a missing ini file is
    // created.
    EXPECT_EQ("[S]\r\nB=2\r\n", qxtest::ReadFileBytes(out + "\\ok.ini"));
    EXPECT_TRUE(ReadShellLink(out + "\\good.lnk").loaded);
}

// restored.dat that cannot be opened stays as it was; the restore goes on.
TEST_F(ProgramsRestore, UnopenableRestoredListIsLeftAlone)
{
    const std::string before = qxtest::ReadFileBytes(Fixture("programs\\restored_before.dat"));
    qxtest::WriteFileBytes(restoredList, before);
    qxtest::ScriptedPrompts prompts;
    Open(Fixture("run_programs"), false);
    Tick("QxDemo", out + "\\prog");
    // No sharing is allowed, so reading restored.dat fails while this handle is open.
    HANDLE hold = CreateFileA(restoredList.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hold);
    CWordArray types;
    types.Add(22);
    // Called directly and not through Run, because the lock has to cover the start and be released
    // straight after it.
    const int started = theBackupManager.R_StartRestore(sink, types);
    // Closed before the assertion, so that a failed start does not leave the file locked for
    // TearDown, which writes it back.
    CloseHandle(hold);
    ASSERT_EQ(0, started);
    const DWORD deadline = GetTickCount() + 60000;
    while (theBackupManager.IsRunning() && GetTickCount() < deadline)
        qxtest::PumpMessages(20);
    ASSERT_FALSE(theBackupManager.IsRunning());
    qxtest::PumpMessages(0);
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(kNotifyFinished, g_notes.back());
    // The file can be written again by the time the run ends, yet it must not be: a list that
    // could not be read would be saved without its old records.
    EXPECT_EQ(before, qxtest::ReadFileBytes(restoredList));
    // A file that is merely in use is not reported as damaged, so no box is expected.
    EXPECT_TRUE(prompts.Seen().empty());
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QxLegacyApp");
    qxtest::RemoveTree(SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\QxDemo");
}
