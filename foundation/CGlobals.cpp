// Construction, resources, the trace log's start, folders, help, web and shell.
#include "CGlobals.h"
#include "SystemLibrary.h"

#include <afxwin.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <string>
#include "CColorScheme.h"
#include "CDateTimeFormat.h"
#include "CLogFileSink.h"
#include "CLogger.h"
#include "COSVersion.h"
#include "COutsideActions.h"
#include "FileFunctions.h"

namespace {

const UINT kButtonImagesBitmap = 2083;
const COLORREF kButtonImagesMask = RGB(255, 0, 255);
const int kButtonImageWidth = 16;
const UINT kSelectFolderString = 16;
const int kLogBufferSize = 8192;
const char kLogLineFormat[] = "%#06x : %#04x : %s : %12s : %s\n";

// The modules whose version the log header lists, from the program folder.
const char* const kLoggedModules[] = {
    "KelvaneAFX.dll", "KelvaneCtl.dll", "KelvaneFTP.dll", "KInet.dll", "QXRPages.dll",
    "QXRLang.dll", "KelvaneUpdateA.exe", "KCrash.exe",
};

// While this is set, GetSHGetFolderPath hands it out ahead of the looked-up function.
PFNSHGETFOLDERPATHA g_pfnOverride = NULL;

}  // namespace

CGlobals::CGlobals()
    : m_pLogger(NULL),
      m_bNT4OrOlder(FALSE),
      m_bNT(FALSE),
      m_bWin2000OrLater(FALSE),
      m_bWin9x(FALSE),
      m_bWinME(FALSE),
      m_bWinXP(FALSE),
      m_bWinServer2003(FALSE),
      m_bWinXPOrLater(FALSE),
      m_bServerEdition(FALSE),
      m_bVerboseLog(FALSE),
      m_hImageList(NULL)
{
    // Only work that needs neither settings nor resources is done here; LoadResources and StartLog
    // are separate calls.
    InitHelpFile();
    DetectOS();
}

CGlobals::~CGlobals()
{
    FreeResources();
}

void CGlobals::InitHelpFile()
{
    m_bVerboseLog = FALSE;
    m_strHelpFile = "help.chm";
}

// Fills the OS texts and the server flag from COSVersion, and the platform flags from a separate
// GetVersionExA call, so one part can fail without the other.
void CGlobals::DetectOS()
{
    m_bServerEdition = FALSE;
    OSVersionRecord rec;
    memset(&rec, 0, sizeof(rec));
    if (COSVersion::GetOSVersionInfo(rec)) {
        BOOL server = FALSE;
        m_strEmulatedOS = "Emulated OS: " + COSVersion::GetOSDescription(rec, TRUE, &server);
        m_strUnderlyingOS = "Underlying OS: " + COSVersion::GetOSDescription(rec, FALSE);
        m_bServerEdition = server;
    } else {
        m_strEmulatedOS = "Failed in call to GetOSVersion\n";
        m_strUnderlyingOS = m_strEmulatedOS;
    }

    OSVERSIONINFOA vi = {};
    // GetVersionExA needs the size to know which structure it gets. If the call fails, the zeroed
    // platform id matches neither NT nor Windows 9x and all the platform flags below become FALSE.
    vi.dwOSVersionInfoSize = sizeof(vi);
    ::GetVersionExA(&vi);
    bool nt = vi.dwPlatformId == VER_PLATFORM_WIN32_NT;
    bool win9x = vi.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    m_bNT = nt;
    m_bNT4OrOlder = nt && vi.dwMajorVersion <= 4;
    // The flags overlap: version 5.1 on NT sets m_bNT, m_bWin2000OrLater, m_bWinXP and
    // m_bWinXPOrLater; version 6.0 sets the same ones except m_bWinXP.
    m_bWin2000OrLater = nt && vi.dwMajorVersion >= 5;
    m_bWin9x = win9x;
    m_bWinME = win9x && vi.dwMajorVersion == 4 && vi.dwMinorVersion == 90;
    m_bWinXP = nt && vi.dwMajorVersion == 5 && vi.dwMinorVersion == 1;
    m_bWinServer2003 = nt && vi.dwMajorVersion == 5 && vi.dwMinorVersion == 2;
    // Every later version counts as "XP or later" too.
    m_bWinXPOrLater = nt && (vi.dwMajorVersion > 5 || (vi.dwMajorVersion == 5 && vi.dwMinorVersion >= 1));
}

