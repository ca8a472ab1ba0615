// Self-extracting archives made by the engine: the decision after a backup,
// the bare stub, the build worker on a real backup, and its failures. The
// built executables are handed to sfx_archive_check.sh, which reads them with
// Python, unzip and 7z; the placeholder stub inside is run under Wine.
#include <afxwin.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CSfxArchive.h"
#include "EngineMessages.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// One engine notice as the window received it: code is the wParam, value the lParam. The records
// stay in order of arrival, so a test can check the sequence as well as the content.
struct Notice
{
    int code;
    LPARAM value;
};

// What a test learns from the engine's notices. Both results start at -1, which the wait loops
// read as "not arrived yet", so a second run that reuses a sink needs its result set back first.
struct SfxSink
{
    std::vector<Notice> notices;
    int backupResult = -1;  // lParam of code 6
    int buildEnd = -1;      // 29 or 30
};
// The window procedure has no parameter for the test's sink, so it finds it here. It has to be set
// before a worker starts, or the early notices are lost.
SfxSink* g_pSfxSink = NULL;

// Keeps the engine's notices while a sink is set and hands the other messages, window creation
// among them, to the default procedure. It runs on the test's thread, so the sink needs no lock.
LRESULT CALLBACK SfxSinkProc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (g_pSfxSink != NULL && msg == WM_ENGINE_NOTIFY) {
        g_pSfxSink->notices.push_back({static_cast<int>(wp), lp});
        // Code 6 carries the backup's outcome in lParam. For the build, the code itself is the
        // outcome: 29 for success, 30 for failure.
        if (wp == 6)
            g_pSfxSink->backupResult = static_cast<int>(lp);
        if (wp == 29 || wp == 30)
            g_pSfxSink->buildEnd = static_cast<int>(wp);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wp, lp);
}

// Path of a file beside the test executable: C:\bin\tests.exe and QXRLang.dll give
// C:\bin\QXRLang.dll. Without a backslash rfind returns npos, npos + 1 wraps to 0, and the bare
// name is left.
std::string ProgramFile(const char* name)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.rfind('\\') + 1) + name;
}

// The bytes of the language module's "SFX_EXE" resource.
std::string StubResource()
{
    // The lookup goes through MFC's current resource module, so the result follows whatever
    // AfxSetResourceHandle last set. A module without the resource gives an empty string.
    HINSTANCE h = AfxGetResourceHandle();
    HRSRC hRes = FindResourceA(h, MAKEINTRESOURCEA(IDR_SFX_EXE), "SFX_EXE");
    if (hRes == NULL)
        return std::string();
    const char* p = static_cast<const char*>(LockResource(LoadResource(h, hRes)));
    // The length is passed along because an executable holds zero bytes, at which a plain C string
    // would end. The locked memory belongs to the module and is not freed here.
    return std::string(p, SizeofResource(h, hRes));
}

// Goes through EnumWindows as its parameter: pid and caption are the question, hWnd the answer. It
// has to start as NULL, since the callback writes it on a match and otherwise leaves it alone.
struct CaptionWindow
{
    DWORD pid;
    const char* caption;
    HWND hWnd;
};

// Matches on process, visibility and the exact caption together, so a window of the same title in
// another program does not count. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK FindCaptionWindow(HWND hWnd, LPARAM lp)
{
    CaptionWindow* p = reinterpret_cast<CaptionWindow*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    char text[256] = "";
    if (pid == p->pid && IsWindowVisible(hWnd) && GetWindowTextA(hWnd, text, sizeof(text)) > 0 &&
        strcmp(text, p->caption) == 0) {
        p->hWnd = hWnd;
        return FALSE;
    }
    return TRUE;
}

// A copy of the language module without its stub: strings, no "SFX_EXE".
// The type's name in the resource directory (UTF-16) is renamed in place.
HMODULE LoadLanguageWithoutStub(const CString& folder)
{
    std::string bytes = qxtest::ReadFileBytes(ProgramFile("QXRLang.dll"));
    // Seven UTF-16 characters make 14 bytes. The length has to be given, as the literal has a zero
    // after its first letter and would otherwise end there.
    const std::string name("S\0F\0X\0_\0E\0X\0E\0", 14);
    size_t at = bytes.find(name);
    if (at == std::string::npos)
        return NULL;
    // Byte 12 is the low half of the seventh character, so SFX_EXE turns into SFX_EXQ. The name
    // keeps its length, and no offset in the file has to move.
    bytes[at + 12] = 'Q';
    const CString copy = folder + "\\NoStub.dll";
    qxtest::WriteFileBytes(copy.GetString(), bytes);
    // Mapped as data, the copy runs no code of its own but still serves its resources. The caller
    // frees it.
    return LoadLibraryExA(copy, NULL, LOAD_LIBRARY_AS_DATAFILE);
}

