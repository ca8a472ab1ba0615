/*
 * Finds the OFMFsDrv service and its control program, runs that program hidden, and adds folders
 * to the driver's exclusion list in the registry. Detect comes first: it works out m_strCtrlPath,
 * and RunControl, which QueryStatus, Sync and Unsyn go through, returns FALSE while that path is
 * empty. The exclusion methods write straight to the registry, and AddTempExclusion also remembers
 * its last entry in the settings so that a later call can replace it.
 */
#include "COFMManager.h"

#include <shlwapi.h>

#include <vector>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CRegistry.h"
#include "ScopedHandle.h"

COFMManager theOFMManager;

namespace {

const char kServiceName[] = "OFMFsDrv";
const char kServiceKey[] = "System\\CurrentControlSet\\Services\\OFMFsDrv";
const char kAppPathKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OFMWin.exe";
const char kProductServiceKey[] = "SYSTEM\\CurrentControlSet\\Services\\OpenFileManager";
const char kExclusionKey[] = "SYSTEM\\CurrentControlSet\\Services\\OFMFsDrv\\Parameters\\GroupList\\All Devices";
const char kControlProgram[] = "ofmctrl.exe";
const char kControlFolder[] = "NT\\i386";
const char kWorkRootName[] = "QXRHTempDir";
const DWORD kExcluded = 9;

void Trace(const CString& text)
{
    if (theGlobals.m_pLogger)
        theGlobals.m_pLogger->Log(CLogger::LOG_INFO, text);
}

CString WithBackslash(const CString& path)
{
    return path.Right(1) == "\\" ? path : path + "\\";
}

// Only an absolute path counts: a relative one would depend on the current folder.
BOOL IsExistingFolder(const CString& path)
{
    if (path.IsEmpty() || ::PathIsRelativeA(path))
        return FALSE;
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

BOOL ReadText(LPCSTR key, LPCSTR name, CString& value)
{
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.Open(HKEY_LOCAL_MACHINE, key, KEY_READ))
        return FALSE;
    return reg.Read(name, value);
}

// A service's image path may be quoted and carry arguments, or hold
// environment variables.
CString ImagePathFile(CString image)
{
    image.Trim();
    if (image.Left(1) == "\"") {
        // The search starts after the opening quote: "C:\OFM\svc.exe" -run gives C:\OFM\svc.exe,
        // and without a closing quote all the text after the first is kept.
        int end = image.Find('"', 1);
        image = end > 0 ? image.Mid(1, end - 1) : image.Mid(1);
    }
    char expanded[MAX_PATH] = "";
    DWORD n = ::ExpandEnvironmentStringsA(image, expanded, MAX_PATH);
    // The count includes the terminator; more than MAX_PATH means the result did not fit, and the
    // text stays unexpanded.
    if (n > 0 && n <= MAX_PATH)
        image = expanded;
    return image;
}

}  // namespace

COFMManager::COFMManager() : m_bActive(FALSE), m_bInstalled(FALSE), m_strServiceKey(kServiceKey)
{
}

COFMManager::~COFMManager()
{
}

void COFMManager::Detect()
{
    m_bActive = FALSE;
    m_bInstalled = FALSE;
    m_strFolder.Empty();
    {
        CRegistry reg(HKEY_LOCAL_MACHINE);
        if (!reg.VerifyKey(HKEY_LOCAL_MACHINE, m_strServiceKey, KEY_READ))
            return;
    }
    m_bInstalled = TRUE;

    // The App Paths folder wins over the service's image path.
    if (ReadText(kAppPathKey, "Path", m_strFolder) && IsExistingFolder(m_strFolder))
        m_strFolder = WithBackslash(m_strFolder) + kControlFolder;
    // Reached with the App Paths folder plus NT\i386 or with whatever failed above; if that is no
    // existing folder, the folder of the product service's program is used instead.
    if (!IsExistingFolder(m_strFolder)) {
        CString image;
        if (ReadText(kProductServiceKey, "ImagePath", image)) {
            image = ImagePathFile(image);
            int slash = image.ReverseFind('\\');
            m_strFolder = slash >= 0 ? image.Left(slash) : CString();
        }
    }
    if (IsExistingFolder(m_strFolder))
        m_strCtrlPath = WithBackslash(m_strFolder) + kControlProgram;
    else
        m_bInstalled = FALSE;
}

BOOL COFMManager::IsInstalled()
{
    return m_bInstalled;
}

// A service that is missing or cannot be queried counts as not running, and so do the starting and
// stopping states.
BOOL COFMManager::IsDriverRunning()
{
    CScopedService manager(::OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT));
    if (!manager.IsValid())
        return FALSE;
    CScopedService service(::OpenServiceA(manager.Get(), kServiceName, SERVICE_QUERY_STATUS));
    if (!service.IsValid())
        return FALSE;
    SERVICE_STATUS status = {};
    if (!::QueryServiceStatus(service.Get(), &status))
        return FALSE;
    return status.dwCurrentState == SERVICE_RUNNING;
}

