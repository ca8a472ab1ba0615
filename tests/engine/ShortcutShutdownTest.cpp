/*
 * Tests the engine's services around a backup: the desktop-style shortcut that starts a job,
 * switching the computer off, and suspending the CD autorun setting. Shortcuts and registry values
 * are really written and then read back by separate means, the shell's link object and a registry
 * query. Shutdown calls go to a recorder put in place of the engine's outside actions, so no
 * process is ended and the computer stays on. The settings and the Windows 9x flag that steer
 * these services are global, so the fixture saves them before a test and puts them back after it.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CBackupManager.h"
#include "COutsideActions.h"
#include "EngineTestFixture.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

// The same key in two spellings: the first is relative to HKEY_LOCAL_MACHINE for the registry
// functions, the second carries the root's short name for RegQuery. They have to change together.
const char kCdromKey[] = "SYSTEM\\CurrentControlSet\\Services\\Cdrom";
const char kCdromKeyFull[] = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Cdrom";

// The settings these services read, put back after each test.
class EngineServices : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        m_verifyType = theGlobals.m_Registry.VerifyType;
        m_disableAuto = theGlobals.m_Registry.CDWXP_DisableAutoNotification;
        m_bWin9x = theGlobals.m_bWin9x;
    }
    void TearDown() override
    {
        theGlobals.m_Registry.VerifyType = m_verifyType;
        theGlobals.m_Registry.CDWXP_DisableAutoNotification = m_disableAuto;
        theGlobals.m_bWin9x = m_bWin9x;
        // Cleared here so that a test which stops between switching autorun off and restoring it
        // does not leave the flag set for the next one.
        theBackupManager.m_bCDAutorunChanged = FALSE;
        EngineTestFixture::TearDown();
    }

private:
    int m_verifyType = 0;
    int m_disableAuto = 0;
    BOOL m_bWin9x = FALSE;
};

// What the shell's own link object reads back from a .lnk file.
struct LinkFields
{
    std::string path, arguments, workingDirectory, iconLocation;
    // Starts at -1 because 0 is the index the test expects; an index that was never read then
    // shows up as wrong.
    int iconIndex = -1;
};

// Loads the file through the shell's link object and copies its fields out. The caller must have
// initialized COM on this thread. On false the fields are not filled, and the objects obtained are
// released on either result.
bool ReadLink(const CString& file, LinkFields& fields)
{
    IShellLinkA* pLink = NULL;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&pLink))))
        return false;
    IPersistFile* pFile = NULL;
    bool ok = SUCCEEDED(pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile)));
    if (ok) {
        // IPersistFile takes wide paths only, so the ANSI name is converted first.
        wchar_t wide[MAX_PATH];
        ::MultiByteToWideChar(CP_ACP, 0, file, -1, wide, MAX_PATH);
        ok = SUCCEEDED(pFile->Load(wide, STGM_READ));
        pFile->Release();
    }
    if (ok) {
        char text[MAX_PATH * 2] = "";
        // The raw path is the one stored in the link, with environment variables left unexpanded.
        // The same buffer serves all the getters, so each result is copied out before the next
        // call.
        pLink->GetPath(text, sizeof(text), NULL, SLGP_RAWPATH);
        fields.path = text;
        pLink->GetArguments(text, sizeof(text));
        fields.arguments = text;
        pLink->GetWorkingDirectory(text, sizeof(text));
        fields.workingDirectory = text;
        pLink->GetIconLocation(text, sizeof(text), &fields.iconIndex);
        fields.iconLocation = text;
    }
    pLink->Release();
    return ok;
}

std::string ProgramPath()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    return path;
}

// The arguments depend on the job's name and on VerifyType: 0 adds nothing, 2 adds -novalidate.
// The name is put in quotes, so "Weekly docs" stays one argument.
TEST_F(EngineServices, JobShortcutStartsTheProgramWithTheJob)
{
    ::CoInitialize(NULL);
    const std::string program = ProgramPath();
    const std::string folder = program.substr(0, program.rfind('\\'));
    struct Case
    {
        const char* job;
        int verifyType;
        const char* wantArguments;
    };
    const Case kCases[] = {
        {"Nightly", 0, "-e -job \"Nightly\""},
        {"Weekly docs", 2, "-e -job \"Weekly docs\" -novalidate"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.job);
        theGlobals.m_Registry.VerifyType = c.verifyType;
        // Without its closing backslash the folder gets one.
        EXPECT_TRUE(theBackupManager.CreateJobShortCut(c.job, Folder()));
        LinkFields link;
        ASSERT_TRUE(ReadLink(Folder() + "\\" + c.job + ".lnk", link));
        // Paths are compared without regard to case, as Windows treats them; the arguments have to
        // match exactly.
        EXPECT_STRCASEEQ(program.c_str(), link.path.c_str());
        EXPECT_EQ(c.wantArguments, link.arguments);
        EXPECT_STRCASEEQ(folder.c_str(), link.workingDirectory.c_str());
        EXPECT_STRCASEEQ(program.c_str(), link.iconLocation.c_str());
        EXPECT_EQ(0, link.iconIndex);
    }

    // An existing file is left as it is.
    const CString existing = Folder() + "\\Kept.lnk";
    // The content is deliberately no link, so an overwritten file would show. The call still
    // returns TRUE, and it passes the folder with its closing backslash, the form the loop above
    // leaves out.
    qxtest::WriteFileBytes(existing.GetString(), "not a link");
    EXPECT_TRUE(theBackupManager.CreateJobShortCut("Kept", Folder() + "\\"));
    EXPECT_EQ("not a link", qxtest::ReadFileBytes(existing.GetString()));

    // A name that would leave the folder is refused.
    EXPECT_FALSE(theBackupManager.CreateJobShortCut("..\\Escaped", Folder() + "\\Sub"));
    // From Folder()\Sub the name ..\Escaped would end up as Folder()\Escaped.lnk, so that is the
    // place to look.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(Folder() + "\\Escaped.lnk"));
    ::CoUninitialize();
}

// Records instead of ending processes or switching the computer off.
class RecordedShutdown : public COutsideActions
{
public:
    // Answers TRUE, so the calling code goes on as if the process had really ended.
    BOOL EndProcess(DWORD processId, UINT exitCode) override
    {
        ended.push_back({processId, exitCode});
        return TRUE;
    }
    BOOL ExitSystem(UINT flags, DWORD reason) override
    {
        exits.push_back({flags, reason});
        return TRUE;
    }
    std::vector<std::pair<DWORD, UINT>> ended;
    std::vector<std::pair<UINT, DWORD>> exits;
};

// Process IDs of the running shells, compared by file name without regard to case. If no snapshot
// can be taken, the loop does not start and the set is empty.
std::set<DWORD> ExplorerProcesses()
{
    std::set<DWORD> ids;
    HANDLE hSnap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the structure's size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32First(hSnap, &entry); more; more = ::Process32Next(hSnap, &entry)) {
        if (_stricmp(entry.szExeFile, "explorer.exe") == 0)
            ids.insert(entry.th32ProcessID);
    }
    ::CloseHandle(hSnap);
    return ids;
}

// Reads the privilege from the test process's own token. A token that cannot be opened or read, or
// that lacks the privilege, counts as not enabled.
bool ShutdownPrivilegeEnabled()
{
    HANDLE hToken = NULL;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return false;
    // The number behind a privilege name is local to the machine and may change with a restart, so
    // it is looked up instead of being written down.
    LUID luid;
    ::LookupPrivilegeValueA(NULL, SE_SHUTDOWN_NAME, &luid);
    std::vector<BYTE> buffer(4096);
    DWORD size = 0;
    bool enabled = false;
    if (::GetTokenInformation(hToken, TokenPrivileges, buffer.data(), (DWORD)buffer.size(), &size)) {
        const TOKEN_PRIVILEGES* pPrivileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
        for (DWORD i = 0; i < pPrivileges->PrivilegeCount; i++) {
            const LUID_AND_ATTRIBUTES& p = pPrivileges->Privileges[i];
            if (p.Luid.LowPart == luid.LowPart && p.Luid.HighPart == luid.HighPart)
                enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    ::CloseHandle(hToken);
    return enabled;
}

TEST_F(EngineServices, ShutdownEnablesThePrivilegeAndSwitchesOffByForce)
{
    RecordedShutdown recorder;
    COutsideActions* previous = SetOutsideActions(&recorder);
    theGlobals.m_bWin9x = FALSE;
    theBackupManager.ShutdownComputer();
    // The recorder is a local object, so the previous actions go back before the first ASSERT can
    // leave the function.
    SetOutsideActions(previous);

    const UINT kForcedPowerOff = EWX_SHUTDOWN | EWX_FORCE | EWX_POWEROFF;
    ASSERT_EQ(1u, recorder.exits.size());
    // 1 for shutdown, 4 for force and 8 for power off add up to 13, or 0xD.
    EXPECT_EQ(0xDu, kForcedPowerOff);
    EXPECT_EQ(kForcedPowerOff, recorder.exits[0].first);
    EXPECT_EQ(0u, recorder.exits[0].second);
    EXPECT_TRUE(recorder.ended.empty());
    // The engine changes the real token even though the exit itself is only recorded.
    EXPECT_TRUE(ShutdownPrivilegeEnabled());
}

TEST_F(EngineServices, Windows9xShutdownEndsTheShellFirstWhenForced)
{
    struct Case
    {
        const char* name;
        UINT flags;
        bool endsShell;
    };
    const Case kCases[] = {
        {"forced", EWX_SHUTDOWN | EWX_FORCE | EWX_POWEROFF, true},
        {"not forced", EWX_SHUTDOWN, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Taken just before the call, so it can be compared with what the call ends. With no
        // Explorer running both sets are empty and the check still holds.
        const std::set<DWORD> explorers = ExplorerProcesses();
        RecordedShutdown recorder;
        COutsideActions* previous = SetOutsideActions(&recorder);
        EXPECT_TRUE(ShutdownWin9x(c.flags));
        SetOutsideActions(previous);

        std::set<DWORD> ended;
        for (const auto& e : recorder.ended) {
            EXPECT_EQ(1u, e.second);
            ended.insert(e.first);
        }
        // Without force the shell is left alone and the expected set is empty; the exit request
        // follows in both rows.
        EXPECT_EQ(c.endsShell ? explorers : std::set<DWORD>(), ended);
        ASSERT_EQ(1u, recorder.exits.size());
        EXPECT_EQ(c.flags, recorder.exits[0].first);
    }

    // The engine takes this road on Windows 9x.
    RecordedShutdown recorder;
    COutsideActions* previous = SetOutsideActions(&recorder);
    theGlobals.m_bWin9x = TRUE;
    theBackupManager.ShutdownComputer();
    SetOutsideActions(previous);
    // The count alone is compared here; which processes are ended has been checked in the rows
    // above.
    EXPECT_EQ(ExplorerProcesses().size(), recorder.ended.size());
    ASSERT_EQ(1u, recorder.exits.size());
}

TEST_F(EngineServices, CDAutorunIsSwitchedOffAndPutBackAsItWas)
{
    qxtest::SavedKey saved(HKEY_LOCAL_MACHINE, kCdromKey, 0);
    HKEY hKey = NULL;
    // Creates the key where it does not exist, because setValue below merely opens it.
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_LOCAL_MACHINE, kCdromKey, &hKey));
    ::RegCloseKey(hKey);
    auto setValue = [](DWORD value) {
        HKEY h = NULL;
        ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCdromKey, 0, KEY_SET_VALUE, &h);
        ::RegSetValueExA(h, "Autorun", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        ::RegCloseKey(h);
    };
    auto query = [] {
        auto values = qxtest::RegQuery(kCdromKeyFull);
        auto it = values.find("Autorun");
        return it == values.end() ? std::string("<none>") : it->second.type + " " + it->second.data;
    };

    struct Case
    {
        const char* name;
        int setting;
        long before;  // -1: no value
        // The number DisableCDAutorun returns is the value it found. It is 0 for a missing value
        // and also when the setting is off, so the return value alone does not tell these apart.
        DWORD wantRead;
        const char* wantWhileRunning;
        const char* wantAfter;
    };
    const Case kCases[] = {
        {"on", 1, 1, 1, "REG_DWORD 0x0", "REG_DWORD 0x1"},
        {"another number comes back", 1, 0x95, 0x95, "REG_DWORD 0x0", "REG_DWORD 0x95"},
        {"a missing value stays missing", 1, -1, 0, "REG_DWORD 0x0", "<none>"},
        {"the setting is off", 0, 1, 0, "REG_DWORD 0x1", "REG_DWORD 0x1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ::RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kCdromKey, "Autorun");
        // The value was deleted just above, so a row with -1 starts without one, whatever the row
        // before it left.
        if (c.before >= 0)
            setValue(static_cast<DWORD>(c.before));
        theGlobals.m_Registry.CDWXP_DisableAutoNotification = c.setting;
        EXPECT_EQ(c.wantRead, theBackupManager.DisableCDAutorun());
        EXPECT_EQ(c.wantWhileRunning, query());
        // Puts back what the preceding DisableCDAutorun found: 0x95 returns as 0x95, not as 1, and
        // a value that was not there is removed again instead of staying at 0.
        theBackupManager.RestoreCDAutorun();
        EXPECT_EQ(c.wantAfter, query());
    }
}

// On Windows 9x the engine shows a message and changes nothing. The answer is queued before the
// call so that the prompt is closed, and the flag stays FALSE because there is nothing to restore.
TEST_F(EngineServices, CDAutorunOnWindows9xOnlySaysSo)
{
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    theGlobals.m_Registry.CDWXP_DisableAutoNotification = 1;
    theGlobals.m_bWin9x = TRUE;
    EXPECT_EQ(0u, theBackupManager.DisableCDAutorun());
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ("Not enabled : CD Auto Insert Functions", prompts.Seen()[0].text);
    EXPECT_FALSE(theBackupManager.m_bCDAutorunChanged);
}

}  // namespace