BOOL CALLBACK CollectTexts(HWND hWnd, LPARAM lp)
{
    char text[1024] = "";
    GetWindowTextA(hWnd, text, sizeof(text));
    *reinterpret_cast<std::string*>(lp) += std::string(text) + "\n";
    return TRUE;
}

// Files below folder, the tests' own folders aside, that hold bytes.
void FindCopies(const std::string& folder, const std::string& bytes, std::vector<std::string>& found)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    // A folder that cannot be listed counts as holding no copies.
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = fd.cFileName;
        const std::string path = folder + "\\" + name;
        // Skipping "." and ".." keeps the recursion from running in circles. Skipping "qxtest"
        // keeps the tests' own files from being taken for copies that the stub extracted.
        if (name == "." || name == ".." || name == "qxtest")
            continue;
        // Sizes are compared before contents, so a file of another length is never read.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            FindCopies(path, bytes, found);
        else if (fd.nFileSizeLow == bytes.size() && qxtest::ReadFileBytes(path) == bytes)
            found.push_back(path);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

std::vector<std::string> CopiesInTemp(const std::string& bytes)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::vector<std::string> found;
    FindCopies(std::string(temp, strlen(temp) - 1), bytes, found);
    return found;
}

// Gives a test a self-extracting job that writes Job.qxr into Out(), fixed settings, and a hidden
// window for the engine's notices. Engine and settings are global, so whatever SetUp changes there
// has to be put back in TearDown for the tests that follow.
class SfxBuildTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        // TearDown reads these back by index, so the order here and the order there have to stay
        // the same. They are saved before the first ASSERT, because TearDown also runs after a
        // SetUp that stopped half way.
        m_saved = {settings.EnableCataloging, settings.Cata_Index, settings.AutoExclude, settings.SFXEnable};
        m_savedSize = settings.SFXSize;
        settings.EnableCataloging = 0;
        settings.Cata_Index = 0;
        settings.AutoExclude = 0;
        settings.SFXEnable = 1;
        settings.SFXSize = "400 mb";

        // The helper DLL that every self-extractor carries first, in a
        // program folder of the test's own: the system's copy stands in for
        // the one the program ships with.
        m_savedProgramFolder = settings.m_strProgramFolder;
        // The old folder has been saved just above; from here on the engine finds the helper in
        // the test's own folder.
        settings.m_strProgramFolder = Folder() + "\\Program";
        CreateDirectoryA(settings.m_strProgramFolder, NULL);
        m_helper = std::string(settings.m_strProgramFolder) + "\\shfolder.dll";
        char system[MAX_PATH] = "";
        GetSystemDirectoryA(system, MAX_PATH);
        ASSERT_TRUE(CopyFileA((std::string(system) + "\\shfolder.dll").c_str(), m_helper.c_str(), FALSE));

        WNDCLASSA wc = {};
        wc.lpfnWndProc = SfxSinkProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "QxSfxSink";
        // The class stays registered after the first test, and later calls fail because it already
        // exists. The result is therefore not checked; the ASSERT on the window below covers both
        // cases.
        RegisterClassA(&wc);
        // Created without WS_VISIBLE and never shown; it exists to receive messages.
        m_hSink = CreateWindowA("QxSfxSink", "", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL, wc.hInstance, NULL);
        ASSERT_TRUE(m_hSink != NULL);

        NewLocalJob("SfxJob", Out(), "Job.qxr");
        Job().m_bSelfExtracting = TRUE;
        m_src = Folder() + "\\Src";
    }

    void TearDown() override
    {
        // The engine run is reset while the sink window still exists, and the window is destroyed
        // after that.
        ResetEngineRun();
        Job().m_bSelfExtracting = FALSE;
        if (m_hSink != NULL)
            DestroyWindow(m_hSink);
        g_pSfxSink = NULL;
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_saved[0];
        settings.Cata_Index = m_saved[1];
        settings.AutoExclude = m_saved[2];
        settings.SFXEnable = m_saved[3];
        settings.SFXSize = m_savedSize;
        settings.m_strProgramFolder = m_savedProgramFolder;
        EngineTestFixture::TearDown();
    }


    void Write(const CString& rel, const std::string& bytes) { WriteBelow(m_src, rel, bytes); }

    // A whole backup run as the start page makes it; the result of code 6.
    int Backup(SfxSink& sink)
    {
        // A short repetitive text and 20000 bytes of noise, the second one in a subfolder with a
        // space in its name, so the archive is more than a single flat file.
        Write("a.txt", "alpha alpha alpha alpha");
        Write("Sub Dir\\noise.bin", qxtest::Noise(20000, 11));
        // Set before StartBackup, since the worker may send notices as soon as it runs.
        g_pSfxSink = &sink;
        CBackupManager& engine = theBackupManager;
        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        // The engine outlives the single test, so its folder list is cleared before m_src is added
        // to it.
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(m_src, TRUE);
        EXPECT_EQ(0, engine.m_DataShellFolders.BuildSelectedItems());
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
        engine.CheckDestinationSpace(0);
        // A run that does not start gives -100 and one that never reports gives -1. Callers expect
        // 0, so both stop the test with a number that tells them apart.
        if (engine.StartBackup(m_hSink) != 0)
            return -100;
        DWORD start = GetTickCount();
        // Notices reach the sink while this thread pumps messages, so the wait has to pump instead
        // of sleeping. The unsigned difference survives a wrap of the tick counter: from
        // 0xFFFFFF00 to 0x00000100 is 0x200, or 512 ms.
        while (sink.backupResult < 0 && GetTickCount() - start < 60000)
            qxtest::PumpMessages(20);
        // Code 6 can arrive while the worker is still finishing. A build is refused as long as
        // this event is set, so the method waits for it to clear, then collects the messages that
        // came in meanwhile.
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        return sink.backupResult;
    }

    // Runs the build worker to its end; the closing code (29, 30) or -1.
    int WaitForBuild(SfxSink& sink)
    {
        // The build has to be started before this call. A sink whose buildEnd is already set
        // returns at once with the old code, and -1 means that no end came within 30 seconds.
        DWORD start = GetTickCount();
        while (sink.buildEnd < 0 && GetTickCount() - start < 30000)
            qxtest::PumpMessages(20);
        theBackupManager.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        return sink.buildEnd;
    }

    // The engine state of a finished single-volume run that wrote archive.
    void PretendRunWrote(const CString& archive)
    {
        // Both paths are set to the same file, which lets a test run the self-extractor step
        // without a backup before it.
        theBackupManager.m_RunState.m_csArchivePath = archive;
        theBackupManager.m_csWrittenArchivePath = archive;
    }

    // Looks for a report line equal to the whole resource text. A message with an inserted path
    // does not match this way, which is why the failure test formats its detail line itself.
    static BOOL ReportHas(UINT id)
    {
        const CString text = qxtest::ResourceText(id);
        const CStringArray& lines = theBackupManager.m_arrRunReport;
        for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
            if (lines[i] == text)
                return TRUE;
        }
        return FALSE;
    }

    CString m_src;
    // Stays NULL if SetUp stops before the window is made; TearDown checks for that.
    HWND m_hSink = NULL;
    std::vector<int> m_saved;
    CString m_savedSize;
    CString m_savedProgramFolder;
    std::string m_helper;
};