// The program folder in m_Registry must be set before this runs, because the two module paths are
// built from it here and do not follow a later change.
void CGlobals::LoadResources()
{
    theColors.LoadColors();
    theDateTimeFormat.Load();
    m_strResourceModule = GetProgramFilePath("QXRLang.dll");
    m_strPagesModule = GetProgramFilePath("QXRPages.dll");

    HBITMAP hBitmap = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(),
                                                        MAKEINTRESOURCEA(kButtonImagesBitmap), IMAGE_BITMAP, 0,
                                                        0, LR_CREATEDIBSECTION));
    if (hBitmap) {
        // A repeated call replaces the old list; if the bitmap cannot be loaded, the old list
        // stays in use.
        if (m_hImageList)
            ImageList_Destroy(m_hImageList);
        BITMAP bm = {};
        ::GetObjectA(hBitmap, sizeof(bm), &bm);
        // The bitmap is a strip of images 16 pixels wide, so one 160 pixels wide gives room for
        // 10; its height is the height of each image.
        m_hImageList = ImageList_Create(kButtonImageWidth, bm.bmHeight, ILC_COLORDDB | ILC_MASK,
                                        bm.bmWidth / kButtonImageWidth, 0);
        // Pixels in the mask colour become transparent. The list keeps its own copy of the images,
        // so the bitmap can be deleted afterwards.
        if (m_hImageList)
            ImageList_AddMasked(m_hImageList, hBitmap, kButtonImagesMask);
        ::DeleteObject(hBitmap);
    }

    m_Drives.Refresh();
    m_fontNormal.SetFont(13, FW_NORMAL, FALSE, FALSE, "Tahoma");
    m_fontLarge.SetFont(14, FW_NORMAL, FALSE, FALSE, "Tahoma");
}

// Both members are set to NULL after release, so the destructor can call this again after an
// earlier explicit call. Code that logs must allow for a NULL m_pLogger from here on.
void CGlobals::FreeResources()
{
    delete m_pLogger;
    m_pLogger = NULL;
    if (m_hImageList) {
        ImageList_Destroy(m_hImageList);
        m_hImageList = NULL;
    }
}

// The logging settings are read from m_Registry once, here; changing them later has no effect on
// the running logger until StartLog is called again.
BOOL CGlobals::StartLog(CString logFolder)
{
    if (logFolder.IsEmpty())
        logFolder = GetSpecialFolder(CSIDL_APPDATA) + "\\Brannock\\QXRZada\\logs";
    CreateFolder(logFolder);
    CString path = logFolder + "\\QXRZada.log";

    // The old logger goes before the new sink is created. If that fails, m_pLogger stays NULL and
    // the former log is not resumed.
    delete m_pLogger;
    m_pLogger = NULL;
    CLogFileSink* pSink = NULL;
    // The sink's constructor reports failure by throwing a std::string.
    try {
        pSink = new CLogFileSink(std::string(path.GetString()), kLogBufferSize);
    } catch (const std::string&) {
        return FALSE;
    }
    int trace = m_Registry.EnableAdvLogging ? 1 : 0;
    // The logger is created even when logging is switched off; then only its sink is disabled, and
    // callers still have a logger to call.
    m_pLogger = new CLogger(pSink, 2, trace);
    m_bVerboseLog = trace;
    m_pLogger->EnableSink(m_Registry.EnableLogging ? TRUE : FALSE);
    m_pLogger->m_strLineFormat = kLogLineFormat;

    m_pLogger->WriteRaw("Start Logging...");
    m_pLogger->WriteRaw("Quillmoor Zede Razuvov");
    m_pLogger->WriteRaw(m_strEmulatedOS);
    m_pLogger->WriteRaw(m_strUnderlyingOS);
    m_pLogger->WriteSeparator();
    m_pLogger->WriteModuleInfo(m_Registry.m_strProgramFile);
    for (const char* module : kLoggedModules)
        m_pLogger->WriteModuleInfo(GetProgramFilePath(module));
    char windows[MAX_PATH] = "";
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    m_pLogger->WriteModuleInfo(CString(windows) + "\\system32\\DVDRProX.dll");
    m_pLogger->WriteSeparator();
    return TRUE;
}

