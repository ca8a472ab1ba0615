/*
 * Wraps a Win32 file handle in a class with 64-bit positions that takes CFile's open flags and
 * reports most failures as file exceptions. Open and OpenAsGiven turn the name into a full path,
 * create the handle and mark it to be closed by the destructor. Reading, writing and seeking then
 * work on that handle and its file pointer. A borrowed handle belongs to someone else: Close,
 * Abort and Release only let go of it.
 */
#include "CZipFile64.h"

IMPLEMENT_DYNAMIC(CZipFile64, CObject)

const HANDLE CZipFile64::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// Lo and Hi split a 64-bit value for calls that take two halves: 0x100000005 gives 5 and 1.
DWORD Lo(ULONGLONG v)
{
    return static_cast<DWORD>(v);
}

DWORD Hi(ULONGLONG v)
{
    return static_cast<DWORD>(v >> 32);
}

bool IsUnc(LPCTSTR path)
{
    return (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

// A volume's flags are asked for once and kept for a moment: every file a
// run opens would otherwise ask the volume again (a trip through the mount
// manager). Read again once that old: a medium may be changed in its drive.
const DWORD kVolumeFlagsLifeMs = 2000;

BOOL VolumeFlagsOf(const CString& root, DWORD& flags)
{
    static CRITICAL_SECTION lock;
    // The initialiser of a local static runs once, even when several threads arrive together, so
    // the lock is ready before anyone enters it.
    static const BOOL bLockReady = (InitializeCriticalSection(&lock), TRUE);
    static CString cachedRoot;
    static DWORD cachedFlags = 0;
    static DWORD cachedAt = 0;
    (void)bLockReady;
    const DWORD now = GetTickCount();
    EnterCriticalSection(&lock);
    // The unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFF00 to 0x100 is
    // 0x200, or 512 ms, which is still fresh.
    const BOOL bFresh = !cachedRoot.IsEmpty() && cachedRoot.CompareNoCase(root) == 0 &&
                        now - cachedAt < kVolumeFlagsLifeMs;
    if (bFresh)
        flags = cachedFlags;
    // The lock is not held while the volume is asked, so a slow drive does not hold up other
    // threads. Two threads may then ask at once, and the later one to store wins.
    LeaveCriticalSection(&lock);
    if (bFresh)
        return TRUE;
    // A failure is not cached, so the next call asks the volume again.
    if (!GetVolumeInformation(root, NULL, 0, NULL, NULL, &flags, NULL, 0))
        return FALSE;
    EnterCriticalSection(&lock);
    cachedRoot = root;
    cachedFlags = flags;
    cachedAt = now;
    LeaveCriticalSection(&lock);
    return TRUE;
}

}  // namespace

CZipFile64::CZipFile64() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
}

CZipFile64::CZipFile64(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE)
{
}

CZipFile64::CZipFile64(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    CFileException e;
    // A constructor cannot answer FALSE, so a failed open leaves as an exception. The destructor
    // does not run then, but no handle is held either.
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CZipFile64::~CZipFile64()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

void CZipFile64::ThrowLastError() const
{
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    // Reached when the last error is 0, for which ThrowOsError throws nothing. Callers rely on
    // this method not returning.
    AfxThrowFileException(CFileException::genericException, -1, m_strFileName);
}

CString CZipFile64::RootOf(LPCTSTR lpszPath)
{
    CString path(lpszPath);
    if (IsUnc(lpszPath)) {
        // \\server\share\ .
        int slash = 2;
        // Each pass moves past the next separator of either kind. For \\server\share\dir, slash
        // goes from 2 to 9 to 15, and the first 15 characters are \\server\share\. If a separator
        // is missing, slash becomes -1 and the whole path gets a closing backslash.
        for (int part = 0; part < 2 && slash >= 0; ++part) {
            int next = path.Find('\\', slash);
            int nextAlt = path.Find('/', slash);
            if (next < 0 || (nextAlt >= 0 && nextAlt < next))
                next = nextAlt;
            slash = next < 0 ? -1 : next + 1;
        }
        return slash < 0 ? path + "\\" : path.Left(slash);
    }
    if (path.GetLength() >= 2 && path[1] == ':')
        return path.Left(2) + "\\";
    // A path from the root of the current drive gives a single backslash; a relative path gives an
    // empty string.
    return path.Left(1) == "\\" ? CString("\\") : CString();
}

BOOL CZipFile64::FullPathOf(LPTSTR lpszPathOut, LPCTSTR lpszFileIn)
{
    LPTSTR filePart = NULL;
    DWORD n = GetFullPathName(lpszFileIn, MAX_PATH, lpszPathOut, &filePart);
    // When the buffer is too small the call returns the size it needs, so n >= MAX_PATH means
    // nothing usable was written. The output, which must hold MAX_PATH characters, then gets the
    // input cut to fit.
    if (n == 0 || n >= MAX_PATH) {
        lstrcpyn(lpszPathOut, lpszFileIn, MAX_PATH);
        return FALSE;
    }
    // Network paths stop here, so no server is asked for its volume flags.
    if (IsUnc(lpszPathOut))
        return TRUE;
    CString root = RootOf(lpszPathOut);
    DWORD flags = 0;
    if (!VolumeFlagsOf(root, flags))
        return FALSE;
    if (!(flags & FS_CASE_IS_PRESERVED))
        CharUpper(lpszPathOut);
    // On such a volume the last part of the path is replaced by the name as the directory has it,
    // if the file exists.
    if (!(flags & FS_UNICODE_STORED_ON_DISK)) {
        WIN32_FIND_DATA data;
        HANDLE find = FindFirstFile(lpszFileIn, &data);
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
            LPTSTR last = lpszPathOut;
            // CharNext steps over double-byte characters whole, since their second byte can have
            // the value of a backslash.
            for (LPTSTR p = lpszPathOut; *p != '\0'; p = CharNext(p)) {
                if (*p == '\\' || *p == '/')
                    last = p + 1;
            }
            // The strict comparison leaves room for the closing zero; a longer name keeps the
            // spelling it had.
            if ((last - lpszPathOut) + lstrlen(data.cFileName) < MAX_PATH)
                lstrcpy(last, data.cFileName);
        }
    }
    return TRUE;
}