// DecideSFXStep gets everything it weighs as input, so the table needs no backup and no files.
// Rows mostly differ from "small single zip" in one respect, which shows what that respect does on
// its own.
TEST_F(SfxBuildTest, StepDecisionAfterACompleteBackup)
{
    const int kLan = CProjectData::MEDIA_LOCALLAN;
    const ULONGLONG kMB = 1ull << 20;
    // 64-bit on purpose: 5 * kGB is 5368709120 and would not fit into 32 bits.
    const ULONGLONG kGB = 1ull << 30;
    struct Case
    {
        const char* name;
        BOOL option;
        int media;
        BOOL zip;
        BOOL single;
        BOOL enabled;
        // The limit is passed as the text of the setting, so the table also covers an empty and an
        // unreadable one.
        const char* limit;
        ULONGLONG size;
        int want;
    };
    // A limit includes its own value: with "400 mb", 419430400 bytes still build and 419430401
    // give the bare stub. Without a usable limit the border is 2147483648 bytes. Several volumes
    // rule out even the stub for a zip, but not for a plain copy.
    const Case kCases[] = {
        {"option off", FALSE, kLan, TRUE, TRUE, TRUE, "400 mb", 1, CBackupManager::kSFXNothing},
        {"small single zip", TRUE, kLan, TRUE, TRUE, TRUE, "400 mb", 1000, CBackupManager::kSFXBuild},
        {"exactly the limit", TRUE, kLan, TRUE, TRUE, TRUE, "400 mb", 400 * kMB, CBackupManager::kSFXBuild},
        {"above the limit", TRUE, kLan, TRUE, TRUE, TRUE, "400 mb", 400 * kMB + 1, CBackupManager::kSFXStubOnly},
        {"no limit set: 2GB", TRUE, kLan, TRUE, TRUE, TRUE, "", 2 * kGB, CBackupManager::kSFXBuild},
        {"unreadable limit: 2GB", TRUE, kLan, TRUE, TRUE, TRUE, "lots", 2 * kGB + 1, CBackupManager::kSFXStubOnly},
        // The appended directory keeps 32-bit offsets, whatever the setting.
        {"beyond 4 GiB", TRUE, kLan, TRUE, TRUE, TRUE, "8GB", 5 * kGB, CBackupManager::kSFXStubOnly},
        {"several volumes", TRUE, kLan, TRUE, FALSE, TRUE, "400 mb", 1000, CBackupManager::kSFXNothing},
        {"plain copy", TRUE, kLan, FALSE, TRUE, TRUE, "400 mb", 1000, CBackupManager::kSFXStubOnly},
        {"plain copy, several", TRUE, kLan, FALSE, FALSE, TRUE, "400 mb", 1000, CBackupManager::kSFXStubOnly},
        {"SFXEnable off", TRUE, kLan, TRUE, TRUE, FALSE, "400 mb", 1000, CBackupManager::kSFXStubOnly},
        {"removable", TRUE, CProjectData::MEDIA_REMOVABLE, TRUE, TRUE, TRUE, "400 mb", 1000,
         CBackupManager::kSFXStubOnly},
        {"removable, option off", FALSE, CProjectData::MEDIA_REMOVABLE, TRUE, TRUE, TRUE, "400 mb", 1000,
         CBackupManager::kSFXNothing},
        {"FTP", TRUE, CProjectData::MEDIA_FTP, TRUE, TRUE, TRUE, "400 mb", 1000, CBackupManager::kSFXNothing},
        {"DVD/CD", TRUE, CProjectData::MEDIA_DVDCD, TRUE, TRUE, TRUE, "400 mb", 1000, CBackupManager::kSFXNothing},
        {"tape", TRUE, CProjectData::MEDIA_TAPE, TRUE, TRUE, TRUE, "400 mb", 1000, CBackupManager::kSFXNothing},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The values go in by position, so this order has to follow that of SFXStepInput. Several
        // neighbours are BOOLs, and a swap among them would still compile.
        CBackupManager::SFXStepInput input{c.option, c.media, c.zip, c.single, c.enabled, c.limit, c.size};
        EXPECT_EQ(c.want, CBackupManager::DecideSFXStep(input));
    }
}

