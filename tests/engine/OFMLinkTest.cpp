#include <afxwin.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <map>

#include <string>
#include <utility>
#include <vector>

#include "CBackupManager.h"
#include "COFMManager.h"
#include "EngineMessages.h"
#include "EngineTestFixture.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

const char kServiceKey[] = "SYSTEM\\CurrentControlSet\\Services\\OFMFsDrv";
const char kAppPathKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OFMWin.exe";
const char kProductKey[] = "SYSTEM\\CurrentControlSet\\Services\\OpenFileManager";
const char kUserKey[] = "Software\\QxTestOFMUser";
// Lies below kServiceKey, so deleting that tree takes the exclusions with it.
const char kGroupKey[] = "SYSTEM\\CurrentControlSet\\Services\\OFMFsDrv\\Parameters\\GroupList\\All Devices";

// Keeps the trailing backslash, so a file name can be appended directly: "C:\t\a.exe" gives
// "C:\t\". Without a backslash, npos + 1 is 0 and the result is empty.
std::string ProgramFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.rfind('\\') + 1);
}

// The key is created if missing and opened if present. A failed ASSERT leaves just this helper;
// the calling test goes on.
void SetText(const char* key, const char* name, const std::string& value)
{
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL));
    // For REG_SZ the size has to count the terminating zero, hence the + 1.
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), (DWORD)value.size() + 1);
    RegCloseKey(h);
}

// An existing key is opened and keeps its values.
void CreateKey(const char* key)
{
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL));
    RegCloseKey(h);
}

DWORD ServiceState()
{
    SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, "OFMFsDrv", SERVICE_QUERY_STATUS) : NULL;
    SERVICE_STATUS status = {};
    DWORD state = service && QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
    if (service)
        CloseServiceHandle(service);
    if (manager)
        CloseServiceHandle(manager);
    return state;
}

// Starting and stopping a service return while the change is still pending, so the state is
// polled: 200 tries of 50 ms, about 10 seconds, before giving up.
bool WaitForState(SC_HANDLE service, DWORD state)
{
    for (int i = 0; i < 200; i++) {
        SERVICE_STATUS status = {};
        if (QueryServiceStatus(service, &status) && status.dwCurrentState == state)
            return true;
        Sleep(50);
    }
    return false;
}

// Receives the engine's notifications.
class NotifyProbe : public CWnd
{
public:
    // OnWndMsg sees a message before the message map does, so no map entry is needed. TRUE marks
    // the notice as handled; everything else takes CWnd's normal way.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_ENGINE_NOTIFY) {
            // Kept in order of arrival, so a test can compare the whole sequence.
            seen.push_back({(int)wParam, lParam});
            *pResult = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
    std::vector<std::pair<int, LPARAM>> seen;
};

