// The whole road of "My Programs" and of media playlists through the engine,
// as an unattended run script selects them: one program (program folder, two
// named files of one name, a filtered file holding paths, a folder element
// with a mask, registry keys with and without value names, two shortcuts, an
// ini value and a file to register) and two playlists with their media. The
// archive is left for Info-ZIP and Python (program_road_check.sh); the
// restores go to another folder and are checked byte for byte.
#include <afxwin.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <functional>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataApp_Files.h"
#include "CDataApp_Folders.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CDataApp_Registry.h"
#include "CDataApplicationObject.h"
#include "CDefinitionFile.h"
#include "CItemsTreeWnd.h"
#include "CMediaPlaylist.h"
#include "COutsideActions.h"
#include "CRestoredProgramList.h"
#include "CTreeItemData.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "RestoreArchiveFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// Every key the fixture writes lies below this one, so a single RegDeleteTreeA in TearDown removes
// them together.
const char kKey[] = "Software\\QxProgramRoadTest";
const char kProgram[] = "QxRoadProgram";
// The type number handed to the backup and matched by FindByType in the restore tree. Both sides
// must use the same value, or Restore ends with -2.
const int kTypePlaylists = 85;

// Creates the key with its missing parents, or opens it if it is there, and overwrites the value.
// The length includes the closing zero, as REG_SZ data should: "fast" is stored as 5 bytes.
void SetRegText(const std::string& key, const char* name, const char* value)
{
    HKEY h = NULL;
    RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL);
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(h);
}

// What Wine's own reg.exe shows of a key, sub-keys included: read through a
// pipe to its end, when every process that holds it has closed it.
std::string RegQuery(const std::string& key)
{
    // The third member makes both pipe handles inheritable, which the child needs for the write
    // end. The read end is taken out of inheritance again below, so that only this process holds
    // it.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, TRUE};
    HANDLE hRead = NULL, hWrite = NULL;
    if (!CreatePipe(&hRead, &hWrite, &sa, 0))
        return "<no pipe>";
    SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    std::string command = "\"" + std::string(system) + "\\reg.exe\" query \"" + key + "\" /s";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hWrite;
    si.hStdError = hWrite;
    PROCESS_INFORMATION pi = {};
    // Handle inheritance must be TRUE here, or the handles in si would mean nothing in the child.
    // Output and error share one pipe, so a message about a missing key also ends up in the
    // returned text.
    const BOOL bStarted = CreateProcessA(NULL, &command[0], NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL, &si, &pi);
    // Our own copy of the write end has to go before the reading starts. While it is open the pipe
    // still has a writer, and ReadFile would wait for ever after reg.exe has ended.
    CloseHandle(hWrite);
    std::string text;
    if (bStarted) {
        char buffer[4096];
        DWORD n = 0;
        // Reading comes before waiting for the process: a child that fills the pipe blocks until
        // someone reads, so the other order could stall on long output. The loop ends when
        // ReadFile fails because the last writer has closed.
        while (ReadFile(hRead, buffer, sizeof(buffer), &n, NULL) && n > 0)
            text.append(buffer, n);
        WaitForSingleObject(pi.hProcess, 30000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(hRead);
    return text;
}

// Reads the path stored in a .lnk file through the shell's own COM object. Any step that fails
// leaves the target empty, so a comparison with an expected path then fails rather than crashes.
std::string LinkTarget(const CString& file)
{
    std::string target;
    CoInitialize(NULL);
    IShellLinkA* link = NULL;
    IPersistFile* persist = NULL;
    // Widens char by char without a code page conversion, so the path is expected to be plain
    // ASCII.
    const std::wstring wide(file.GetString(), file.GetString() + file.GetLength());
    // The chain stops at the first failure, so link and persist may still be NULL afterwards. That
    // is why each Release below has its own test, and both come before CoUninitialize.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(wide.c_str(), STGM_READ))) {
        char buf[MAX_PATH * 2] = {};
        // SLGP_RAWPATH asks for the path as it is stored, with environment variables left
        // unexpanded.
        link->GetPath(buf, sizeof(buf), NULL, SLGP_RAWPATH);
        target = buf;
    }
    if (persist)
        persist->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return target;
}

// Takes the engine's outside actions for as long as the object lives and writes them down instead
// of running them. The destructor puts the previous handler back, so several such objects must end
// in the reverse order of their making. It has to exist before the restore starts, otherwise
// regsvr32 would really be launched.
class RecordedActions : public COutsideActions
{
public:
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int) override
    {
        // One string per call, as verb|file|parameters, so a test can compare the whole list at
        // once and notice an extra call as well as a missing one.
        calls.push_back(std::string(verb) + "|" + file + "|" + parameters);
    }
    std::vector<std::string> calls;

private:
    COutsideActions* m_pPrevious;
};