PFNSHGETFOLDERPATHA GetSHGetFolderPath()
{
    // Tested before the static below, so a replacement takes effect even after the real function
    // has been looked up.
    if (g_pfnOverride)
        return g_pfnOverride;
    // Looked up once and kept for the life of the process.
    static PFNSHGETFOLDERPATHA pfn = [] {
        // The system's copy by its full path; the restore stub's extracted
        // copy (a full path in its work folder) only when there is none.
        HMODULE h = LoadSystemLibrary("SHFolder.dll");
        // LoadLibraryA would search for a relative name, so only a full path is taken. The path
        // must be set before the first lookup: a NULL result is kept in the static as well and is
        // not tried again.
        if (!h && !theGlobals.m_strLibraryFallbackPath.IsEmpty() &&
            !::PathIsRelativeA(theGlobals.m_strLibraryFallbackPath))
            h = ::LoadLibraryA(theGlobals.m_strLibraryFallbackPath);
        return h ? reinterpret_cast<PFNSHGETFOLDERPATHA>(
                       reinterpret_cast<void*>(::GetProcAddress(h, "SHGetFolderPathA")))
                 : NULL;
    }();
    return pfn;
}

// After a NULL, GetSHGetFolderPath returns the pointer it has already kept, and looks one up only
// if it never did so before.
PFNSHGETFOLDERPATHA SetSHGetFolderPath(PFNSHGETFOLDERPATHA pfn)
{
    PFNSHGETFOLDERPATHA previous = g_pfnOverride;
    g_pfnOverride = pfn;
    return previous;
}

// The Windows folder has a fallback that works without the shell function; any other folder gives
// "" when that function is missing or fails.
CString CGlobals::GetSpecialFolder(int nCsidl)
{
    char path[MAX_PATH] = "";
    PFNSHGETFOLDERPATHA pfn = GetSHGetFolderPath();
    if (nCsidl == CSIDL_WINDOWS) {
        // Through the shell where it knows the folder, so that one seam
        // serves every special folder.
        if (pfn && SUCCEEDED(pfn(NULL, CSIDL_WINDOWS, NULL, 0, path)))
            return path;
        if (!::GetWindowsDirectoryA(path, MAX_PATH))
            return CString();
        return path;
    }
    if (!pfn)
        return CString();
    // The desktop (0) is asked for without the create flag.
    int csidl = nCsidl != 0 ? (nCsidl | CSIDL_FLAG_CREATE) : nCsidl;
    // The create flag makes the shell create a folder that does not exist yet: CSIDL_APPDATA,
    // 0x1A, is passed as 0x801A.
    if (FAILED(pfn(NULL, csidl, NULL, 0, path)))
        return CString();
    return path;
}

CString CGlobals::GetProgramFilePath(CString name)
{
    CString path;
    path.Format("%s\\%s", m_Registry.m_strProgramFolder.GetString(), name.GetString());
    return path;
}

// The product folder and sub are only appended to the path, not created; a caller that writes
// there must create them.
CString CGlobals::GetSharedFolder(CString sub)
{
    CString folder = GetSpecialFolder(CSIDL_PROGRAM_FILES_COMMON) + "\\Brannock RiruriV";
    if (!sub.IsEmpty())
        folder += "\\" + sub;
    return folder;
}

// Creates the Cache folder itself but not sub, which is only appended and may also be a file name.
CString CGlobals::GetCacheFolder(CString sub)
{
    CString folder = GetSpecialFolder(CSIDL_APPDATA) + "\\Brannock\\QXRZada\\Cache";
    CreateFolder(folder);
    if (!sub.IsEmpty())
        folder += "\\" + sub;
    return folder;
}

// Works as GetCacheFolder does: Data is created, sub is only appended.
CString CGlobals::GetDataFolder(CString sub)
{
    CString folder = GetSpecialFolder(CSIDL_APPDATA) + "\\Brannock\\QXRZada\\Data";
    CreateFolder(folder);
    if (!sub.IsEmpty())
        folder += "\\" + sub;
    return folder;
}