// Installs the stand-in product into the prefix: its control program in
// <root>\NT\i386, found through App Paths, and the driver's service. Everything
// is removed again at the end.
class OFMLinkTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        m_root = Folder() + "\\OFM";
        m_ctrlFolder = m_root + "\\NT\\i386";
        // CreateDirectoryA makes one level at a time, so the parents come first.
        CreateDirectoryA(m_root, NULL);
        CreateDirectoryA(m_root + "\\NT", NULL);
        CreateDirectoryA(m_ctrlFolder, NULL);
        // The program is taken from the test's own folder and must have been built there. A copy
        // is run, so its log and marker file are looked for in the temporary folder.
        ASSERT_TRUE(CopyFileA((ProgramFolder() + "ofmctrl.exe").c_str(), m_ctrlFolder + "\\ofmctrl.exe", FALSE));
        m_savedEnable = theGlobals.m_Registry.EnableOFM;
        m_savedTempPath = theGlobals.m_Registry.OFMTempPath;
        m_savedWorkFolder = theBackupManager.m_ProjectDataManager.m_csWorkFolder;
        // No waiting between retries, which would slow down the tests that expect failures.
        theBackupManager.m_dwOFMRetryPause = 0;
        theGlobals.m_Registry.EnableOFM = 1;
        // With no remembered name, a test starts as if no work folder had been excluded before.
        theGlobals.m_Registry.OFMTempPath.Empty();
    }

    void TearDown() override
    {
        // The service goes through the service manager while its registry key still exists; only
        // then are the keys deleted.
        RemoveDriver();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kAppPathKey);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kServiceKey);
        // Runs after the keys are gone, so the global manager forgets this test's folders and the
        // next test starts as not installed.
        theOFMManager.Detect();
        theGlobals.m_Registry.EnableOFM = m_savedEnable;
        theGlobals.m_Registry.OFMTempPath = m_savedTempPath;
        theBackupManager.m_ProjectDataManager.m_csWorkFolder = m_savedWorkFolder;
        // A test may have left a pointer to its own local window here, which is gone by now.
        theBackupManager.m_Notifier.m_pWnd = NULL;
        theBackupManager.m_dwOFMRetryPause = 2000;
        EngineTestFixture::TearDown();
    }

    // Detect comes last because it looks at what the earlier steps put in place. With bRunDriver
    // false the product counts as installed but its driver stays stopped, a state of its own in
    // the tests below.
    void Install(bool bRunDriver)
    {
        SetText(kAppPathKey, "Path", m_root.GetString());
        InstallDriver(bRunDriver);
        CreateKey(kGroupKey);
        theOFMManager.Detect();
    }

    void InstallDriver(bool bRun)
    {
        SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
        ASSERT_TRUE(manager != NULL);
        // The quotes keep a program path with spaces in one piece.
        std::string binary = "\"" + ProgramFolder() + "OFMFsDrv.exe\"";
        SC_HANDLE service = CreateServiceA(manager, "OFMFsDrv", "OFMFsDrv", SERVICE_ALL_ACCESS,
                                           SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                           SERVICE_ERROR_IGNORE, binary.c_str(), NULL, NULL, NULL, NULL, NULL);
        ASSERT_TRUE(service != NULL) << GetLastError();
        if (bRun) {
            // EXPECT rather than ASSERT, so that a failure still reaches the closing of the
            // handles below.
            EXPECT_TRUE(StartServiceA(service, 0, NULL)) << GetLastError();
            EXPECT_TRUE(WaitForState(service, SERVICE_RUNNING));
        }
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
    }

    void StopDriver()
    {
        SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE service = manager ? OpenServiceA(manager, "OFMFsDrv", SERVICE_ALL_ACCESS) : NULL;
        if (service) {
            SERVICE_STATUS status = {};
            // Stopping a service that is not running fails, and then there is nothing to wait for.
            // This makes the call usable in any state, also when the service was never installed.
            if (ControlService(service, SERVICE_CONTROL_STOP, &status))
                EXPECT_TRUE(WaitForState(service, SERVICE_STOPPED));
            CloseServiceHandle(service);
        }
        if (manager)
            CloseServiceHandle(manager);
    }

    // Stops first, because DeleteService merely marks the entry: it goes away when the service has
    // stopped and its last handle is closed. A leftover entry would make the next CreateServiceA
    // fail.
    void RemoveDriver()
    {
        StopDriver();
        SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE service = manager ? OpenServiceA(manager, "OFMFsDrv", SERVICE_ALL_ACCESS) : NULL;
        if (service) {
            DeleteService(service);
            CloseServiceHandle(service);
        }
        if (manager)
            CloseServiceHandle(manager);
    }

    // What the control program was asked, one "<arguments> -> <exit code>" a line.
    std::string Calls() { return qxtest::ReadFileBytes((m_ctrlFolder + "\\ofmctrl.log").GetString()); }
    // Calls() then gives "<missing>" until the control program runs again, so a later check sees
    // new commands alone.
    void ForgetCalls() { DeleteFileA(m_ctrlFolder + "\\ofmctrl.log"); }
    void HoldSnapshot() { qxtest::WriteFileBytes((m_ctrlFolder + "\\ofmsync.dat").GetString(), ""); }
    bool SnapshotHeld() { return GetFileAttributesA(m_ctrlFolder + "\\ofmsync.dat") != INVALID_FILE_ATTRIBUTES; }

    // Reads the registry afresh on each call, keyed by value name, so a result kept from before a
    // change is out of date.
    std::map<std::string, qxtest::RegValue> Exclusions()
    {
        return qxtest::RegQuery(std::string("HKLM\\") + kGroupKey);
    }

    CString m_root;
    CString m_ctrlFolder;
    int m_savedEnable = 1;
    CString m_savedTempPath;
    CString m_savedWorkFolder;
};