// Wine's Internet shortcut object lacks IShellLinkA: there the shortcut
// cannot be made, and the restore must say so.
bool PlatformMakesInternetShortcuts()
{
    const CLSID kClsid = {0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
    CoInitialize(NULL);
    IUnknown* url = NULL;
    IShellLinkA* link = NULL;
    // Making the object is not enough, it must also hand out IShellLinkA. The answer decides which
    // result the first test expects from Restore: 0 where the shortcut can be made, 1 where it
    // cannot.
    const bool complete = SUCCEEDED(CoCreateInstance(kClsid, NULL, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                     reinterpret_cast<void**>(&url))) &&
                          SUCCEEDED(url->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&link)));
    if (link != NULL)
        link->Release();
    if (url != NULL)
        url->Release();
    CoUninitialize();
    return complete;
}

// Returns the first item of the type in tree order, or NULL if there is none. Items without a
// record are passed over.
HTREEITEM FindByType(CItemsTreeWnd& tree, int type)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
        if (pRecord != NULL && static_cast<int>(pRecord->type) == type)
            return h;
    }
    return NULL;
}

// Reads a playlist back with the engine's own importer, so the tests compare the resolved media
// paths and not the text of the file. The order of the entries is kept and matters to the
// comparisons.
std::vector<std::string> Listed(const CString& playlist)
{
    CStringArray media;
    CMediaPlaylist().Import(playlist, media);
    std::vector<std::string> v;
    for (INT_PTR i = 0; i < media.GetSize(); ++i)
        v.push_back(media[i].GetString());
    return v;
}

}  // namespace

class ProgramRoadTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CBackupManager& engine = theBackupManager;
        engine.ClearAll();
        engine.WireRunScriptHooks();
        // Never shown: it only serves as the parent for the data view and for the trees and the
        // list that Restore makes.
        m_hHost = CreateWindowExA(0, "STATIC", "program road", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
        ASSERT_TRUE(m_hHost != NULL);
        ASSERT_TRUE(m_dataView.Create(WS_CHILD, CRect(0, 0, 200, 300), CWnd::FromHandle(m_hHost), 5000));
        m_dataView.Intilize();
        NewLocalJob("ProgramRoad", Out(), "programs.qxr");
        // The job itself asks for no registry data, so what comes back in the registry can only
        // come from the program's definition.
        Job().m_bWholeRegistry = FALSE;
        Job().m_listRegistryKeys.RemoveAll();

        // Below the temporary folder, which has a macro of its own.
        m_prog = Folder() + "\\Installed\\Prog";
        // prog.exe, the data folder and prog.ini have no file element in the definition. They are
        // saved because they lie in the program folder, and the archive check looks for them under
        // Files.
        WriteBelow(m_prog, "prog.exe", "program bytes");
        WriteBelow(m_prog, "reg.dll", "server bytes");
        WriteBelow(m_prog, "data\\table.bin", qxtest::Noise(5000, 3));
        WriteBelow(m_prog, "paths.cfg", "DataDir=" + std::string(m_prog) + "\\data\r\nKeep=1\r\n");
        // The line of 3000 characters stands between the value to be changed and the next section,
        // so an ini edit that cuts long lines would show in the comparison of the whole file.
        m_ini = "; settings of the program\r\n[Main]\r\nHome=old\r\n" + std::string(3000, 'z') +
                "\r\n\r\n[Other]\r\nx=1\r\n";
        WriteBelow(m_prog, "prog.ini", m_ini);
        WriteBelow(Folder(), "Other1\\same.ini", "first same");
        WriteBelow(Folder(), "Other2\\same.ini", "second same");
        WriteBelow(Folder(), "Shared\\a.dat", "shared a");
        WriteBelow(Folder(), "Shared\\skip.txt", "not by mask");
        WriteBelow(Folder(), "Shared\\sub\\c.dat", "shared c");
        // The definition's detection names this key and value, so this is where the engine learns
        // the program folder from.
        SetRegText(std::string(kKey) + "\\Install", "Folder", m_prog);
        SetRegText(std::string(kKey) + "\\Settings", "Mode", "fast");
        // Holds a path inside the program folder, two levels down. After a restore elsewhere it
        // must name the new folder, which the first test looks for in the output of RegQuery.
        SetRegText(std::string(kKey) + "\\Settings\\Deep", "Path", m_prog + "\\data");
        SetRegText(std::string(kKey) + "\\Values", "A", "alpha");
        // The definition asks for A alone. B is here to prove that a value which was not named
        // does not come back.
        SetRegText(std::string(kKey) + "\\Values", "B", "beta");

        m_a = WriteBelow(Folder(), "Music\\Songs\\a.mp3", "song a");
        m_b = WriteBelow(Folder(), "Music\\Songs\\b.mp3", "song b");
        // Three kinds of entry: a path relative to the playlist's folder, a path without its
        // drive, and a stream address. Mid(2) drops the drive, so C:\T\b.mp3 would become
        // \T\b.mp3. The rewritten list is later expected to hold just the two files.
        m_m3u = WriteBelow(Folder(), "Music\\Lists\\one.m3u",
                           "#EXTM3U\r\n#EXTINF:10,A\r\n..\\Songs\\a.mp3\r\n#EXTINF:12,B\r\n" +
                               std::string(m_b.Mid(2)) + "\r\nhttp://radio.example.org/x\r\n");
        // Lists b before a, the reverse of one.m3u, so a rewritten playlist that sorted its
        // entries would be noticed.
        m_pls = WriteBelow(Folder(), "Music\\Lists\\two.pls",
                           "[playlist]\r\nFile1=" + std::string(m_b) + "\r\nFile2=" + std::string(m_a) +
                               "\r\nNumberOfEntries=2\r\nVersion=2\r\n");

        // The definition file must be on disk before the backup, which looks for it in the folder
        // named on the next line.
        WriteDefinitions();
        engine.m_DataMyPrograms.m_csDefinitionFolder = Folder() + "\\KScript";
        // As the run script parser hands them over.
        engine.m_DataMyPrograms.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataMediaPlaylist.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_KRSEngine.m_fnAddProgramName(kProgram);
        // The same program named a second time, in lower case. Restore insists that exactly one
        // program is found in the archive, so the two spellings must not lead to two copies.
        CString lower = kProgram;
        lower.MakeLower();
        engine.m_KRSEngine.m_fnAddProgramName(lower);
        engine.m_KRSEngine.m_fnPlaylistFiles()->AddTail(m_m3u);
        engine.m_KRSEngine.m_fnPlaylistFiles()->AddTail(m_pls);
    }

    void TearDown() override
    {
        CBackupManager& engine = theBackupManager;
        ResetEngineRun();
        engine.R_ResetRestore();
        // The engine is global and outlives the fixture, so it may not keep a pointer to
        // m_dataView, whose window is destroyed a few lines below.
        engine.m_pDataView = NULL;
        engine.ClearAll();
        engine.m_DataMyPrograms.Initialize();
        engine.m_DataMyPrograms.m_csDefinitionFolder.Empty();
        engine.WireRunScriptHooks();
        m_dataView.DestroyWindow();
        if (m_hHost != NULL)
            DestroyWindow(m_hHost);
        RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        EngineTestFixture::TearDown();
    }

    // Builds the definition of the one program and saves it as main.kpc. Each element below covers
    // one kind of data and has its own check in the first test, so an element changed here needs
    // its expectation changed there.
    void WriteDefinitions()
    {
        CDataApplicationObject* p = new CDataApplicationObject;
        p->m_csName = kProgram;
        p->m_csFileName = "prog.exe";
        p->m_csMinVersion = p->m_csMaxVersion = "ALL";
        p->m_nDetectionType = CDataAppDefinition::kDetectFullKey;
        p->m_csKeyName = std::string("HKEY_CURRENT_USER\\" + std::string(kKey) + "\\Install").c_str();
        p->m_csValueName = "Folder";
        // Adds the element and returns it, so that a call can set a further flag on the same line.
        auto file = [p](const CString& from, const CString& to) {
            CDataApp_Files* f = new CDataApp_Files;
            f->m_csSource = from;
            f->m_csDestination = to;
            p->m_arrFiles.Add(f);
            return f;
        };
        // With the filter on, the program's path inside the file is swapped for the macro in the
        // archive and for the new folder on restore. DataDir=<old folder>\data is stored as
        // DataDir=$$P_APPPATH$$\data and comes back as DataDir=<new folder>\data.
        file("$$P_APPPATH$$\\paths.cfg", "$$P_APPPATH$$")->m_bFilter = TRUE;
        // Two files of one name would collide in the archive: the first is stored as
        // AFile\same.ini, the second as AFile\2\same.ini. Their destinations are fixed paths
        // without a macro, so they return to their old places even when the program goes
        // elsewhere.
        file(Folder() + "\\Other1\\same.ini", Folder() + "\\Other1");
        file(Folder() + "\\Other2\\same.ini", Folder() + "\\Other2");
        file("$$P_APPPATH$$\\reg.dll", "$$P_APPPATH$$")->m_bRegServer = TRUE;
        CDataApp_Folders* folder = new CDataApp_Folders;
        folder->m_csSource = folder->m_csDestination = Folder() + "\\Shared";
        // The mask also applies below the folder: a.dat and sub\c.dat are taken, skip.txt is not.
        folder->m_csExtension = "*.dat";
        p->m_arrFolders.Add(folder);
        // Without value names the key is taken whole, sub-keys included, so Settings\Deep comes
        // along.
        CDataApp_Registry* whole = new CDataApp_Registry;
        whole->m_csKeyPath = ("HKEY_CURRENT_USER\\" + std::string(kKey) + "\\Settings").c_str();
        p->m_arrRegistryKeys.Add(whole);
        CDataApp_Registry* values = new CDataApp_Registry;
        values->m_csKeyPath = ("HKEY_CURRENT_USER\\" + std::string(kKey) + "\\Values").c_str();
        values->m_arrValueNames.Add("A");
        p->m_arrRegistryKeys.Add(values);
        CDataApp_Links* lnk = new CDataApp_Links;
        // Given without an extension: the restore makes Start Prog.lnk of it. The target macro
        // becomes the path of prog.exe in the folder restored to.
        lnk->m_csSavePath = "$$P_APPPATH$$\\Links\\Start Prog";
        lnk->m_csTarget = "$$P_APPPATHEXE$$";
        p->m_arrLinks.Add(lnk);
        CDataApp_Links* url = new CDataApp_Links;
        url->m_bURL = TRUE;
        url->m_csSavePath = "$$P_APPPATH$$\\Links\\Home.url";
        url->m_csTarget = "http://www.example.org/prog/";
        p->m_arrLinks.Add(url);
        CDataApp_IniFiles* ini = new CDataApp_IniFiles;
        ini->m_csIniFile = "$$P_APPPATH$$\\prog.ini";
        ini->m_csSection = "Main";
        ini->m_csValueName = "Home";
        ini->m_csValue = "restored";
        p->m_arrIniFiles.Add(ini);
        CDefinitionFile definitions;
        definitions.Add(p);
        CreateDirectoryA(Folder() + "\\KScript", NULL);
        ASSERT_TRUE(definitions.SaveToFile(Folder() + "\\KScript\\main.kpc"));
    }

    // Only the playlist type is passed on. The program is chosen through the script names added in
    // SetUp.
    int Backup() { return UnattendedBackup(m_dataView, {kTypePlaylists}); }

    // Restores the program to another folder and the playlists in the mode
    // given; -1 leaves either out.
    int Restore(const CString& programFolder, int playlistMode, const CString& newFolder, BOOL bRegenerate,
                const std::function<void(const EngineRunWindow::Notice&)>& onNotice = {})
    {
        CBackupManager& engine = theBackupManager;
        engine.R_InitializeRestore();
        // Opens the archive of the latest backup, so a test must have run Backup first.
        int code = engine.R_OpenFile(engine.m_csWrittenArchivePath);
        if (code != 0)
            return 1000 + code;
        CItemsTreeWnd categories;
        categories.EnableCheckBoxs(TRUE);
        categories.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5002);
        categories.Intilize();
        code = engine.R_FillDataView(categories.m_hWnd);
        if (code != 0)
            return 2000 + code;
        CItemsTreeWnd playlists;
        playlists.EnableCheckBoxs(TRUE);
        playlists.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5003);
        playlists.Intilize();
        if (playlistMode >= 0) {
            HTREEITEM hPlaylists = FindByType(categories, kTypePlaylists);
            if (hPlaylists == NULL)
                return -2;
            categories.SetItemState(hPlaylists, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED),
                                    TVIS_STATEIMAGEMASK);
            if (!engine.m_DataMediaPlaylist.FillRestoreData(playlists.m_hWnd))
                return -3;
            // As the tests use them, 0 puts the media back where they came from, 1 keeps their
            // paths below newFolder and 2 puts them flat into it.
            engine.m_DataMediaPlaylist.m_nRestoreMode = playlistMode;
            engine.m_DataMediaPlaylist.m_csNewFolder = newFolder;
            engine.m_DataMediaPlaylist.SetRegeneratePlaylists(bRegenerate);
        }
        CCheckListCtrl list;
        list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 200, 100), WS_CHILD | LVS_REPORT, 5010);
        list.AddColumn("Program", 150);
        list.AddColumn("Version", 50);
        if (!programFolder.IsEmpty()) {
            if (engine.m_DataMyPrograms.FillRestoreData() != 1)
                return -4;
            engine.m_DataMyPrograms.FillRestoreList(list.m_hWnd);
            // Checks the row before ticking it, because the code below takes row 0 of the list and
            // program 0 of the engine for the same program.
            if (list.GetItemCount() != 1 || list.GetItemText(0, 0) != kProgram)
                return -5;
            list.SetCheck(0, CCheckListCtrl::CHECK_OP_CHECK);
            CDataApplicationObject* pProgram = engine.m_DataMyPrograms.GetProgram(0);
            pProgram->m_bAltRestore = TRUE;
            pProgram->m_csAltRestoreFolder = programFolder;
        }
        EngineRunWindow window;
        // Set before the start, so that the callback also gets the first notices.
        window.m_onNotice = onNotice;
        engine.R_PreStartRestore();
        code = engine.R_StartRestore(window.Handle());
        int result = code != 0 ? 4000 + code : -1;
        if (code == 0 && window.WaitFor({17})) {
            // Notice 17 can arrive while the worker is still finishing. Waiting for the running
            // event to be reset, and then handling the messages left, keeps the windows from being
            // destroyed under a run that still uses them.
            engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
            qxtest::PumpMessages(0);
            result = static_cast<int>(window.Value(17));
        }
        // The list and the trees are locals of this function, so the engine is made to let go of
        // them before their windows are destroyed.
        engine.m_DataMyPrograms.FillRestoreList(NULL);
        engine.m_DataMediaPlaylist.SetTree(NULL);
        engine.m_pDataView = NULL;
        list.DestroyWindow();
        playlists.DestroyWindow();
        categories.DestroyWindow();
        // Closes the archive, as a test may call Restore again on the same file.
        engine.Zip_CloseZipFile();
        return result;
    }

    static std::string Report()
    {
        std::string text;
        const CStringArray& report = theBackupManager.m_arrRunReport;
        for (INT_PTR i = 0; i < report.GetSize(); ++i)
            text += std::string(report[i]) + "\n";
        return text;
    }

    // Takes away what the restore must put back into its old place, so that the later checks
    // cannot be met by data that never left. The program folder and the music stay, since the
    // first test restores those to other folders.
    void RemoveSources()
    {
        for (const char* f : {"Other1\\same.ini", "Other2\\same.ini", "Shared\\a.dat", "Shared\\sub\\c.dat"})
            DeleteFileA(Folder() + "\\" + f);
        RegDeleteTreeA(HKEY_CURRENT_USER, (std::string(kKey) + "\\Settings").c_str());
        RegDeleteTreeA(HKEY_CURRENT_USER, (std::string(kKey) + "\\Values").c_str());
    }

    CString m_prog, m_a, m_b, m_m3u, m_pls;
    std::string m_ini;
    HWND m_hHost = NULL;
    CItemsTreeWnd m_dataView;
};

