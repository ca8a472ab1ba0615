/*
 * Implements the library's file interface by handing the calls to m_file, whose handle also tells
 * whether a file is open. Both opens and Attach first close what is still open, so one object can
 * serve several files in turn. A failed open ends in Failed, which either raises the error or
 * returns false.
 */
#include "CZipFile.h"

CZipFile::CZipFile(LPCTSTR lpszFileName, UINT openFlags)
{
    // If this raises, the destructor of CZipFile does not run, only those of its base and members.
    Open(lpszFileName, openFlags, true);
}

CZipFile::~CZipFile()
{
    if (!IsClosed())
        m_file.Release();
}

bool CZipFile::Attach(HANDLE hFile, LPCTSTR lpszFileName)
{
    if (!IsClosed())
        Close();
    m_file.Borrow(hFile, lpszFileName);
    return true;
}

bool CZipFile::Open(LPCTSTR lpszFileName, UINT openFlags, bool bThrow)
{
    if (!IsClosed())
        Close();
    CFileException error;
    if (m_file.Open(lpszFileName, openFlags, &error))
        return true;
    return Failed(lpszFileName, error, bThrow);
}

bool CZipFile::OpenAsGiven(LPCTSTR lpszFileName, UINT openFlags, DWORD dwExtraAccess, bool bThrow)
{
    if (!IsClosed())
        Close();
    CFileException error;
    if (m_file.OpenAsGiven(lpszFileName, openFlags, dwExtraAccess, &error))
        return true;
    return Failed(lpszFileName, error, bThrow);
}

bool CZipFile::Failed(LPCTSTR lpszFileName, const CFileException& error, bool bThrow)
{
    if (bThrow) {
        // A path too long to open leaves the error object empty.
        int cause = error.m_cause != CFileException::none ? error.m_cause : CFileException::badPath;
        AfxThrowFileException(cause, error.m_lOsError, lpszFileName);
    }
    return false;
}

void CZipFile::Close()
{
    if (!IsClosed())
        m_file.Close();
}

void CZipFile::Flush()
{
    if (!IsClosed())
        m_file.Flush();
}

ULONGLONG CZipFile::GetPosition() const
{
    return m_file.GetPosition();
}

ULONGLONG CZipFile::Seek(ULONGLONG lOff, int nFrom)
{
    // A backward move arrives as a wrapped unsigned value, and the cast restores its sign:
    // 0xFFFFFFFFFFFFFFEA becomes -22.
    return m_file.Seek(static_cast<LONGLONG>(lOff), static_cast<UINT>(nFrom));
}

ULONGLONG CZipFile::GetLength() const
{
    return m_file.GetLength();
}

void CZipFile::SetLength(ULONGLONG nNewLen)
{
    m_file.SetLength(nNewLen);
}

CString CZipFile::GetFilePath() const
{
    return m_file.GetFilePath();
}

UINT CZipFile::Read(void* lpBuf, UINT nCount)
{
    return m_file.Read(lpBuf, nCount);
}

void CZipFile::Write(const void* lpBuf, UINT nCount)
{
    m_file.Write(lpBuf, nCount);
}

bool CZipFile::IsClosed() const
{
    return m_file.m_hFile == CZipFile64::hFileNull;
}