BOOL CZipFile64::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // A handle this object opened is not left behind by a second open.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        CloseHandle(m_hFile);
    // Reset before any step that can fail, so a failed open leaves no stale handle for the
    // destructor to close a second time.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();

    if (lstrlen(lpszFileName) >= MAX_PATH)
        return FALSE;
    TCHAR full[MAX_PATH];
    if (!FullPathOf(full, lpszFileName))
        return FALSE;
    m_strFileName = full;

    // nOpenFlags is handed to CFile unconverted, so the values of both classes must agree.
    static_assert(int(modeCreate) == int(CFile::modeCreate) && int(shareDenyNone) == int(CFile::shareDenyNone) &&
                      int(osSequentialScan) == int(CFile::osSequentialScan) &&
                      int(modeNoInherit) == int(CFile::modeNoInherit),
                  "the open flags are CFile's");
    HANDLE h = CFile::CreateForFlags(full, nOpenFlags, pError);
    if (h == INVALID_HANDLE_VALUE) {
        if (pError != NULL)
            pError->m_strFileName = lpszFileName;
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Opens like Open, but only makes the path absolute: the volume is not asked and the spelling is
// not adjusted. dwExtraAccess adds access rights that the open flags cannot express.
BOOL CZipFile64::OpenAsGiven(LPCTSTR lpszFileName, UINT nOpenFlags, DWORD dwExtraAccess, CFileException* pError)
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();

    TCHAR full[MAX_PATH];
    DWORD n = lstrlen(lpszFileName) >= MAX_PATH ? 0 : GetFullPathName(lpszFileName, MAX_PATH, full, NULL);
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    m_strFileName = full;

    HANDLE h;
    if (dwExtraAccess == 0) {
        h = CFile::CreateForFlags(full, nOpenFlags, pError);
    } else {
        // The same open as the class library's for these flags, with the rights added.
        DWORD access = (nOpenFlags & 3) == modeRead    ? GENERIC_READ
                       : (nOpenFlags & 3) == modeWrite ? GENERIC_WRITE
                                                       : GENERIC_READ | GENERIC_WRITE;
        // The flags say what is denied, while Windows wants what is allowed: shareDenyWrite
        // therefore becomes FILE_SHARE_READ. Zero, the default, shares nothing.
        DWORD share = 0;
        switch (nOpenFlags & 0x70) {
        case shareDenyWrite: share = FILE_SHARE_READ; break;
        case shareDenyRead: share = FILE_SHARE_WRITE; break;
        case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
        default: break;
        }
        SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
        // modeNoTruncate matters only together with modeCreate: both keep the content of an
        // existing file, modeCreate alone empties it.
        const DWORD create = !(nOpenFlags & modeCreate)       ? OPEN_EXISTING
                             : (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS
                                                             : CREATE_ALWAYS;
        DWORD flags = FILE_ATTRIBUTE_NORMAL;
        if (nOpenFlags & osSequentialScan)
            flags |= FILE_FLAG_SEQUENTIAL_SCAN;
        if (nOpenFlags & osRandomAccess)
            flags |= FILE_FLAG_RANDOM_ACCESS;
        if (nOpenFlags & osWriteThrough)
            flags |= FILE_FLAG_WRITE_THROUGH;
        h = CreateFileA(full, access | dwExtraAccess, share, &sa, create, flags, NULL);
        if (h == INVALID_HANDLE_VALUE && pError != NULL) {
            // The error code is read at once, before another call can change it.
            const LONG err = static_cast<LONG>(GetLastError());
            pError->m_lOsError = err;
            pError->m_cause = CFileException::OsErrorToException(err);
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        if (pError != NULL)
            pError->m_strFileName = lpszFileName;
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

ULONGLONG CZipFile64::GetPosition() const
{
    LARGE_INTEGER zero = {}, pos;
    if (!SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT))
        ThrowLastError();
    return static_cast<ULONGLONG>(pos.QuadPart);
}

CString CZipFile64::GetFileName() const
{
    int cut = -1;
    // cut ends at the last separator: in C:\a\b.txt it is 4, so the name starts at 5. Without a
    // separator it stays -1 and the whole string is returned.
    for (int i = 0; i < m_strFileName.GetLength(); i += CString::CharSize(m_strFileName.GetString() + i)) {
        char ch = m_strFileName[i];
        if (ch == '\\' || ch == '/' || ch == ':')
            cut = i;
    }
    return m_strFileName.Mid(cut + 1);
}

CString CZipFile64::GetFilePath() const
{
    return m_strFileName;
}

CZipFile64* CZipFile64::Duplicate() const
{
    CZipFile64* pFile = new CZipFile64();
    HANDLE process = GetCurrentProcess();
    HANDLE h;
    // Both handles refer to the same open file and share one file pointer, so a Seek through one
    // object also moves the other.
    if (!DuplicateHandle(process, m_hFile, process, &h, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        delete pFile;
        ThrowLastError();
    }
    pFile->m_hFile = h;
    pFile->m_bCloseOnDelete = m_bCloseOnDelete;
    pFile->m_strFileName = m_strFileName;
    return pFile;
}

ULONGLONG CZipFile64::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER off, pos;
    off.QuadPart = lOff;
    // begin, current and end are the values of FILE_BEGIN, FILE_CURRENT and FILE_END.
    if (!SetFilePointerEx(m_hFile, off, &pos, nFrom))
        ThrowLastError();
    return static_cast<ULONGLONG>(pos.QuadPart);
}

void CZipFile64::SetLength(ULONGLONG dwNewLen)
{
    // SetEndOfFile cuts or extends at the file pointer, so the pointer goes there first and stays
    // at the new end afterwards.
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError();
}

ULONGLONG CZipFile64::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        ThrowLastError();
    return static_cast<ULONGLONG>(size.QuadPart);
}

UINT CZipFile64::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    DWORD dwRead = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &dwRead, NULL))
        ThrowLastError();
    // Fewer bytes than asked for, or 0 at the end of the file, is not an error; callers must check
    // the count.
    return dwRead;
}