// Follows one backup through the whole step: decision, worker, notices, report, and the finished
// file read back. The archive's bytes are kept in memory first, because a successful build removes
// the file.
TEST_F(SfxBuildTest, BuildsTheExecutableFromARealBackupAndReplacesTheArchive)
{
    SfxSink sink;
    ASSERT_EQ(0, Backup(sink));
    CBackupManager& engine = theBackupManager;
    const CString archive = Out() + "\\Job.qxr";
    const CString exe = Out() + "\\Job.exe";
    ASSERT_EQ(archive, engine.m_csWrittenArchivePath);
    const std::string archiveBytes = qxtest::ReadFileBytes(archive.GetString());
    const std::string helperBytes = qxtest::ReadFileBytes(m_helper);
    // Stops here if the helper could not be read; otherwise two missing files could pass as equal
    // in the comparisons below.
    ASSERT_NE("<missing>", helperBytes);

    ULONGLONG size = 0;
    ASSERT_EQ(CBackupManager::kSFXBuild, engine.GetSFXStep(&size));
    // The helper is appended too, so the size the step works with is the archive plus the helper,
    // not the archive alone.
    EXPECT_EQ(archiveBytes.size() + helperBytes.size(), size);
    // Drops the backup's notices, so the order checked below is that of the build alone.
    sink.notices.clear();
    // TRUE means that a worker has been started, not that it succeeded. The outcome follows as
    // notice 29 or 30.
    ASSERT_TRUE(engine.RunSFXStep(CBackupManager::kSFXBuild, m_hSink));
    ASSERT_EQ(29, WaitForBuild(sink));

    // Progress (28) first, then the two status lines, the end last.
    std::vector<LPARAM> status;
    int progress = 0;
    for (const Notice& n : sink.notices) {
        if (n.code == 2)
            status.push_back(n.value);
        progress += n.code == 28;
    }
    EXPECT_GE(progress, 1);
    // The vectors are compared in order, so swapped status lines fail as well. The extra
    // parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<LPARAM>{IDS_SFX_APPENDED, IDS_SFX_CHECKED}), status);
    EXPECT_EQ(29, sink.notices.back().code);
    EXPECT_TRUE(ReportHas(IDS_SFX_STEP));
    EXPECT_TRUE(ReportHas(IDS_SFX_CHECKED));
    EXPECT_FALSE(engine.m_bRunFailed);

    // Job.qxr became Job.exe.
    EXPECT_FALSE(PathExists(archive));
    EXPECT_FALSE(PathExists(exe + ".part"));
    // The engine's record of the written file moves on to the executable, as the archive it named
    // before is gone.
    EXPECT_EQ(exe, engine.m_csWrittenArchivePath);
    EXPECT_TRUE(CBackupManager::ValidateExeFile(exe));

    // The stub the tree built is what the language module carries and what
    // the executable starts with.
    const std::string stub = StubResource();
    EXPECT_EQ(qxtest::ReadFileBytes(ProgramFile("QXRZada_SFX.exe")), stub);
    const std::string exeBytes = qxtest::ReadFileBytes(exe.GetString());
    EXPECT_EQ(stub, exeBytes.substr(0, stub.size()));

    // Read back: the helper first, then the archive, both unchanged.
    CSfxArchive reader;
    reader.SetSourcePath(exe);
    ASSERT_EQ(CSfxArchive::SFX_OK, reader.ReadDirectory());
    // Index 0 and 1 are the order of appending, and the checks below rely on it.
    ASSERT_EQ(2, reader.GetFileCount());
    EXPECT_EQ("shfolder.dll", reader.GetFile(0).GetName());
    EXPECT_EQ("Job.qxr", reader.GetFile(1).GetName());
    const CString back = Folder() + "\\Back";
    CreateDirectoryA(back, NULL);
    ASSERT_EQ(CSfxArchive::SFX_OK, reader.ExtractAll(back, NULL, NULL));
    EXPECT_EQ(helperBytes, qxtest::ReadFileBytes((back + "\\shfolder.dll").GetString()));
    EXPECT_EQ(archiveBytes, qxtest::ReadFileBytes((back + "\\Job.qxr").GetString()));

    // For the check by Python, unzip and 7z.
    if (const char* dir = getenv("QX_SFX_ORACLE")) {
        SHCreateDirectoryExA(NULL, dir, NULL);
        const std::string base = std::string(dir) + "\\Job";
        CopyFileA(exe, (base + ".exe").c_str(), FALSE);
        qxtest::WriteFileBytes(base + ".stub", stub);
        // The number after .part is the entry's place in the executable, 0 for the helper and 1
        // for the archive, in the same order as the lines of .names.
        qxtest::WriteFileBytes(base + ".part0", helperBytes);
        qxtest::WriteFileBytes(base + ".part1", archiveBytes);
        qxtest::WriteFileBytes(base + ".names", "shfolder.dll\nJob.qxr\n");
        qxtest::WriteFileBytes(base + ".files", "a.txt\nnoise.bin\n");
    }
}