TEST_F(ProgramRoadTest, AProgramAndTwoPlaylistsAreBackedUpAndComeBackInAnotherFolder)
{
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, Backup()) << Report();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();
    EXPECT_NE(std::string::npos, Report().find(Text(IDS_READING_PROGRAM) + " " + kProgram)) << Report();
    const CString archive = engine.m_csWrittenArchivePath;

    // For Info-ZIP and Python: each stored name with the bytes it must hold.
    const char* pOracle = getenv("QX_PROGRAM_ORACLE");
    const std::string oracle = pOracle != NULL ? pOracle : "";
    if (!oracle.empty()) {
        const std::string dir = oracle;
        SHCreateDirectoryExA(NULL, dir.c_str(), NULL);
        CopyFileA(archive, (dir + "\\programs.qxr").c_str(), FALSE);
        std::string entries;
        int n = 0;
        // Writes the bytes to a numbered file and adds a line with the stored name, a tab and that
        // file's name. The first call gives App\QxRoadProgram\Files\prog.exe paired with content0.
        auto expect = [&](const std::string& name, const std::string& bytes) {
            const std::string file = "content" + std::to_string(n++);
            qxtest::WriteFileBytes(dir + "\\" + file, bytes);
            entries += name + "\t" + file + "\n";
        };
        const std::string app = std::string("App\\") + kProgram + "\\";
        expect(app + "Files\\prog.exe", "program bytes");
        expect(app + "Files\\data\\table.bin", qxtest::Noise(5000, 3));
        expect(app + "Files\\prog.ini", m_ini);
        expect(app + "AFile\\same.ini", "first same");
        expect(app + "AFile\\2\\same.ini", "second same");
        // The filtered copy holds the program's macro, not this computer's path.
        expect(app + "AFile\\paths.cfg", "DataDir=$$P_APPPATH$$\\data\r\nKeep=1\r\n");
        expect(app + "AFolder\\a.dat", "shared a");
        expect(app + "AFolder\\sub\\c.dat", "shared c");
        expect(std::string(CDataBase::ShellRelativeName(m_a)), "song a");
        expect(std::string(CDataBase::ShellRelativeName(m_m3u)), qxtest::ReadFileBytes(m_m3u.GetString()));
        expect(std::string(CDataBase::ShellRelativeName(m_pls)), qxtest::ReadFileBytes(m_pls.GetString()));
        qxtest::WriteFileBytes(dir + "\\entries.txt", entries);
        // A name that must not be in the archive, because the folder's mask leaves it out.
        qxtest::WriteFileBytes(dir + "\\absent.txt", app + "AFolder\\skip.txt\n");
    }

    // The program into another folder, the playlists flat into a new one,
    // written anew.
    RemoveSources();
    const CString target = Folder() + "\\Elsewhere\\Prog";
    const CString flat = Folder() + "\\Flat";
    RecordedActions actions;
    // Drops the lines and the flag of the backup, so that what is checked next comes from the
    // restore alone.
    engine.m_arrRunReport.RemoveAll();
    engine.m_bRunFailed = FALSE;
    const bool bUrl = PlatformMakesInternetShortcuts();
    ASSERT_EQ(bUrl ? 0 : 1, Restore(target, 2, flat, TRUE)) << Report();
    EXPECT_EQ(!bUrl, engine.m_bRunFailed) << Report();
    if (!bUrl) {
        EXPECT_NE(std::string::npos, Report().find("Failed to create shortcut " + std::string(target) +
                                                   "\\Links\\Home.url")) << Report();
    }

    EXPECT_EQ("program bytes", qxtest::ReadFileBytes(std::string(target) + "\\prog.exe"));
    EXPECT_EQ("server bytes", qxtest::ReadFileBytes(std::string(target) + "\\reg.dll"));
    EXPECT_TRUE(qxtest::Noise(5000, 3) == qxtest::ReadFileBytes(std::string(target) + "\\data\\table.bin"));
    EXPECT_EQ("DataDir=" + std::string(target) + "\\data\r\nKeep=1\r\n",
              qxtest::ReadFileBytes(std::string(target) + "\\paths.cfg"));
    EXPECT_EQ("first same", qxtest::ReadFileBytes(std::string(Folder()) + "\\Other1\\same.ini"));
    EXPECT_EQ("second same", qxtest::ReadFileBytes(std::string(Folder()) + "\\Other2\\same.ini"));
    EXPECT_EQ("shared a", qxtest::ReadFileBytes(std::string(Folder()) + "\\Shared\\a.dat"));
    EXPECT_EQ("shared c", qxtest::ReadFileBytes(std::string(Folder()) + "\\Shared\\sub\\c.dat"));
    // Only the value's line changed; comments and a long line stay.
    std::string ini = m_ini;
    // The 8 is the length of "Home=old". The expected text is the original with that one piece
    // exchanged, so any other changed byte makes the comparison fail.
    ini.replace(ini.find("Home=old"), 8, "Home=restored");
    EXPECT_EQ(ini, qxtest::ReadFileBytes(std::string(target) + "\\prog.ini"));
    EXPECT_EQ(std::string(target) + "\\prog.exe", LinkTarget(target + "\\Links\\Start Prog.lnk"));
    if (bUrl) {
        char url[256] = "";
        GetPrivateProfileStringA("InternetShortcut", "URL", "", url, sizeof(url), target + "\\Links\\Home.url");
        EXPECT_STREQ("http://www.example.org/prog/", url);
    }
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    // Compares the whole list: reg.dll is registered once, from its new folder, and nothing else
    // is started.
    EXPECT_EQ(std::vector<std::string>{"open|" + std::string(system) + "\\regsvr32.exe|-s \"" + std::string(target) +
                                       "\\reg.dll\""},
              actions.calls);
    const std::string settings = RegQuery("HKCU\\" + std::string(kKey) + "\\Settings");
    EXPECT_NE(std::string::npos, settings.find("fast")) << settings;
    EXPECT_NE(std::string::npos, settings.find(std::string(target) + "\\data")) << settings;
    const std::string values = RegQuery("HKCU\\" + std::string(kKey) + "\\Values");
    EXPECT_NE(std::string::npos, values.find("alpha")) << values;
    // RemoveSources deleted the Values key, so "beta" could only have come back out of the
    // archive.
    EXPECT_EQ(std::string::npos, values.find("beta")) << values;

    EXPECT_EQ("song a", qxtest::ReadFileBytes(std::string(flat) + "\\a.mp3"));
    EXPECT_EQ("song b", qxtest::ReadFileBytes(std::string(flat) + "\\b.mp3"));
    // The relative entry and the one without a drive are now full paths in the new folder, in
    // their old order.
    EXPECT_EQ((std::vector<std::string>{std::string(flat) + "\\a.mp3", std::string(flat) + "\\b.mp3"}),
              Listed(flat + "\\one.m3u"));
    EXPECT_EQ((std::vector<std::string>{std::string(flat) + "\\b.mp3", std::string(flat) + "\\a.mp3"}),
              Listed(flat + "\\two.pls"));
    if (!oracle.empty()) {
        const std::string dir = oracle;
        CopyFileA(target + "\\Links\\Home.url", (dir + "\\Home.url").c_str(), FALSE);
    }

    // Restored twice: one record, the latest.
    ASSERT_EQ(bUrl ? 0 : 1, Restore(target, -1, CString(), FALSE)) << Report();
    CRestoredProgramList restored;
    ASSERT_EQ(CRestoredProgramList::kLoaded, restored.Load(GetRestoredListPath()));
    ASSERT_EQ(1, restored.GetCount());
    EXPECT_STREQ(kProgram, restored.GetAt(0)->m_csName);
    EXPECT_STREQ(target, restored.GetAt(0)->m_csProgramFolder);
    const CStringArray* pPaths = restored.GetRecordedPaths(kProgram);
    ASSERT_TRUE(pPaths != NULL);
    BOOL bExe = FALSE;
    for (INT_PTR i = 0; i < pPaths->GetSize(); ++i)
        bExe = bExe || (*pPaths)[i].CompareNoCase(target + "\\prog.exe") == 0;
    EXPECT_TRUE(bExe);
}