// TRUE means that the program was started and the wait for it is over, whatever its exit code. The
// wait has no time limit, so the caller is blocked until then. exitCode keeps the caller's value
// when the code cannot be read.
BOOL COFMManager::RunControl(LPCSTR arguments, DWORD* exitCode)
{
    if (m_strCtrlPath.IsEmpty())
        return FALSE;
    CString commandLine = "\"" + m_strCtrlPath + "\"" + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    // CreateProcess may write into its command line.
    std::vector<char> line(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);
    if (!::CreateProcessA(m_strCtrlPath, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return FALSE;
    CScopedKernelHandle hProcess(process.hProcess);
    CScopedKernelHandle hThread(process.hThread);
    ::WaitForSingleObject(hProcess.Get(), INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(hProcess.Get(), &code)) {
        *exitCode = code;
        CString text;
        text.Format("Exit code : %lu", code);
        Trace(text);
    }
    return TRUE;
}

// Maps exit code 0 to status 0, 2 to 1 and any other to 2; status is untouched when the program
// cannot be run.
BOOL COFMManager::QueryStatus(int* status)
{
    // No exit code counts as unknown, like any code but 0 and 2.
    DWORD code = 1;
    if (!RunControl(" status -q", &code))
        return FALSE;
    *status = code == 0 ? 0 : code == 2 ? 1 : 2;
    CString text;
    text.Format("OFM Status : %d", *status);
    Trace(text);
    return TRUE;
}

BOOL COFMManager::Sync()
{
    DWORD code = 0;
    return RunControl(" sync -p", &code);
}

BOOL COFMManager::Unsyn()
{
    DWORD code = 0;
    return RunControl(" unsync -p", &code);
}

// Drops the drive, as the list is for all devices: "C:\Temp\Work\" becomes "\Temp\Work". The
// length test leaves a root such as "C:\" whole, which gives "\". A path without a root is used
// whole behind the backslash.
CString COFMManager::GetExclusionName(const CString& folder)
{
    CString path = folder;
    if (path.GetLength() > 3 && path.Right(1) == "\\")
        path = path.Left(path.GetLength() - 1);
    LPCSTR rest = ::PathSkipRootA(path);
    return CString("\\") + (rest != NULL ? rest : (LPCSTR)path);
}

BOOL COFMManager::AddFolderExclusion(const CString* folder)
{
    if (folder == NULL)
        return FALSE;
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.Open(HKEY_LOCAL_MACHINE, kExclusionKey, KEY_READ | KEY_WRITE))
        return FALSE;
    const CString name = GetExclusionName(*folder);
    if (!reg.VerifyValue(name))
        reg.Write(name, kExcluded);
    return TRUE;
}

// TRUE only when a new entry was written; an entry that is already there gives FALSE.
BOOL COFMManager::AddTempExclusion()
{
    if (!theBackupManager.IsOFMActive())
        return FALSE;
    // All work folders share the root that ends in "QXRHTempDir": excluding
    // it once covers every run.
    CString path = theBackupManager.m_ProjectDataManager.GetWorkFolder();
    CString upper = path;
    upper.MakeUpper();
    CString rootName = kWorkRootName;
    rootName.MakeUpper();
    // Upper-casing leaves the length alone, so a position found in upper fits path too: in
    // "C:\Temp\QXRHTempDir\Run1" the name is at 8, and the first 8 + 11 characters give
    // "C:\Temp\QXRHTempDir".
    int at = upper.Find(rootName);
    if (at >= 0)
        path = path.Left(at + rootName.GetLength());

    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.Open(HKEY_LOCAL_MACHINE, kExclusionKey, KEY_READ | KEY_WRITE))
        return FALSE;
    const CString name = GetExclusionName(path);
    if (reg.VerifyValue(name))
        return FALSE;
    CMRegistryData& settings = theGlobals.m_Registry;
    // The entry of an earlier work root goes first, so the list does not collect old folders.
    if (!settings.OFMTempPath.IsEmpty() && reg.VerifyValue(settings.OFMTempPath))
        reg.DeleteValue(settings.OFMTempPath);
    if (!reg.Write(name, kExcluded))
        return FALSE;
    // Remembered only after the write succeeded, in memory and under the user's key, so the next
    // change of root finds the entry to delete.
    settings.OFMTempPath = name;
    CRegistry main(HKEY_CURRENT_USER);
    if (main.CreateKey(HKEY_CURRENT_USER, settings.GetMainKeyPath()))
        main.Write("OFMTempPath", name);
    return TRUE;
}