// With nothing installed OFM_Sync still answers TRUE, though no snapshot is made, while a release
// and an exclusion answer FALSE. The missing log proves that no program was started.
TEST_F(OFMLinkTest, NotInstalledRunsNothing)
{
    theOFMManager.Detect();
    EXPECT_FALSE(theOFMManager.IsInstalled());
    EXPECT_FALSE(theOFMManager.IsDriverRunning());
    theBackupManager.OFM_Start();
    EXPECT_FALSE(theOFMManager.m_bActive);
    EXPECT_FALSE(theBackupManager.IsOFMActive());
    EXPECT_TRUE(theBackupManager.OFM_Sync());
    EXPECT_FALSE(theBackupManager.OFM_Unsync());
    CString folder = "C:\\Program Files\\Quillmoor";
    EXPECT_FALSE(theOFMManager.AddFolderExclusion(&folder));
    EXPECT_EQ("<missing>", Calls());
}

TEST_F(OFMLinkTest, DetectFindsTheControlProgram)
{
    // This folder stays empty, yet the cases below expect it to be found: detection goes by the
    // folder and does not ask for the control program in it.
    const CString other = Folder() + "\\Product";
    CreateDirectoryA(other, NULL);
    struct Case
    {
        const char* name;
        bool bServiceKey;
        CString appPath;    // empty: no App Paths key
        CString imagePath;  // empty: no product service key
        bool bInstalled;
        CString folder;
    };
    // The driver's service key is the precondition. After it an existing App Paths folder wins,
    // with \NT\i386 added; otherwise the folder of the image path is taken as it is, with quotes,
    // program name and arguments cut off: "...\Product\OFMWin.exe" gives "...\Product".
    const Case kCases[] = {
        {"no driver service key", false, m_root, "", false, ""},
        {"App Paths folder", true, m_root, "", true, m_ctrlFolder},
        {"App Paths wins over the image path", true, m_root, other + "\\OFMWin.exe", true, m_ctrlFolder},
        {"image path when App Paths names no folder", true, Folder() + "\\gone", other + "\\OFMWin.exe", true,
         other},
        {"quoted image path with arguments", true, "", "\"" + other + "\\OFMWin.exe\" -service", true, other},
        {"relative App Paths folder is not taken", true, "OFM", "", false, ""},
        {"nothing to find", true, "", "", false, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The registry outlives a case, so a key left from the one before could satisfy this one.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kServiceKey);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kAppPathKey);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey);
        if (c.bServiceKey)
            CreateKey(kServiceKey);
        if (!c.appPath.IsEmpty())
            SetText(kAppPathKey, "Path", c.appPath.GetString());
        if (!c.imagePath.IsEmpty())
            SetText(kProductKey, "ImagePath", c.imagePath.GetString());
        // Set by hand, to show that a new detection switches the link off whether or not the
        // product is found; OFM_Start has to switch it on again.
        theOFMManager.m_bActive = TRUE;
        theOFMManager.Detect();
        EXPECT_FALSE(theOFMManager.m_bActive);
        EXPECT_EQ(c.bInstalled, theOFMManager.IsInstalled() != FALSE);
        if (c.bInstalled) {
            EXPECT_STREQ(c.folder, theOFMManager.m_strFolder);
            EXPECT_STREQ(c.folder + "\\ofmctrl.exe", theOFMManager.m_strCtrlPath);
        }
    }
}