TEST_F(ProgramRoadTest, PlaylistsComeBackInEachModeWrittenAnewOnlyWhenAsked)
{
    CBackupManager& engine = theBackupManager;
    // Without script names no program is chosen, which leaves a run of playlists alone.
    engine.m_DataMyPrograms.m_arrRunScriptNames.RemoveAll();
    ASSERT_EQ(0, Backup()) << Report();

    // Where they came from, not written anew: the playlists stay as they are.
    const std::string m3u = qxtest::ReadFileBytes(m_m3u.GetString());
    DeleteFileA(m_a);
    DeleteFileA(m_b);
    // Text that differs from the archived one, so that a playlist written anew would show. The
    // media were deleted above and can only come from the archive.
    qxtest::WriteFileBytes(m_m3u.GetString(), "#EXTM3U\r\nchanged.mp3\r\n");
    ASSERT_EQ(0, Restore(CString(), 0, CString(), FALSE)) << Report();
    EXPECT_EQ("song a", qxtest::ReadFileBytes(m_a.GetString()));
    EXPECT_EQ("song b", qxtest::ReadFileBytes(m_b.GetString()));
    EXPECT_EQ("#EXTM3U\r\nchanged.mp3\r\n", qxtest::ReadFileBytes(m_m3u.GetString()));

    // A new folder keeping the paths: the media below it, the playlists
    // flat in it, listing the media's new places.
    const CString kept = Folder() + "\\Kept";
    ASSERT_EQ(0, Restore(CString(), 1, kept, TRUE)) << Report();
    // PathSkipRootA drops the drive and its backslash: C:\T\Songs\a.mp3 is expected as
    // Kept\T\Songs\a.mp3.
    const CString keptA = kept + "\\" + PathSkipRootA(m_a);
    const CString keptB = kept + "\\" + PathSkipRootA(m_b);
    EXPECT_EQ("song a", qxtest::ReadFileBytes(keptA.GetString()));
    EXPECT_EQ((std::vector<std::string>{keptA.GetString(), keptB.GetString()}), Listed(kept + "\\one.m3u"));
    EXPECT_EQ((std::vector<std::string>{keptB.GetString(), keptA.GetString()}), Listed(kept + "\\two.pls"));

    // Flat, not written anew: only the media.
    const CString flat = Folder() + "\\Flat2";
    ASSERT_EQ(0, Restore(CString(), 2, flat, FALSE)) << Report();
    EXPECT_EQ("song a", qxtest::ReadFileBytes(std::string(flat) + "\\a.mp3"));
    EXPECT_FALSE(PathExists(flat + "\\one.m3u"));
    EXPECT_FALSE(PathExists(flat + "\\two.pls"));
    (void)m3u;
}