// Started, the self-extractor finds its appended backup and offers to
// extract it; Extract puts it below the temporary folder and the restore
// window opens; closed, it ends with 0 and leaves no copy of the backup behind.
TEST_F(SfxBuildTest, ExecutableExtractsItsBackupAndOpensItsRestoreWindow)
{
    SfxSink sink;
    ASSERT_EQ(0, Backup(sink));
    CBackupManager& engine = theBackupManager;
    // Read before the build, which deletes Job.qxr when it succeeds. These bytes later identify
    // the extracted copy, whatever name or folder it has.
    const std::string archiveBytes = qxtest::ReadFileBytes((Out() + "\\Job.qxr").GetString());
    ULONGLONG size = 0;
    ASSERT_EQ(CBackupManager::kSFXBuild, engine.GetSFXStep(&size));
    ASSERT_TRUE(engine.RunSFXStep(CBackupManager::kSFXBuild, m_hSink));
    ASSERT_EQ(29, WaitForBuild(sink));
    const CString exe = Out() + "\\Job.exe";

    STARTUPINFOA si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable buffer, hence a string of its own. The quotes keep a path
    // with spaces together as one program name.
    std::string command = "\"" + std::string(exe) + "\"";
    ASSERT_TRUE(CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, Folder(), &si, &pi));
    // The stub's visible window with that caption, waited for as long as the
    // stub runs: NULL once it has ended without one. The bound only keeps a
    // stub that hangs from stopping the whole program.
    const DWORD kHangGuardMs = 180000;
    auto waitFor = [&](const char* caption) {
        for (DWORD start = GetTickCount(); GetTickCount() - start < kHangGuardMs;) {
            CaptionWindow window{pi.dwProcessId, caption, NULL};
            EnumWindows(FindCaptionWindow, reinterpret_cast<LPARAM>(&window));
            if (window.hWnd != NULL)
                return window.hWnd;
            // Serves as the pause between two looks and as the check for an ended stub, so a crash
            // is noticed within about 50 ms instead of after the full bound.
            if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0)
                break;
        }
        // The cast gives both return statements the type HWND, which the lambda needs to deduce
        // its result.
        return (HWND)NULL;
    };
    // How the stub stands, for a failure's message.
    auto state = [&] {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        return code == STILL_ACTIVE ? std::string("the stub still runs") : "the stub ended with " + std::to_string(code);
    };
    HWND hWelcome = waitFor("QXR Zede Razuvov Self-extractor");
    // Taken right after the wait, because the stub's state may be different by the time a failure
    // is printed.
    const std::string welcomeState = state();
    // Searched before Extract is pressed: a copy found now would mean that the stub unpacks
    // without being asked.
    std::vector<std::string> before = CopiesInTemp(archiveBytes);
    if (hWelcome != NULL)
        PostMessageA(hWelcome, WM_COMMAND, IDOK, 0);
    HWND hMain = hWelcome != NULL ? waitFor("Quillmoor Zede Razuvov") : NULL;
    const std::string mainState = state();
    // The search has to come before WM_CLOSE, since the copy is expected to vanish with the
    // window.
    const std::vector<std::string> copies = hMain != NULL ? CopiesInTemp(archiveBytes) : std::vector<std::string>();
    if (hMain != NULL)
        PostMessageA(hMain, WM_CLOSE, 0, 0);
    // The process is ended and its handles are closed before the first ASSERT below. An ASSERT
    // leaves the function at once and would otherwise leave the stub running.
    if (WaitForSingleObject(pi.hProcess, kHangGuardMs) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 99);
    DWORD exitCode = 0;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_TRUE(hWelcome != NULL) << "the stub showed no welcome dialog; " << welcomeState;
    EXPECT_TRUE(before.empty()) << "extracted before Extract was pressed";
    ASSERT_TRUE(hMain != NULL) << "no restore window after Extract; " << mainState;
    EXPECT_EQ(1u, copies.size()) << "one extracted copy of the backup while the window is open";
    EXPECT_EQ(0u, exitCode);
    // Looks at the paths found while the window was open, now that the process has ended.
    for (const std::string& copy : copies)
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(copy.c_str())) << copy << " left behind";
}