// Being installed is not enough: with the driver stopped, start-up leaves the link off and the
// calls answer just as when nothing is installed.
TEST_F(OFMLinkTest, StoppedDriverLeavesTheLinkOff)
{
    Install(false);
    ASSERT_TRUE(theOFMManager.IsInstalled());
    EXPECT_FALSE(theOFMManager.IsDriverRunning());
    theBackupManager.OFM_Start();
    EXPECT_FALSE(theOFMManager.m_bActive);
    EXPECT_FALSE(theBackupManager.IsOFMActive());
    EXPECT_TRUE(theBackupManager.OFM_Sync());
    EXPECT_FALSE(theBackupManager.OFM_Unsync());
    // A real work folder is set up, so the refusal below is due to the stopped driver and not to a
    // missing folder.
    CString work = Folder() + "\\Temp\\QXRHTempDir\\KBP1Temp";
    theBackupManager.m_ProjectDataManager.m_csWorkFolder = work;
    SHCreateDirectoryExA(NULL, work, NULL);
    EXPECT_FALSE(theOFMManager.AddTempExclusion());
    EXPECT_TRUE(Exclusions().empty());
    // Not one control program was run.
    EXPECT_EQ("<missing>", Calls());
}

// Exit code 0 of the status query means that a snapshot is held, so an unsync follows; code 2
// means none is held, and start-up ends with the query.
TEST_F(OFMLinkTest, StartUpReleasesALeftOverSnapshot)
{
    Install(true);
    ASSERT_TRUE(theOFMManager.IsDriverRunning());
    HoldSnapshot();
    qxtest::AllowDialogs allow;
    theBackupManager.OFM_Start();
    EXPECT_TRUE(theOFMManager.m_bActive);
    EXPECT_TRUE(theBackupManager.IsOFMActive());
    EXPECT_EQ("status -q -> 0\nunsync -p -> 0\n", Calls());
    EXPECT_FALSE(SnapshotHeld());

    // Nothing held: the status query alone.
    ForgetCalls();
    theBackupManager.OFM_Start();
    EXPECT_EQ("status -q -> 2\n", Calls());
}

// The same sequence as after OFM_Start, here set off by the engine's own start-up, which also
// excludes the program folder.
TEST_F(OFMLinkTest, EngineStartUpLinksAndExcludesTheProgramFolder)
{
    Install(true);
    HoldSnapshot();
    // The fixture does not save this setting, so the test puts it back itself.
    const CString saved = theGlobals.m_Registry.m_strProgramFolder;
    theGlobals.m_Registry.m_strProgramFolder = "C:\\Program Files\\Quillmoor";
    {
        qxtest::AllowDialogs allow;
        theBackupManager.InitializeOnStartup();
    }
    theGlobals.m_Registry.m_strProgramFolder = saved;
    EXPECT_TRUE(theOFMManager.m_bActive);
    EXPECT_EQ("status -q -> 0\nunsync -p -> 0\n", Calls());
    // The value name is the folder without its drive: "C:\Program Files\X" becomes "\Program
    // Files\X".
    EXPECT_EQ("0x9", Exclusions()["\\Program Files\\Quillmoor"].data);
}

