/*
 * Wraps a Win32 file handle for reading, writing, seeking, locking and status queries. Opening
 * runs through CreateForFlags(), which turns the flag bits into CreateFile arguments; Open()
 * reports failure by returning FALSE, while the path constructor and the I/O methods throw a
 * CFileException. m_hFile equals hFileNull while nothing is open, and m_bCloseOnDelete tells the
 * destructor whether the handle is its to close. m_strFileName serves the path queries and names
 * the file in exceptions. The static functions work on a path and need no open CFile.
 */
#include "afx.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// The part after the last separator (or drive colon).
CString NamePart(const CString& path)
{
    // Starting at -1 makes a path without separators come back whole, since Mid(0) is the full
    // string. For "C:\dir\a.txt" the last cut is 6 and Mid(7) gives "a.txt".
    int cut = -1;
    // Steps by whole characters because the second byte of a double-byte character can equal a
    // backslash.
    for (int i = 0; i < path.GetLength(); i += CString::CharSize(path.GetString() + i)) {
        char ch = path[i];
        if (ch == '\\' || ch == '/' || ch == ':')
            cut = i;
    }
    return path.Mid(cut + 1);
}

// Drops only the last extension: "a.tar.gz" gives "a.tar", and a name starting with its only dot
// gives an empty title.
CString TitlePart(const CString& path)
{
    CString name = NamePart(path);
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

DWORD Lo(ULONGLONG v)
{
    return static_cast<DWORD>(v);
}

// Win32 takes 64-bit offsets as two halves: 0x100000005 splits into Hi 1 and Lo 5.
DWORD Hi(ULONGLONG v)
{
    return static_cast<DWORD>(v >> 32);
}

CString FullPath(LPCSTR lpszFileName)
{
    char buf[MAX_PATH];
    LPSTR filePart = NULL;
    DWORD n = GetFullPathNameA(lpszFileName, MAX_PATH, buf, &filePart);
    // 0 means failure and MAX_PATH or more means the buffer was too small. In both cases buf is
    // unusable, so the name is kept as given.
    if (n == 0 || n >= MAX_PATH)
        return CString(lpszFileName);
    return CString(buf);
}

CTime TimeOf(const FILETIME& ft)
{
    // An all-zero or unrepresentable stamp becomes a default CTime, so a status query does not
    // fail over one bad time.
    if ((ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) || !CTime::IsValidFILETIME(ft))
        return CTime();
    return CTime(ft);
}

// The inverse of CTime(FILETIME): both are UTC.
FILETIME FileTimeOf(const CTime& time, LPCSTR lpszFileName)
{
    // A negative time would wrap to a huge value in the unsigned arithmetic below.
    if (time.GetTime() < 0)
        AfxThrowFileException(CFileException::genericException, ERROR_INVALID_PARAMETER, lpszFileName);
    // FILETIME counts 100 ns ticks from 1601 and CTime counts seconds from 1970; the constant is
    // the gap in ticks. Time 1 gives 116444736010000000.
    const ULONGLONG ticks = static_cast<ULONGLONG>(time.GetTime()) * 10000000ULL + 116444736000000000ULL;
    FILETIME ft = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    return ft;
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
}

// The handle stays the caller's: the destructor will not close it, although Close() and Abort()
// do.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    CFileException e;
    // The details are collected in a local object and then thrown as a new heap one, because e is
    // gone once the stack unwinds.
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

// Returns INVALID_HANDLE_VALUE on failure and fills pError if given; it does not throw.
HANDLE PASCAL CFile::CreateForFlags(LPCSTR lpszFullPath, UINT nOpenFlags, CFileException* pError)
{
    DWORD dwAccess;
    // The low two bits hold the access mode; a value that is neither modeRead nor modeWrite gets
    // both rights.
    switch (nOpenFlags & 3) {
    case modeRead: dwAccess = GENERIC_READ; break;
    case modeWrite: dwAccess = GENERIC_WRITE; break;
    default: dwAccess = GENERIC_READ | GENERIC_WRITE; break;
    }
    DWORD dwShare;
    switch (nOpenFlags & 0x70) {
    case shareDenyWrite: dwShare = FILE_SHARE_READ; break;
    case shareDenyRead: dwShare = FILE_SHARE_WRITE; break;
    case shareDenyNone: dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: dwShare = 0; break;  // shareCompat, shareExclusive
    }
    SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
    DWORD dwCreate;
    // modeNoTruncate matters only together with modeCreate: OPEN_ALWAYS keeps an existing file's
    // contents, CREATE_ALWAYS empties it.
    if (nOpenFlags & modeCreate)
        dwCreate = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    else
        dwCreate = OPEN_EXISTING;
    DWORD dwFlags = FILE_ATTRIBUTE_NORMAL;
    if (nOpenFlags & osNoBuffer)
        dwFlags |= FILE_FLAG_NO_BUFFERING;
    if (nOpenFlags & osWriteThrough)
        dwFlags |= FILE_FLAG_WRITE_THROUGH;
    if (nOpenFlags & osRandomAccess)
        dwFlags |= FILE_FLAG_RANDOM_ACCESS;
    if (nOpenFlags & osSequentialScan)
        dwFlags |= FILE_FLAG_SEQUENTIAL_SCAN;

    HANDLE h = CreateFileA(lpszFullPath, dwAccess, dwShare, &sa, dwCreate, dwFlags, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        // Fetched before anything else, as the string assignment below could change the thread's
        // last error.
        LONG err = static_cast<LONG>(GetLastError());
        if (pError != NULL) {
            pError->m_lOsError = err;
            pError->m_cause = CFileException::OsErrorToException(err);
            pError->m_strFileName = lpszFullPath;
        }
    }
    return h;
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Gives up a file that is still open without reporting close errors, even if the handle came
    // from outside.
    if (m_hFile != hFileNull)
        Abort();
    m_strFileName = FullPath(lpszFileName);

    HANDLE h = CreateForFlags(m_strFileName, nOpenFlags, pError);
    if (h == INVALID_HANDLE_VALUE) {
        // Replaces the full path set by CreateForFlags() with the name as the caller wrote it.
        if (pError != NULL)
            pError->m_strFileName = lpszFileName;
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero = {}, pos;
    // Moving by zero from the current position leaves the pointer in place and reports where it
    // is.
    if (!SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    static const DWORD kMethod[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    // Checked before nFrom is used as an index into kMethod, whose order must match begin,
    // current, end.
    if (nFrom > end)
        AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    LARGE_INTEGER off, pos;
    off.QuadPart = lOff;
    if (!SetFilePointerEx(m_hFile, off, &pos, kMethod[nFrom]))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    // SetEndOfFile cuts or extends at the file pointer, so the pointer must move first. It stays
    // there: after SetLength(100) the position is 100.
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

// A result below nCount is not an error; at the end of a disk file it is 0, without an exception.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    DWORD dwRead = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &dwRead, NULL))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return dwRead;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    DWORD dwWritten = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &dwWritten, NULL))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    // A write that succeeds but stores fewer bytes than asked is reported as a full disk.
    if (dwWritten != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!LockFile(m_hFile, Lo(dwPos), Hi(dwPos), Lo(dwCount), Hi(dwCount)))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!UnlockFile(m_hFile, Lo(dwPos), Hi(dwPos), Lo(dwCount), Hi(dwCount)))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (!FlushFileBuffers(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

// The members are reset before any throw, so the object counts as closed even when CloseHandle
// fails and the destructor will not try again.
void CFile::Close()
{
    BOOL bError = FALSE;
    DWORD err = 0;
    if (m_hFile != hFileNull && !CloseHandle(m_hFile)) {
        bError = TRUE;
        err = GetLastError();
    }
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    // Copied because the member is emptied before the exception needs the name.
    CString name = m_strFileName;
    m_strFileName.Empty();
    if (bError)
        CFileException::ThrowOsError(static_cast<LONG>(err), name);
}

// Like Close() but ignores errors, which lets the destructor use it without throwing.
void CFile::Abort()
{
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

// The caller owns the returned object. Both handles refer to the same open file and share one file
// pointer, so a Seek() on either moves both.
CFile* CFile::Duplicate() const
{
    HANDLE h;
    HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, m_hFile, process, &h, 0, FALSE, DUPLICATE_SAME_ACCESS))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    CFile* pFile = new CFile(h);
    // The handle constructor leaves this off; without it the duplicated handle would leak.
    pFile->m_bCloseOnDelete = TRUE;
    pFile->m_strFileName = m_strFileName;
    return pFile;
}

CString CFile::GetFileName() const
{
    return NamePart(m_strFileName);
}

CString CFile::GetFileTitle() const
{
    return TitlePart(m_strFileName);
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}

// Changes only the stored name; nothing on disk is renamed and the open handle stays the same.
void CFile::SetFilePath(LPCSTR lpszNewName)
{
    m_strFileName = lpszNewName;
}

void PASCAL CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName)
{
    if (!MoveFileA(lpszOldName, lpszNewName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}

void PASCAL CFile::Remove(LPCSTR lpszFileName)
{
    if (!DeleteFileA(lpszFileName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    // The name is filled in even if the call then returns FALSE.
    lstrcpynA(rStatus.m_szFullName, m_strFileName, MAX_PATH);
    FILETIME ftCreate, ftAccess, ftWrite;
    LARGE_INTEGER size;
    if (m_hFile == hFileNull || !GetFileTime(m_hFile, &ftCreate, &ftAccess, &ftWrite) ||
        !GetFileSizeEx(m_hFile, &size))
        return FALSE;
    rStatus.m_size = static_cast<ULONGLONG>(size.QuadPart);
    DWORD dwAttr = m_strFileName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(m_strFileName);
    rStatus.m_attribute = dwAttr == INVALID_FILE_ATTRIBUTES ? 0 : static_cast<BYTE>(dwAttr);
    rStatus.m_ctime = TimeOf(ftCreate);
    rStatus.m_atime = TimeOf(ftAccess);
    rStatus.m_mtime = TimeOf(ftWrite);
    return TRUE;
}

BOOL PASCAL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus)
{
    DWORD n = GetFullPathNameA(lpszFileName, MAX_PATH, rStatus.m_szFullName, NULL);
    if (n == 0 || n >= MAX_PATH) {
        rStatus.m_szFullName[0] = '\0';
        return FALSE;
    }
    WIN32_FILE_ATTRIBUTE_DATA fad;
    if (!GetFileAttributesExA(lpszFileName, GetFileExInfoStandard, &fad))
        return FALSE;
    // FILE_ATTRIBUTE_NORMAL is masked out so that a plain file reports 0. The cast keeps the low
    // eight bits only.
    rStatus.m_attribute = static_cast<BYTE>(fad.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
    rStatus.m_size = (static_cast<ULONGLONG>(fad.nFileSizeHigh) << 32) | fad.nFileSizeLow;
    rStatus.m_ctime = TimeOf(fad.ftCreationTime);
    rStatus.m_atime = TimeOf(fad.ftLastAccessTime);
    rStatus.m_mtime = TimeOf(fad.ftLastWriteTime);
    return TRUE;
}

void PASCAL CFile::SetStatus(LPCSTR lpszFileName, const CFileStatus& status)
{
    DWORD dwAttr = GetFileAttributesA(lpszFileName);
    if (dwAttr == INVALID_FILE_ATTRIBUTES)
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
    const DWORD dwNewAttr = status.m_attribute;
    // A read-only file's times cannot be set: clear the flag first.
    if (dwNewAttr != dwAttr && (dwAttr & readOnly) && !SetFileAttributesA(lpszFileName, dwNewAttr))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);

    // A modification time of 0 leaves all three times alone, even if the other two are set.
    if (status.m_mtime.GetTime() != 0) {
        // The times are converted before the handle is opened, so an exception from FileTimeOf()
        // cannot leak it.
        FILETIME ftWrite = FileTimeOf(status.m_mtime, lpszFileName);
        FILETIME ftAccess, ftCreate;
        if (status.m_atime.GetTime() != 0)
            ftAccess = FileTimeOf(status.m_atime, lpszFileName);
        if (status.m_ctime.GetTime() != 0)
            ftCreate = FileTimeOf(status.m_ctime, lpszFileName);
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a directory here.
        HANDLE h = CreateFileA(lpszFileName, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
        if (h == INVALID_HANDLE_VALUE)
            CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
        // NULL leaves that time unchanged on disk.
        BOOL ok = SetFileTime(h, status.m_ctime.GetTime() != 0 ? &ftCreate : NULL,
                              status.m_atime.GetTime() != 0 ? &ftAccess : NULL, &ftWrite);
        // Saved before CloseHandle, which could overwrite it.
        DWORD err = GetLastError();
        CloseHandle(h);
        if (!ok)
            CFileException::ThrowOsError(static_cast<LONG>(err), lpszFileName);
    }

    // For a file that was not read-only the attributes go last, so a new read-only flag is not yet
    // in force while the times are written.
    if (dwNewAttr != dwAttr && !(dwAttr & readOnly) && !SetFileAttributesA(lpszFileName, dwNewAttr))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}