// For a zip the written path is a file and the stub goes beside it: Out()\Big.qxr gives
// Out()\QXRZada_SFX.exe. For a plain copy it is a folder and the stub goes inside: Out()\Copy
// gives Out()\Copy\QXRZada_SFX.exe.
TEST_F(SfxBuildTest, StubOnlyGoesBesideTheArchiveOrIntoTheCopyFolder)
{
    struct Case
    {
        const char* name;
        int compression;
        const char* written;  // below Out
        const char* stubFolder;
    };
    const Case kCases[] = {
        {"zip archive", 1, "\\Big.qxr", ""},
        {"plain copy", 0, "\\Copy", "\\Copy"},
    };
    const std::string stub = StubResource();
    ASSERT_FALSE(stub.empty());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Job().m_nCompressionType = c.compression;
        CreateDirectoryA(Out() + "\\Copy", NULL);
        PretendRunWrote(Out() + c.written);
        theBackupManager.m_arrRunReport.RemoveAll();
        // FALSE although the stub is written: the work is done on return, no worker runs and no
        // closing notice is to be waited for.
        EXPECT_FALSE(theBackupManager.RunSFXStep(CBackupManager::kSFXStubOnly, m_hSink));
        const CString path = Out() + c.stubFolder + "\\QXRZada_SFX.exe";
        EXPECT_EQ(stub, qxtest::ReadFileBytes(path.GetString()));
        EXPECT_TRUE(ReportHas(IDS_SFX_STEP));
        EXPECT_TRUE(ReportHas(IDS_SFX_DONE));
        DeleteFileA(path);
    }
    // Nothing to do: no report line.
    theBackupManager.m_arrRunReport.RemoveAll();
    EXPECT_FALSE(theBackupManager.RunSFXStep(CBackupManager::kSFXNothing, m_hSink));
    EXPECT_EQ(0, theBackupManager.m_arrRunReport.GetSize());
}