void CZipFile64::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    DWORD dwWritten = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &dwWritten, NULL))
        ThrowLastError();
    // A write that succeeds but stores only part of the data is reported as a full disk.
    if (dwWritten != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

void CZipFile64::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!LockFile(m_hFile, Lo(dwPos), Hi(dwPos), Lo(dwCount), Hi(dwCount)))
        ThrowLastError();
}

void CZipFile64::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!UnlockFile(m_hFile, Lo(dwPos), Hi(dwPos), Lo(dwCount), Hi(dwCount)))
        ThrowLastError();
}

void CZipFile64::Abort()
{
    if (m_bBorrowed) {
        Release();
        return;
    }
    // The result of CloseHandle is ignored, so a failed close raises no exception and the
    // destructor can call this method.
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

void CZipFile64::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (!FlushFileBuffers(m_hFile))
        ThrowLastError();
}

void CZipFile64::Borrow(HANDLE hFile, LPCTSTR lpszFileName)
{
    // Lets go of an earlier borrowed handle, or closes one that was not borrowed, before the new
    // one takes its place.
    Release();
    m_hFile = hFile;
    m_bCloseOnDelete = FALSE;
    m_bBorrowed = TRUE;
    m_strFileName = lpszFileName;
}

void CZipFile64::Release()
{
    if (!m_bBorrowed) {
        if (m_hFile != hFileNull)
            Abort();
        return;
    }
    // The handle is forgotten and stays open for its owner.
    m_hFile = hFileNull;
    m_bBorrowed = FALSE;
    m_strFileName.Empty();
}

void CZipFile64::Close()
{
    if (m_bBorrowed) {
        Release();
        return;
    }
    bool failed = false;
    DWORD err = 0;
    if (m_hFile != hFileNull && !CloseHandle(m_hFile)) {
        failed = true;
        // Saved now, as the string work below could change the last error. The throw waits until
        // the object is reset, so the destructor will not close the handle again.
        err = GetLastError();
    }
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    CString name = m_strFileName;
    m_strFileName.Empty();
    if (failed)
        CFileException::ThrowOsError(static_cast<LONG>(err), name);
}

UINT CZipFile64::GetBufferPtr(UINT, UINT, void**, void**)
{
    // Zero says that there is no buffer to access directly; the pointers are not set.
    return 0;
}

void PASCAL CZipFile64::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    // Works on paths alone, without an open object; the exception names the old path.
    if (!MoveFile(lpszOldName, lpszNewName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}

void PASCAL CZipFile64::Remove(LPCTSTR lpszFileName)
{
    if (!DeleteFile(lpszFileName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}
