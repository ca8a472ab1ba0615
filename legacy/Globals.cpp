/*
 * Reads the system colours and Windows version once, when theGlobals is constructed, and provides
 * helpers for unique names, temporary files, folder clean-up, resources, debug output and prompts.
 * Debug output and the record of damaged members already reported share one DebugState, built on
 * first use; a named mutex guards the log lines and a separate lock guards the record. Folder
 * browsing and opening URLs are handed to GetOutsideActions. The naming helpers test what exists
 * at the time of the call and, CreateTempFolder apart, leave creating the file or folder to the
 * caller.
 */
#include "Globals.h"

#include <afxwin.h>
#include <shlobj.h>
#include <stdarg.h>
#include <stdio.h>

#include <mutex>
#include <set>
#include <string>

#include "COutsideActions.h"
#include "CSAStatusLog.h"
#include "FileFunctions.h"
#include "LegacyResource.h"

namespace extractor {

namespace {

const char kDebugMutexName[] = "Kelvane_DebugKLogMutex";
const int kDebugLineSize = 3000;

typedef HRESULT(WINAPI* PFNSHGETFOLDERPATHA)(HWND, int, HANDLE, DWORD, LPSTR);

HMODULE g_hShFolder = NULL;
std::once_flag g_shFolderOnce;

CString WithBackslash(CString folder)
{
    // An empty folder becomes "\", not an empty text.
    if (folder.IsEmpty() || folder.Right(1) != "\\")
        folder += '\\';
    return folder;
}

int ExtensionStart(const CString& path)
{
    // A dot counts only after the last backslash: "C:\a.b\file" gives -1, "C:\a.b\file.txt" gives
    // 11.
    const int dot = path.ReverseFind('.');
    const int slash = path.ReverseFind('\\');
    return dot > slash ? dot : -1;
}

bool Exists(const CString& path)
{
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

CString FreshTempName()
{
    char folder[MAX_PATH] = "";
    char name[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, folder);
    // With 0 as the number Windows creates the file to make sure the name is new. It is deleted
    // again because only the name is wanted.
    if (!::GetTempFileNameA(folder, "QXR", 0, name))
        return CString();
    ::DeleteFileA(name);
    return name;
}

struct DebugState
{
    HANDLE hMutex = ::CreateMutexA(NULL, FALSE, kDebugMutexName);
    CSAStatusLog log;
    std::mutex damagedLock;
    std::set<std::string> damaged;
    ~DebugState()
    {
        if (hMutex != NULL)
            ::CloseHandle(hMutex);
    }
};

DebugState& Debug()
{
    // A function static is built on the first call, so logging also works from the constructors of
    // other global objects.
    static DebugState state;
    return state;
}

}  // namespace

CGlobals theGlobals;

CGlobals::CGlobals()
{
    // The order must match the SysColor enumeration up to clrHotTrack, which is filled separately
    // below because its system index depends on the Windows version.
    static const int kIndexes[] = {COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNTEXT,
                                   COLOR_WINDOWFRAME, COLOR_3DDKSHADOW, COLOR_3DLIGHT, COLOR_GRAYTEXT,
                                   COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
    for (int i = 0; i < clrHotTrack; ++i)
        m_SysColors[i] = ::GetSysColor(kIndexes[i]);
    OSVERSIONINFOA vi = {sizeof(vi)};
    ::GetVersionExA(&vi);
    m_bNT = vi.dwPlatformId == VER_PLATFORM_WIN32_NT;
    m_bWin2000OrLater = m_bNT && vi.dwMajorVersion >= 5;
    m_bWin9x = vi.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    m_SysColors[clrHotTrack] = vi.dwMajorVersion >= 5 ? ::GetSysColor(COLOR_HOTLIGHT) : RGB(0, 0, 255);
    m_hFaceBrush = ::GetSysColorBrush(COLOR_BTNFACE);
}

CGlobals::~CGlobals()
{
}

CString CGlobals::GetProgramFilePath(CString name)
{
    CString path;
    path.Format("%s\\%s", m_Registry.m_strProgramFolder.GetString(), name.GetString());
    return path;
}

PFNSHGETFOLDERPATHA_ANY GetSHGetFolderPath()
{
    // The library is loaded once, even with several threads calling, and is not freed, so the
    // returned function pointer stays valid.
    std::call_once(g_shFolderOnce, [] { g_hShFolder = ::LoadLibraryA("SHFolder.dll"); });
    return g_hShFolder == NULL ? NULL : ::GetProcAddress(g_hShFolder, "SHGetFolderPathA");
}

CString CGlobals::GetSpecialFolder(int nCsidl)
{
    PFNSHGETFOLDERPATHA pfn = reinterpret_cast<PFNSHGETFOLDERPATHA>(GetSHGetFolderPath());
    if (pfn == NULL)
        return CString();
    char path[MAX_PATH] = "";
    // Id 0, the desktop, is asked for as it is; for other ids the flag creates a folder that does
    // not exist yet.
    const int id = nCsidl == 0 ? 0 : (nCsidl | CSIDL_FLAG_CREATE);
    if (FAILED(pfn(NULL, id, NULL, 0, path)))
        return CString();
    return path;
}

CString CGlobals::GetResourceURL(CString name)
{
    CString url;
    url.Format("res://%s/%s", m_Registry.m_strProgramFile.GetString(), name.GetString());
    return url;
}

CString CGlobals::FormatSize(__int64 bytes)
{
    const double kKiB = 1024.0, kMiB = 1048576.0, kGiB = 1073741824.0;
    CString text;
    // The limits belong to the smaller unit: 1024 gives "1024 Bytes", 1536 gives "1.50 KB" and
    // 1048576 gives "1024.00 KB".
    if (bytes <= 1024)
        text.Format("%d Bytes", static_cast<int>(bytes));
    else if (bytes <= 1048576)
        text.Format("%.2f KB", bytes / kKiB);
    else if (bytes <= 1073741824)
        text.Format("%.2f MB", bytes / kMiB);
    else
        text.Format("%.2f GB", bytes / kGiB);
    return text;
}

BOOL CGlobals::FindFiles(CString folder, CStringArray& out, CString mask, BOOL bFullPath)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(WithBackslash(folder) + mask, &fd);
    // FALSE means that nothing matched the mask. TRUE can still add no names, when all matches are
    // hidden, system or folders. Names are appended to what the array already holds.
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    const DWORD kSkip = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
    do {
        if ((fd.dwFileAttributes & kSkip) == 0)
            out.Add(bFullPath ? WithBackslash(folder) + fd.cFileName : CString(fd.cFileName));
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    return TRUE;
}

CString CGlobals::GetUniqueName(CString name, const CStringArray& used)
{
    auto taken = [&used](const CString& candidate) {
        for (INT_PTR i = 0; i < used.GetSize(); ++i)
            if (used.GetAt(i).CompareNoCase(candidate) == 0)
                return true;
        return false;
    };
    // Case is ignored: "Inbox" with "inbox" and "INBOX(1)" in use gives "Inbox(2)". Each try
    // starts from the original name, so the numbers don't pile up.
    CString candidate = name;
    for (int n = 1; taken(candidate); ++n)
        candidate.Format("%s(%d)", name.GetString(), n);
    return candidate;
}

CString CGlobals::CreateTempFolder(CString parent)
{
    CString fresh = FreshTempName();
    if (fresh.IsEmpty())
        return CString();
    // The temporary file name loses its extension and gains "Temp": "QXR1A2B.tmp" becomes the
    // folder "QXR1A2BTemp".
    CString name = fresh.Mid(fresh.ReverseFind('\\') + 1);
    const int dot = ExtensionStart(name);
    if (dot >= 0)
        name = name.Left(dot);
    if (parent.IsEmpty()) {
        char temp[MAX_PATH] = "";
        ::GetTempPathA(MAX_PATH, temp);
        parent = temp;
    }
    CString folder = WithBackslash(parent) + name + "Temp";
    CreateFolder(folder);
    return folder;
}

CString CGlobals::GetUniqueFileName(CString path)
{
    if (!Exists(path))
        return path;
    const int dot = ExtensionStart(path);
    const CString stem = dot >= 0 ? path.Left(dot) : path;
    const CString ext = dot >= 0 ? path.Mid(dot) : CString();
    CString candidate;
    // The number goes before the extension: "report.txt" becomes "report(1).txt", then
    // "report(2).txt".
    for (int n = 1;; ++n) {
        candidate.Format("%s(%d)%s", stem.GetString(), n, ext.GetString());
        if (!Exists(candidate))
            return candidate;
    }
}

CString CGlobals::GetNextNumberedFileName(CString path)
{
    CString candidate = path;
    CFileFind finder;
    // Here the number follows the whole name: "log.txt" becomes "log.txt.001". The finder is
    // closed before each new search.
    for (int n = 1; finder.FindFile(candidate); ++n) {
        finder.Close();
        candidate.Format("%s.%.3d", path.GetString(), n);
    }
    return candidate;
}

DWORD CGlobals::GetFileSize(CString path)
{
    HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    // A result of 0 stands for an empty file as well as for one that cannot be opened.
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    DWORD size = ::GetFileSize(h, NULL);
    ::CloseHandle(h);
    return size == INVALID_FILE_SIZE ? 0 : size;
}

CString CGlobals::BrowseForFolder(CString title)
{
    CWnd* pMain = AfxGetMainWnd();
    HWND hOwner = pMain != NULL ? pMain->GetSafeHwnd() : NULL;
    return GetOutsideActions().BrowseForFolder(hOwner, title, BIF_RETURNONLYFSDIRS);
}

CString CGlobals::LoadResourceText(CString module, CString name, CString type)
{
    // Loaded as a data file, the module gives access to its resources without its code being run.
    HMODULE h = ::LoadLibraryExA(module, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (h == NULL)
        return CString();
    // "RT_HTML" arrives as text but is a numbered resource type; other types are looked up by
    // name.
    LPCSTR resType = type == "RT_HTML" ? MAKEINTRESOURCEA(23) : type.GetString();
    CString text;
    HRSRC hRes = ::FindResourceA(h, name, resType);
    HGLOBAL hData = hRes != NULL ? ::LoadResource(h, hRes) : NULL;
    const char* p = hData != NULL ? static_cast<const char*>(::LockResource(hData)) : NULL;
    if (p != NULL) {
        const DWORD size = ::SizeofResource(h, hRes);
        // Resource data need not end in a zero, so its size limits the search for one. The text is
        // copied before the module is freed.
        text = CString(p, static_cast<int>(strnlen(p, size)));
    }
    ::FreeLibrary(h);
    return text;
}

CString CGlobals::GetTempFilePath(CString name)
{
    if (name.IsEmpty())
        return FreshTempName();
    char temp[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, temp);
    return WithBackslash(temp) + name;
}

BOOL CGlobals::WriteTextFile(CString path, CString text)
{
    HANDLE h = ::CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    BOOL ok = ::WriteFile(h, text.GetString(), text.GetLength(), &written, NULL) &&
              written == static_cast<DWORD>(text.GetLength());
    // CloseHandle stands first so that the handle is closed even when the write failed.
    ok = ::CloseHandle(h) && ok;
    return ok;
}

// Empties the folder but keeps the folder itself. Single deletions that fail are passed over, so
// TRUE only says that the folder could be listed.
BOOL CGlobals::DeleteFolderContents(CString folder)
{
    const CString base = WithBackslash(folder);
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(base + "*", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    do {
        // Following these two entries would recurse into the same folder again or climb into its
        // parent.
        if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0)
            continue;
        const CString path = base + fd.cFileName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A link is removed, never followed.
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                DeleteFolderContents(path);
            ::SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            ::RemoveDirectoryA(path);
        } else {
            // Windows refuses to delete a read-only file until the attribute is cleared.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                ::SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileA(path);
        }
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    return TRUE;
}

int CGlobals::GetSysIconIndex(int kind)
{
    CString path;
    if (kind == 0)
        path = "C:\\";
    else if (kind == 1)
        path = m_Registry.m_strProgramFolder;
    else
        return -2;
    SHFILEINFOA info = {};
    ::SHGetFileInfoA(path, 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    return info.iIcon;
}

void CGlobals::DrawBitmap(UINT id, CDC* pDC, int x, int y)
{
    if (pDC == NULL)
        return;
    HBITMAP hBitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
    if (hBitmap == NULL)
        return;
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof(bm), &bm);
    HDC hTarget = pDC->GetSafeHdc();
    HDC hMem = ::CreateCompatibleDC(hTarget);
    // The old bitmap is selected back before the clean-up, because a bitmap still selected into a
    // device context cannot be deleted.
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    ::BitBlt(hTarget, x, y, bm.bmWidth, bm.bmHeight, hMem, 0, 0, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    ::DeleteObject(hBitmap);
}

void CGlobals::OpenURL(CString url, BOOL bShell)
{
    if (bShell)
        GetOutsideActions().Execute(NULL, "open", url, NULL, SW_SHOWNORMAL);
    else
        GetOutsideActions().NavigateBrowser(url);
}

CSAStatusLog& GetDebugStatusLog()
{
    return Debug().log;
}

BOOL DebugPrintf(const char* format, ...)
{
    DebugState& state = Debug();
    // Without the mutex the line is still written, only unserialised, and the function returns
    // FALSE.
    if (state.hMutex != NULL)
        ::WaitForSingleObject(state.hMutex, INFINITE);
    char line[kDebugLineSize];
    va_list args;
    va_start(args, format);
    _vsnprintf(line, kDebugLineSize - 1, format, args);
    va_end(args);
    // _vsnprintf adds no terminator when the text fills the space, so the last byte is set here; a
    // text of 5000 characters is cut to 2999.
    line[kDebugLineSize - 1] = 0;
    // Passed as an argument, not as the format, so percent signs in the finished line are not
    // interpreted again.
    state.log.StatusOut("%s", line);
    return state.hMutex != NULL ? ::ReleaseMutex(state.hMutex) : FALSE;
}

BOOL ReplaceFileText(const CString& path, const CString& text)
{
    char temp[MAX_PATH] = {};
    // The temporary file is made in the target's own folder because the move below, without the
    // copy flag, cannot cross volumes. It exists from this call on, so a later failure has to
    // delete it.
    if (!::GetTempFileNameA(FolderPart(path), "QXR", 0, temp)) {
        DebugPrintf("Fail  Open File : %s", path.GetString());
        return FALSE;
    }
    CFile file;
    BOOL ok = file.Open(temp, CFile::modeCreate | CFile::modeWrite);
    if (ok) {
        try {
            file.Write(text.GetString(), text.GetLength());
            // Closing inside the try lets a failed close count as a failed write, before the old
            // file is replaced.
            file.Close();
        } catch (CException* e) {
            e->Delete();
            file.Abort();
            ok = FALSE;
        }
    } else {
        DebugPrintf("Fail  Open File : %s", temp);
    }
    if (ok && !::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING)) {
        DebugPrintf("Failed to rename File :\n %s\nto\n%s", temp, path.GetString());
        ok = FALSE;
    }
    if (!ok)
        ::DeleteFileA(temp);
    return ok;
}

void ReportDamagedMember(const CString& member)
{
    DebugState& state = Debug();
    {
        // The lock ends with this block, so other threads aren't held up while the message box is
        // open. A name already in the set returns silently.
        std::lock_guard<std::mutex> lock(state.damagedLock);
        if (!state.damaged.insert(std::string(member.GetString())).second)
            return;
    }
    AfxMessageBox(IDS_X_MAIN_FILE_DAMAGED, MB_OK | MB_ICONERROR);
}

void ResetDamageReports()
{
    DebugState& state = Debug();
    std::lock_guard<std::mutex> lock(state.damagedLock);
    state.damaged.clear();
}

DWORD GetLongPathNameCompat(LPCSTR shortPath, LPSTR longPath, DWORD size)
{
    typedef DWORD(WINAPI * PFNGETLONGPATHNAMEA)(LPCSTR, LPSTR, DWORD);
    HMODULE hKernel = ::GetModuleHandleA("kernel32.dll");
    PFNGETLONGPATHNAMEA pfn =
        hKernel != NULL ? reinterpret_cast<PFNGETLONGPATHNAMEA>(::GetProcAddress(hKernel, "GetLongPathNameA")) : NULL;
    // 0 is returned when the system lacks the function, the same as when the call itself fails.
    return pfn != NULL ? pfn(shortPath, longPath, size) : 0;
}

CWnd* GetPromptOwner()
{
    CWinApp* pApp = AfxGetApp();
    // Taken from the application object, since AfxGetMainWnd goes by the calling thread and a
    // worker may have no main window of its own.
    CWnd* pMain = pApp != NULL ? pApp->m_pMainWnd : NULL;
    return pMain != NULL && pMain->GetSafeHwnd() != NULL ? pMain : NULL;
}

int PromptBox(LPCSTR text, UINT type)
{
    CWnd* pOwner = GetPromptOwner();
    if (pOwner == NULL || ::GetWindowThreadProcessId(pOwner->GetSafeHwnd(), NULL) == ::GetCurrentThreadId())
        return AfxMessageBox(text, type);
    return pOwner->MessageBox(text, NULL, type);
}

int PromptBox(UINT nIDText, UINT type)
{
    CString text;
    text.LoadString(nIDText);
    return PromptBox(text, type);
}

}  // namespace extractor
