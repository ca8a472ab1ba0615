// The desktop shortcut of a job, switching the computer off after a run, and
// the CD auto-insert notification while the program runs.
#include "CBackupManager.h"
#include "SystemLibrary.h"

#include <tlhelp32.h>

#include "COutsideActions.h"
#include "CGlobals.h"
#include "CRegistry.h"
#include "CShellLink.h"
#include "CShellLinkInfo.h"
#include "CTraceScope.h"
#include "ScopedHandle.h"

namespace {

const int kVerifyNone = 2;  // VerifyType: the run skips its validation
const char kCdromKey[] = "SYSTEM\\CurrentControlSet\\Services\\Cdrom";
const char kAutorunValue[] = "Autorun";
const UINT kShutdownFlags = EWX_SHUTDOWN | EWX_FORCE | EWX_POWEROFF;

// GetModuleFileNameA returns the full buffer size when the path was cut off, so a result of
// MAX_PATH counts as failure, like 0. Both give an empty string.
CString ProgramPath()
{
    char path[MAX_PATH] = "";
    DWORD n = ::GetModuleFileNameA(NULL, path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? CString(path) : CString();
}

CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash);
}

}  // namespace

// Builds a link that starts this program with the job's name. An existing file of that name counts
// as success and is left as it is.
BOOL CBackupManager::CreateJobShortCut(CString jobName, CString folder)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::CreateJobShortCut");
    // The name becomes a file name in the folder: it must not lead out of it.
    if (CProjectDataManager::CheckJobName(jobName) != 0)
        return FALSE;
    CString path = folder;
    if (path.IsEmpty() || path.Right(1) != "\\")
        path += "\\";
    path += jobName + ".lnk";
    if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return TRUE;

    const CString program = ProgramPath();
    CShellLinkInfo info;
    // The quotes keep a program path with blanks in one piece; the icon location below takes the
    // bare path. A job "Daily" without validation gets the arguments -e -job "Daily" -novalidate.
    info.m_strTarget = "\"" + program + "\"";
    info.m_strArguments = "-e -job \"" + jobName + "\"";
    if (theGlobals.m_Registry.VerifyType == kVerifyNone)
        info.m_strArguments += " -novalidate";
    info.m_strIconLocation = program;
    info.m_nIconIndex = 0;
    info.m_strWorkingDirectory = FolderOf(program);
    CShellLink link;
    return link.Create(info) && link.Save(path);
}

// Without EWX_FORCE the request goes straight to the system. With it, the shell's processes are
// ended first, and if the process list cannot be read the function returns FALSE without asking
// for a shutdown.
BOOL ShutdownWin9x(UINT flags)
{
    COutsideActions& outside = GetOutsideActions();
    if (!(flags & EWX_FORCE))
        return outside.ExitSystem(flags, 0);

    // Looked up by name: Windows NT 4 has no Toolhelp functions.
    typedef HANDLE(WINAPI * SnapshotFn)(DWORD, DWORD);
    typedef BOOL(WINAPI * WalkFn)(HANDLE, LPPROCESSENTRY32);
    CScopedModule kernel(LoadSystemLibrary("Kernel32.DLL"));
    if (!kernel.IsValid())
        return FALSE;
    auto snapshot = reinterpret_cast<SnapshotFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel.Get(), "CreateToolhelp32Snapshot")));
    auto first = reinterpret_cast<WalkFn>(reinterpret_cast<void*>(::GetProcAddress(kernel.Get(), "Process32First")));
    auto next = reinterpret_cast<WalkFn>(reinterpret_cast<void*>(::GetProcAddress(kernel.Get(), "Process32Next")));
    if (snapshot == NULL || first == NULL || next == NULL)
        return FALSE;
    CScopedFile processes(snapshot(TH32CS_SNAPPROCESS, 0));
    if (!processes.IsValid())
        return FALSE;

    // The shell would hold the shutdown up.
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the structure carries its own size.
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = first(processes.Get(), &entry); bMore; bMore = next(processes.Get(), &entry)) {
        // The entry may hold a full path or a bare name. Both "C:\WINDOWS\EXPLORER.EXE" and
        // "explorer.exe" come down to the file name, compared without case.
        const char* name = strrchr(entry.szExeFile, '\\');
        name = name != NULL ? name + 1 : entry.szExeFile;
        if (_stricmp(name, "explorer.exe") == 0)
            outside.EndProcess(entry.th32ProcessID, 1);
    }
    processes.Close();
    // The looked-up functions belong to this module, so it is released only after the walk is
    // over.
    kernel.Close();
    return outside.ExitSystem(flags, 0);
}

// Windows NT and its successors let a process shut the system down only with the shutdown
// privilege enabled in its token, and it is normally held but disabled. If enabling it fails, the
// shutdown is still requested and the system decides.
void CBackupManager::ShutdownComputer()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::ShutdownComputer");
    if (theGlobals.m_bWin9x) {
        ShutdownWin9x(kShutdownFlags);
        return;
    }
    HANDLE hToken = INVALID_HANDLE_VALUE;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &hToken)) {
        CScopedFile token(hToken);
        TOKEN_PRIVILEGES privileges = {};
        if (::LookupPrivilegeValueA(NULL, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) {
            privileges.PrivilegeCount = 1;
            privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
            ::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, NULL, NULL);
        }
    }
    GetOutsideActions().ExitSystem(kShutdownFlags, 0);
}

// Writes 0 to the Autorun value and keeps in three members what RestoreCDAutorun needs: whether
// the value existed, what it was, and whether the write succeeded. Returns the old value, or 0 if
// there was none or nothing was touched.
DWORD CBackupManager::DisableCDAutorun()
{
    if (theGlobals.m_Registry.CDWXP_DisableAutoNotification == 0)
        return 0;
    if (theGlobals.m_bWin9x) {
        ShowMessage(CString("Not enabled : CD Auto Insert Functions"));
        return 0;
    }
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.VerifyKey(HKEY_LOCAL_MACHINE, kCdromKey, KEY_ALL_ACCESS) ||
        !reg.Open(HKEY_LOCAL_MACHINE, kCdromKey, KEY_ALL_ACCESS))
        return 0;
    DWORD value = 0;
    // A missing value must be told apart from a stored 0. An old value of 1 is later written back
    // as 1, while a missing one is deleted again.
    m_bCDAutorunExisted = reg.Read(kAutorunValue, value);
    if (!m_bCDAutorunExisted)
        value = 0;
    m_dwCDAutorun = value;
    m_bCDAutorunChanged = reg.Write(kAutorunValue, static_cast<DWORD>(0));
    reg.Close();
    return value;
}

void CBackupManager::RestoreCDAutorun()
{
    // Only what the start changed is put back, as it was.
    if (!m_bCDAutorunChanged || theGlobals.m_Registry.CDWXP_DisableAutoNotification == 0 || theGlobals.m_bWin9x)
        return;
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.VerifyKey(HKEY_LOCAL_MACHINE, kCdromKey, KEY_ALL_ACCESS) ||
        !reg.Open(HKEY_LOCAL_MACHINE, kCdromKey, KEY_ALL_ACCESS))
        return;
    if (m_bCDAutorunExisted)
        reg.Write(kAutorunValue, m_dwCDAutorun);
    else
        reg.DeleteValue(kAutorunValue);
    reg.Close();
    // Cleared only after the key could be opened, so a further call does nothing, while one that
    // failed to open the key can be repeated.
    m_bCDAutorunChanged = FALSE;
}