// Chooses its method by theGlobals.m_bNT4OrOlder, so DetectOS must have run before the first call.
DWORD GetLongPathNameCompat(const char* shortPath, char* longPath, DWORD size)
{
    if (theGlobals.m_bNT4OrOlder) {
        // No GetLongPathName before Windows 2000: the shell spells the path out.
        IShellFolder* pDesktop = NULL;
        if (FAILED(::SHGetDesktopFolder(&pDesktop)) || !pDesktop)
            return 0;
        // ParseDisplayName takes only wide text, so the ANSI path is converted first. The item
        // list it returns belongs to the caller and is freed below.
        WCHAR wide[MAX_PATH];
        ::MultiByteToWideChar(CP_ACP, 0, shortPath, -1, wide, MAX_PATH);
        LPITEMIDLIST pidl = NULL;
        DWORD result = 0;
        if (SUCCEEDED(pDesktop->ParseDisplayName(NULL, NULL, wide, NULL, &pidl, NULL)) && pidl) {
            char path[MAX_PATH];
            if (::SHGetPathFromIDListA(pidl, path) && size > 0) {
                lstrcpynA(longPath, path, static_cast<int>(size));
                result = static_cast<DWORD>(strlen(longPath));
                // With size 1 only the closing null fits and the length is 0; since 0 means
                // failure to the caller, 1 is returned instead.
                if (result == 0)
                    result = 1;
            }
            ::CoTaskMemFree(pidl);
        }
        pDesktop->Release();
        return result;
    }
    // Looked up at run time, so the program still starts on a system whose kernel32.dll lacks the
    // function; the result is then 0.
    typedef DWORD(WINAPI * Fn)(LPCSTR, LPSTR, DWORD);
    HMODULE hKernel = ::GetModuleHandleA("kernel32.dll");
    Fn fn = hKernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(hKernel, "GetLongPathNameA")))
                    : NULL;
    return fn ? fn(shortPath, longPath, size) : 0;
}

void CGlobals::ShowHelp(CString topic)
{
    CString path = GetProgramFilePath(m_strHelpFile);
    // HTML Help takes a page inside the file after "::/": topic "intro.htm" gives
    // "help.chm::/intro.htm" in the program folder.
    if (!topic.IsEmpty())
        path += "::/" + topic;
    GetOutsideActions().DisplayHelpTopic(::GetDesktopWindow(), path);
}

// With bShell the system's handler for the address opens it; otherwise NavigateBrowser does.
// Whatever that throws is dropped, so the caller does not learn of a failure.
void CGlobals::OpenURL(CString url, BOOL bShell)
{
    if (bShell) {
        GetOutsideActions().Execute(NULL, "open", url, NULL, SW_SHOWNORMAL);
        return;
    }
    try {
        GetOutsideActions().NavigateBrowser(url);
    } catch (...) {
    }
}

// Opens the folder itself, or the parent folder when the path is not an existing folder and its
// last part has an extension: "C:\a\b.txt" opens "C:\a". This goes by the name, so it works for a
// file that is already gone.
void CGlobals::ExploreFolder(CString path)
{
    CString folder = path;
    DWORD attr = ::GetFileAttributesA(path);
    bool isFolder = attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
    // A folder is opened as it is, even when its name has a dot in it.
    if (!isFolder && *::PathFindExtensionA(path) != '\0') {
        char buffer[MAX_PATH];
        lstrcpynA(buffer, path, MAX_PATH);
        ::PathRemoveFileSpecA(buffer);
        folder = buffer;
    }
    // The quotes keep a path with blanks together as one argument.
    GetOutsideActions().Execute(NULL, "open", "explorer", "\"" + folder + "\"", SW_SHOWNORMAL);
}

CString CGlobals::BrowseForFolder(CString title)
{
    if (title.IsEmpty())
        title.LoadString(kSelectFolderString);
    // The dialog is owned by the thread's main window; without a thread object or main window it
    // has no owner.
    CWinThread* pThread = AfxGetThread();
    CWnd* pMain = pThread ? pThread->GetMainWnd() : NULL;
    // The new dialog style is asked for only from Windows 2000 on, as decided by DetectOS.
    UINT flags = BIF_RETURNONLYFSDIRS | (m_bWin2000OrLater ? BIF_NEWDIALOGSTYLE : 0);
    return GetOutsideActions().BrowseForFolder(pMain ? pMain->GetSafeHwnd() : NULL, title, flags);
}

// The result is an index into the system's image list, not into m_hImageList.
int CGlobals::GetSysIconIndex(int kind, CString path)
{
    if (kind == 0) {
        if (path.IsEmpty())
            path = "C:\\";
    } else if (kind == 1) {
        if (path.IsEmpty())
            path = m_Registry.m_strProgramFolder;
    } else {
        return -2;
    }
    // Zeroed first, so a path the shell cannot resolve gives index 0. No attributes are passed, so
    // the shell looks at the real path, which must exist.
    SHFILEINFOA sfi = {};
    ::SHGetFileInfoA(path, 0, &sfi, sizeof(sfi), SHGFI_SYSICONINDEX);
    return sfi.iIcon;
}