// Covers two ways of having no usable folder, an empty path and one that does not exist. Both fall
// back to the job's work folder.
TEST_F(SfxBuildTest, BareStubWithoutFolderGoesIntoAFreshFolderBelowTheWorkFolder)
{
    const CString work = Job().GetWorkFolder();
    CString first, second;
    ASSERT_TRUE(theBackupManager.CreateEXEFile_Extract(first, CString()));
    ASSERT_TRUE(theBackupManager.CreateEXEFile_Extract(second, Folder() + "\\Missing"));
    // Two calls get two folders, so the second stub cannot overwrite the first although both have
    // the same file name.
    EXPECT_NE(FolderPart(first), FolderPart(second));
    for (const CString& path : {first, second}) {
        SCOPED_TRACE(path.GetString());
        EXPECT_EQ("QXRZada_SFX.exe", FileNamePart(path));
        // Find returns 0 when the path begins with the work folder; -1 or a later position fails.
        EXPECT_EQ(0, FolderPart(path).Find(work)) << work.GetString();
        EXPECT_EQ(StubResource(), qxtest::ReadFileBytes(path.GetString()));
    }
    EXPECT_FALSE(PathExists(Folder() + "\\Missing"));
    CStringArray files;
    files.Add("earlier");
    // The stub is added behind what the list already holds, so the earlier entry stays at index 0.
    ASSERT_TRUE(theBackupManager.AddSFXStubToList(files));
    ASSERT_EQ(2, files.GetSize());
    EXPECT_EQ("QXRZada_SFX.exe", FileNamePart(files[1]));
}

