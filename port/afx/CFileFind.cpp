/*
 * Walks the files matching a pattern while reading one entry ahead. FindFile() fetches the first
 * match but does not make it current; each FindNextFile() promotes the waiting entry and reads the
 * following one into the other half of m_findData. Its result therefore tells whether more entries
 * follow, and the entry it has just made current is valid even when it returns FALSE. The getters
 * describe the current entry and give empty, zero or FALSE results when Found() yields none.
 */
#include "afx.h"

#include <string.h>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

namespace {

// Index of the last character of the text (whole double-byte characters), or -1.
int LastCharIndex(const CString& s)
{
    int last = -1;
    for (int i = 0; i < s.GetLength(); i += CString::CharSize(s.GetString() + i))
        last = i;
    return last;
}

// The member pointer picks the time field, so one helper serves the three FILETIME getters.
BOOL CopyTime(const WIN32_FIND_DATAA* p, FILETIME WIN32_FIND_DATAA::*field, FILETIME* pTimeStamp)
{
    if (p == NULL || pTimeStamp == NULL)
        return FALSE;
    *pTimeStamp = p->*field;
    return TRUE;
}

// refTime is left untouched when this returns FALSE, which also happens for a stamp CTime cannot
// hold.
BOOL MakeTime(const WIN32_FIND_DATAA* p, FILETIME WIN32_FIND_DATAA::*field, CTime& refTime)
{
    if (p == NULL || !CTime::IsValidFILETIME(p->*field))
        return FALSE;
    refTime = CTime(p->*field);
    return TRUE;
}

}  // namespace

CFileFind::CFileFind()
    : m_pFoundInfo(NULL), m_pNextInfo(NULL), m_hContext(NULL), m_chDirSeparator('\\'), m_findData()
{
}

CFileFind::~CFileFind()
{
    if (m_hContext != NULL && m_hContext != INVALID_HANDLE_VALUE)
        FindClose(m_hContext);  // not CloseContext(): no virtual calls from a destructor
}

// Makes no check of its own; Close() calls it only for a real search handle and clears m_hContext
// afterwards.
void CFileFind::CloseContext()
{
    FindClose(m_hContext);
}

void CFileFind::Close()
{
    m_pFoundInfo = NULL;
    m_pNextInfo = NULL;
    if (m_hContext != NULL) {
        if (m_hContext != INVALID_HANDLE_VALUE)
            CloseContext();
        m_hContext = NULL;
    }
}

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD)
{
    // Any earlier search ends here, even if the new name is then rejected.
    Close();
    if (pstrName == NULL)
        pstrName = "*.*";
    else if (strlen(pstrName) >= MAX_PATH) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return FALSE;
    }

    m_pNextInfo = &m_findData[0];
    m_hContext = FindFirstFileA(pstrName, &m_findData[0]);
    if (m_hContext == INVALID_HANDLE_VALUE) {
        // Close() could disturb the last error, so it is saved and put back for the caller.
        DWORD err = GetLastError();
        Close();
        SetLastError(err);
        return FALSE;
    }

    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(pstrName, MAX_PATH, full, NULL);
    if (n == 0 || n >= MAX_PATH) {
        // The search is already open at this point and has to be closed before failing.
        Close();
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    // The root is everything before the last separator.
    m_strRoot = full;
    // For "C:\data\*.txt" the cut is 7 and the root "C:\data". For "C:\*.txt" it is "C:", and
    // GetFilePath() adds the separator back.
    int cut = -1;
    for (int i = 0; i < m_strRoot.GetLength(); i += CString::CharSize(m_strRoot.GetString() + i)) {
        if (m_strRoot[i] == '\\' || m_strRoot[i] == '/')
            cut = i;
    }
    if (cut >= 0)
        m_strRoot = m_strRoot.Left(cut);
    return TRUE;
}

// With matches a and b, the first call makes a current and returns TRUE; the second makes b
// current and returns FALSE. A caller must use the entry before acting on the result, or the last
// file is missed.
BOOL CFileFind::FindNextFile()
{
    if (m_hContext == NULL || m_hContext == INVALID_HANDLE_VALUE || m_pNextInfo == NULL)
        return FALSE;
    m_pFoundInfo = m_pNextInfo;
    // The two buffers alternate, so reading ahead does not overwrite the current entry.
    m_pNextInfo = m_pFoundInfo == &m_findData[0] ? &m_findData[1] : &m_findData[0];
    if (::FindNextFileA(m_hContext, static_cast<WIN32_FIND_DATAA*>(m_pNextInfo)))
        return TRUE;
    m_pNextInfo = NULL;  // the current entry was the last
    return FALSE;
}

ULONGLONG CFileFind::GetLength() const
{
    const WIN32_FIND_DATAA* p = Found();
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301.
    return p == NULL ? 0 : (static_cast<ULONGLONG>(p->nFileSizeHigh) << 32) | p->nFileSizeLow;
}

CString CFileFind::GetFileName() const
{
    const WIN32_FIND_DATAA* p = Found();
    return p == NULL ? CString() : CString(p->cFileName);
}

CString CFileFind::GetFilePath() const
{
    CString path = m_strRoot;
    // Looks at the last whole character, as a double-byte character may end in a byte equal to a
    // backslash.
    int last = LastCharIndex(path);
    if (last < 0 || (path[last] != '\\' && path[last] != '/'))
        path += m_chDirSeparator;
    return path + GetFileName();
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileFind::GetFileURL() const
{
    return CString("file://") + GetFilePath();
}

CString CFileFind::GetRoot() const
{
    return m_strRoot;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const
{
    return CopyTime(Found(), &WIN32_FIND_DATAA::ftLastWriteTime, pTimeStamp);
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const
{
    return CopyTime(Found(), &WIN32_FIND_DATAA::ftLastAccessTime, pTimeStamp);
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const
{
    return CopyTime(Found(), &WIN32_FIND_DATAA::ftCreationTime, pTimeStamp);
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    return MakeTime(Found(), &WIN32_FIND_DATAA::ftLastWriteTime, refTime);
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    return MakeTime(Found(), &WIN32_FIND_DATAA::ftLastAccessTime, refTime);
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    return MakeTime(Found(), &WIN32_FIND_DATAA::ftCreationTime, refTime);
}

BOOL CFileFind::IsDots() const
{
    const WIN32_FIND_DATAA* p = Found();
    if (p == NULL || !IsDirectory())
        return FALSE;
    const char* n = p->cFileName;
    // The NUL tests keep names such as ".git" out and stop before reading past a short name.
    return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    const WIN32_FIND_DATAA* p = Found();
    // One matching bit is enough; a mask of 0 gives FALSE.
    return p != NULL && (p->dwFileAttributes & dwMask) != 0;
}