TEST_F(OFMLinkTest, SnapshotAroundTheReadingOfFiles)
{
    Install(true);
    {
        qxtest::AllowDialogs allow;
        theBackupManager.OFM_Start();
    }
    // Drops the commands of the start-up, so the log compared below begins with the sync.
    ForgetCalls();
    NotifyProbe probe;
    // Notices are sent to a window, so the probe needs a real one. Without WS_VISIBLE it stays
    // hidden.
    ASSERT_TRUE(probe.CreateEx(0, AfxRegisterWndClass(0), "probe", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    theBackupManager.m_Notifier.m_pWnd = &probe;

    EXPECT_TRUE(theBackupManager.OFM_Sync());
    EXPECT_TRUE(SnapshotHeld());
    int status = -1;
    EXPECT_TRUE(theOFMManager.QueryStatus(&status));
    EXPECT_EQ(0, status);
    EXPECT_TRUE(theBackupManager.OFM_Unsync());
    EXPECT_FALSE(SnapshotHeld());
    EXPECT_TRUE(theOFMManager.QueryStatus(&status));
    // The program's exit code 2 arrives as status 1, no snapshot held. Status 2 is kept for a
    // program that failed, as the end of this test shows.
    EXPECT_EQ(1, status);
    EXPECT_EQ("sync -p -> 0\nstatus -q -> 0\nunsync -p -> 0\nstatus -q -> 2\n", Calls());
    // One notice for the sync and one for the release; the status queries between them send none.
    const std::vector<std::pair<int, LPARAM>> want = {{2, IDS_OFM_PREPARING_SYNC}, {2, IDS_OFM_PREPARING_UNSYNC}};
    EXPECT_EQ(want, probe.seen);
    EXPECT_STREQ("Preparing open files... Please wait", Text(IDS_OFM_PREPARING_SYNC));

    // Switched off by the user: no snapshot, but a release still goes out.
    ForgetCalls();
    // The setting blocks new snapshots but not a release, so one taken before the switch can still
    // be let go. Sync answers TRUE without running anything.
    theGlobals.m_Registry.EnableOFM = 0;
    EXPECT_FALSE(theBackupManager.IsOFMActive());
    EXPECT_TRUE(theBackupManager.OFM_Sync());
    EXPECT_TRUE(theBackupManager.OFM_Unsync());
    EXPECT_EQ("unsync -p -> 0\n", Calls());

    // The driver stops: the control program's failure is an unknown status.
    theGlobals.m_Registry.EnableOFM = 1;
    StopDriver();
    // The program itself can still be started, so the query succeeds and the failure shows in the
    // status alone.
    EXPECT_TRUE(theOFMManager.QueryStatus(&status));
    EXPECT_EQ(2, status);
    EXPECT_FALSE(theBackupManager.IsOFMActive());
    // Done here while the object is whole; left to CWnd's destructor, the window would outlive the
    // NotifyProbe part.
    probe.DestroyWindow();
}

// The program is deleted after Detect has accepted it, so the failure comes up when it is first
// run. That turns the link off.
TEST_F(OFMLinkTest, ControlProgramThatCannotRunTurnsTheLinkOff)
{
    Install(true);
    ASSERT_TRUE(DeleteFileA(theOFMManager.m_strCtrlPath));
    qxtest::AllowDialogs allow;
    theBackupManager.OFM_Start();
    EXPECT_FALSE(theOFMManager.m_bActive);
    EXPECT_FALSE(theBackupManager.IsOFMActive());
    int status = -1;
    EXPECT_FALSE(theOFMManager.QueryStatus(&status));
    // A query that could not run must leave the caller's variable alone.
    EXPECT_EQ(-1, status);
    EXPECT_FALSE(theOFMManager.Sync());
    EXPECT_FALSE(theBackupManager.OFM_Unsync());
}

// Install(false) suffices here: a folder exclusion needs the product installed, but not its driver
// running, unlike the exclusion of the work folder.
TEST_F(OFMLinkTest, FolderExclusionIsWrittenOnce)
{
    Install(false);
    CString folder = "C:\\Program Files\\Quillmoor";
    EXPECT_TRUE(theOFMManager.AddFolderExclusion(&folder));
    auto values = Exclusions();
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ("REG_DWORD", values["\\Program Files\\Quillmoor"].type);
    EXPECT_EQ("0x9", values["\\Program Files\\Quillmoor"].data);

    // An existing value is left as it is.
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGroupKey, 0, KEY_ALL_ACCESS, &h));
    // A value other than 9, so that rewriting it on the second call would be noticed.
    DWORD five = 5;
    RegSetValueExA(h, "\\Program Files\\Quillmoor", 0, REG_DWORD, reinterpret_cast<BYTE*>(&five), 4);
    RegCloseKey(h);
    EXPECT_TRUE(theOFMManager.AddFolderExclusion(&folder));
    EXPECT_EQ("0x5", Exclusions()["\\Program Files\\Quillmoor"].data);

    struct Case
    {
        const char* folder;
        const char* name;
    };
    // The drive and a trailing backslash are dropped, "D:\Data\" giving "\Data", but a drive root
    // keeps its one backslash so that the name is not empty.
    const Case kCases[] = {
        {"C:\\Program Files\\X", "\\Program Files\\X"},
        {"D:\\Data\\", "\\Data"},
        {"C:\\", "\\"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.folder);
        EXPECT_STREQ(c.name, COFMManager::GetExclusionName(c.folder));
    }
}