// Each row breaks one thing the build needs. Whatever it is, the run has to end with 30, count as
// failed, name the reason in the report, and leave neither an executable nor a .part file, with
// the archive unchanged.
TEST_F(SfxBuildTest, BuildFailuresLeaveTheArchiveAndNoExecutable)
{
    struct Case
    {
        const char* name;
        BOOL unattended;
        BOOL noStubResource;
        BOOL archiveMissing;
        BOOL exeIsFolder;  // something that cannot be replaced holds the name
        UINT detail;       // the error line that says why
    };
    const Case kCases[] = {
        {"stub resource missing", FALSE, TRUE, FALSE, FALSE, IDS_SFX_NO_STUB},
        {"stub resource missing, unattended", TRUE, TRUE, FALSE, FALSE, IDS_SFX_NO_STUB},
        {"archive cannot be read", FALSE, FALSE, TRUE, FALSE, IDS_SFX_CANNOT_READ},
        {"destination cannot be written", FALSE, FALSE, FALSE, TRUE, IDS_SFX_CANNOT_WRITE},
    };
    CBackupManager& engine = theBackupManager;
    HMODULE hNoStub = LoadLanguageWithoutStub(Folder());
    ASSERT_TRUE(hNoStub != NULL);
    // Makes sure the renaming worked; with the stub still present the first two rows would test
    // nothing.
    ASSERT_TRUE(FindResourceA(hNoStub, MAKEINTRESOURCEA(IDR_SFX_EXE), "SFX_EXE") == NULL);
    const CString archive = Out() + "\\Job.qxr";
    const CString exe = Out() + "\\Job.exe";
    // The smallest valid zip, an empty one: the four-byte signature of the end record and 18 zero
    // bytes, 22 bytes in all.
    const std::string bytes = "PK\x05\x06" + std::string(18, '\0');
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(archive);
        if (!c.archiveMissing)
            qxtest::WriteFileBytes(archive.GetString(), bytes);
        // A folder that bears the executable's name cannot be replaced by a file, so the last
        // stage of the build fails.
        if (c.exeIsFolder)
            CreateDirectoryA(exe, NULL);
        PretendRunWrote(archive);
        engine.m_bUnattendedRun = c.unattended;
        engine.m_bRunFailed = FALSE;
        engine.m_arrRunReport.RemoveAll();
        HINSTANCE hLang = AfxGetResourceHandle();
        // The copy still carries the strings, so messages load as usual and the stub alone is not
        // found.
        if (c.noStubResource)
            AfxSetResourceHandle(hNoStub);

        SfxSink sink;
        g_pSfxSink = &sink;
        int end = -1;
        std::vector<qxtest::SeenPrompt> seen;
        {
            qxtest::ScriptedPrompts prompts;
            // A message box is expected in an attended run, except in the row where the folder
            // blocks the name. An unattended run must not show one, as nobody would be there to
            // close it.
            if (!c.unattended && !c.exeIsFolder)
                prompts.Answer(IDOK);
            // TRUE even in these rows: the worker starts, meets the failure on its own and reports
            // it with code 30.
            EXPECT_TRUE(engine.CreateEXEFile_Append(m_hSink));
            end = WaitForBuild(sink);
            seen = prompts.Seen();
        }
        // Put back before the checks, because the ASSERT among them leaves the function and later
        // tests would then look for resources in the wrong module.
        AfxSetResourceHandle(hLang);
        engine.m_bUnattendedRun = FALSE;

        EXPECT_EQ(30, end);
        if (!c.unattended && !c.exeIsFolder) {
            ASSERT_EQ(1u, seen.size());
            EXPECT_EQ("Unknown Error", seen[0].text);
        } else {
            EXPECT_TRUE(seen.empty());
        }
        EXPECT_TRUE(engine.m_bRunFailed);
        EXPECT_TRUE(ReportHas(IDS_SFX_FAILED));
        CString detail;
        // Builds the line as it should stand in the report. The missing stub names no file, an
        // unreadable archive names the archive, and a blocked destination names the executable.
        AfxFormatString1(detail, c.detail, c.noStubResource ? CString() : (c.archiveMissing ? archive : exe));
        BOOL found = FALSE;
        for (INT_PTR i = 0; i < engine.m_arrRunReport.GetSize(); ++i)
            found |= engine.m_arrRunReport[i] == detail;
        EXPECT_TRUE(found) << detail.GetString();

        EXPECT_FALSE(PathExists(exe + ".part"));
        if (c.exeIsFolder) {
            EXPECT_TRUE(GetFileAttributesA(exe) & FILE_ATTRIBUTE_DIRECTORY);
            RemoveDirectoryA(exe);
        } else {
            EXPECT_FALSE(PathExists(exe));
        }
        if (!c.archiveMissing) {
            EXPECT_EQ(bytes, qxtest::ReadFileBytes(archive.GetString()));
        }
    }
    // Another worker still runs on the engine's notifier: no build starts.
    qxtest::WriteFileBytes(archive.GetString(), bytes);
    // Setting the event by hand stands in for a busy worker, and the call has to refuse at once.
    // It is reset right after, or later runs would be refused too.
    engine.m_Notifier.m_evRunning.Set();
    EXPECT_FALSE(engine.CreateEXEFile_Append(m_hSink));
    engine.m_Notifier.m_evRunning.Reset();
    qxtest::PumpMessages(100);
    EXPECT_FALSE(PathExists(exe + ".part"));

    // The bare stub cannot be written without the resource either.
    HINSTANCE hLang = AfxGetResourceHandle();
    AfxSetResourceHandle(hNoStub);
    CString stub;
    BOOL written = engine.CreateEXEFile_Extract(stub, Out());
    AfxSetResourceHandle(hLang);
    // Freed after the language handle is back in place, since MFC must not be left pointing at an
    // unloaded module.
    FreeLibrary(hNoStub);
    EXPECT_FALSE(written);
    EXPECT_FALSE(PathExists(Out() + "\\QXRZada_SFX.exe"));
}

// The marker is 13 characters long and has to be the very last bytes, in the same case. One zero
// behind it is enough to fail, and so is a file of 12 bytes that lacks the first character.
TEST_F(SfxBuildTest, EndMarkerCheck)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        BOOL want;
    };
    const Case kCases[] = {
        {"marker at the end", "MZ stub and data!KEXE_SFX_V3!", TRUE},
        {"marker alone", "!KEXE_SFX_V3!", TRUE},
        {"lower case", "MZ stub and data!kexe_sfx_v3!", FALSE},
        {"a zero after it", std::string("MZ!KEXE_SFX_V3!") + '\0', FALSE},
        {"shorter than the marker", "KEXE_SFX_V3!", FALSE},
        {"empty", "", FALSE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(Folder()) + "\\check.exe";
        qxtest::WriteFileBytes(path, c.bytes);
        EXPECT_EQ(c.want, CBackupManager::ValidateExeFile(path.c_str()));
    }
    // A file that does not exist is reported as not valid, like one without the marker.
    EXPECT_FALSE(CBackupManager::ValidateExeFile(Folder() + "\\none.exe"));
}

}  // namespace