// Only what the restore wrote can be taken away again by the removal of the
// program: not a file of the user's that was kept in place, and nothing of a
// run that was stopped before the program's files were all there.
TEST_F(ProgramRoadTest, ARestoreRecordsForRemovalOnlyTheFilesItWrote)
{
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, Backup()) << Report();
    RecordedActions actions;
    const CString listPath = GetRestoredListPath();
    // Also false when the list cannot be loaded, so a false answer proves little by itself. Below
    // it is paired with a file that must be recorded, which shows that the list was there.
    auto recorded = [&](const CString& file) {
        CRestoredProgramList list;
        if (list.Load(listPath) != CRestoredProgramList::kLoaded)
            return false;
        const CStringArray* pPaths = list.GetRecordedPaths(kProgram);
        for (INT_PTR i = 0; pPaths != NULL && i < pPaths->GetSize(); ++i) {
            if ((*pPaths)[i].CompareNoCase(file) == 0)
                return true;
        }
        return false;
    };

    // A copy of the program that the user has there already.
    const CString installed = Folder() + "\\Present\\Prog";
    ::SHCreateDirectoryExA(NULL, installed, NULL);
    const std::string mine = "the user's own program";
    // Other bytes than the archived prog.exe, so an overwritten file would be seen.
    qxtest::WriteFileBytes(std::string(installed) + "\\prog.exe", mine);
    ::DeleteFileA(listPath);
    Restore(installed, -1, CString(), FALSE);
    EXPECT_EQ(mine, qxtest::ReadFileBytes(std::string(installed) + "\\prog.exe"));
    EXPECT_TRUE(qxtest::Noise(5000, 3) == qxtest::ReadFileBytes(std::string(installed) + "\\data\\table.bin"));
    // Text for a failed check: the load code and the recorded paths.
    auto listed = [&] {
        std::string text;
        CRestoredProgramList list;
        text += "load " + std::to_string(list.Load(listPath)) + ":";
        const CStringArray* pPaths = list.GetRecordedPaths(kProgram);
        for (INT_PTR i = 0; pPaths != NULL && i < pPaths->GetSize(); ++i)
            text += " " + std::string((*pPaths)[i]);
        return text;
    };
    EXPECT_FALSE(recorded(installed + "\\prog.exe")) << listed();
    EXPECT_TRUE(recorded(installed + "\\data\\table.bin")) << listed();

    // Stopped as the program's first file comes up: no record at all.
    ::DeleteFileA(listPath);
    const CString stopped = Folder() + "\\Stopped\\Prog";
    // The stop has to fall at the first file. These two settings keep notes from being held back,
    // so that the callback hears of that file before the worker has gone on to finish the program.
    engine.m_Notifier.SetNoteSyncEvery(1);
    engine.m_Notifier.SetNoteInterval(0);
    Restore(stopped, -1, CString(), FALSE, [&](const EngineRunWindow::Notice& note) {
        if (note.code == 15)
            engine.m_Notifier.m_evStop.Set();
    });
    // The notifier belongs to the global engine, so its usual settings are put back for the tests
    // that follow.
    engine.m_Notifier.SetNoteSyncEvery(32);
    engine.m_Notifier.SetNoteInterval(CProgressNotifier::kNoteInterval);
    CRestoredProgramList list;
    // The list was deleted before this run, so a missing file means that the stopped restore wrote
    // no record. Had the earlier list stayed, it would load and hide the answer.
    EXPECT_EQ(CRestoredProgramList::kMissing, list.Load(listPath)) << Report();
}