TEST_F(OFMLinkTest, WorkFolderExclusionFollowsTheTemporaryRoot)
{
    // The settings go to a key of this test's own: other test programs read
    // the real settings key meanwhile.
    HKEY hUserKey = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kUserKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                                             &hUserKey, NULL));
    // From here on this process sees hUserKey as HKEY_CURRENT_USER; other processes are not
    // affected.
    RegOverridePredefKey(HKEY_CURRENT_USER, hUserKey);
    // A destructor does the cleaning up, as a failed ASSERT returns from the test early. The
    // override has to go first: while it lasts, kUserKey would be looked up below itself and not
    // be found for deletion.
    struct PutBack
    {
        HKEY h;
        ~PutBack()
        {
            RegOverridePredefKey(HKEY_CURRENT_USER, NULL);
            RegCloseKey(h);
            RegDeleteTreeA(HKEY_CURRENT_USER, kUserKey);
        }
    } putBack = {hUserKey};
    Install(true);
    {
        qxtest::AllowDialogs allow;
        theBackupManager.OFM_Start();
    }
    ASSERT_TRUE(theBackupManager.IsOFMActive());
    CString first = Folder() + "\\Temp\\QXRHTempDir\\KBP1Temp";
    SHCreateDirectoryExA(NULL, first, NULL);
    theBackupManager.m_ProjectDataManager.m_csWorkFolder = first;

    // The name stands for the root that backups share, so the last part, KBP1Temp, is left out.
    const std::string firstName = COFMManager::GetExclusionName(Folder() + "\\Temp\\QXRHTempDir").GetString();
    EXPECT_TRUE(theOFMManager.AddTempExclusion());
    auto values = Exclusions();
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ("0x9", values[firstName].data);
    EXPECT_STREQ(firstName.c_str(), theGlobals.m_Registry.OFMTempPath);

    // A second backup with the same root changes nothing.
    CString second = Folder() + "\\Temp\\QXRHTempDir\\KBP2Temp";
    SHCreateDirectoryExA(NULL, second, NULL);
    theBackupManager.m_ProjectDataManager.m_csWorkFolder = second;
    // FALSE here says that nothing was added, not that something failed: KBP2Temp has the same
    // root as KBP1Temp, and that name is already excluded.
    EXPECT_FALSE(theOFMManager.AddTempExclusion());
    EXPECT_EQ(1u, Exclusions().size());

    // Another root (a later program run): the old value goes, the new one comes.
    CString moved = Folder() + "\\Other";
    SHCreateDirectoryExA(NULL, moved, NULL);
    // This path is expected as the value name in full, with no last part taken off.
    theBackupManager.m_ProjectDataManager.m_csWorkFolder = moved;
    const std::string movedName = COFMManager::GetExclusionName(moved).GetString();
    EXPECT_TRUE(theOFMManager.AddTempExclusion());
    values = Exclusions();
    // A count of one shows that the old root's value was removed and not merely joined by the new
    // one.
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ("0x9", values[movedName].data);
    EXPECT_STREQ(movedName.c_str(), theGlobals.m_Registry.OFMTempPath);
    // The setting is kept for the next program run.
    auto settings = qxtest::RegQuery(std::string("HKCU\\") + kUserKey + "\\" +
                                     theGlobals.m_Registry.GetMainKeyPath().GetString());
    EXPECT_EQ(movedName, settings["OFMTempPath"].data);
}

}  // namespace
