/*
 * Reads and writes files through a C stream laid over the handle that CFile::Open makes. Open
 * hands that handle to a CRT descriptor and the descriptor to m_pStream, so from then on fclose
 * closes them all. Data, positions and lengths go through the stream and its buffer, not the
 * handle. A failed read, write or seek throws a CFileException, while Open reports through pError
 * and returns FALSE.
 */
#include "afx.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {

const int kLineChunk = 128;

}  // namespace

CStdioFile::CStdioFile() : m_pStream(NULL)
{
}

CStdioFile::CStdioFile(FILE* pOpenStream) : m_pStream(pOpenStream)
{
    m_hFile = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(pOpenStream)));
}

CStdioFile::CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_pStream(NULL)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    if (m_pStream != NULL && m_bCloseOnDelete)
        Abort();
}

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // An object opened again first drops its old stream.
    if (m_pStream != NULL)
        Abort();
    // Text and binary concern the stream, so those two flags are kept from CFile::Open and handled
    // below.
    if (!CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError))
        return FALSE;

    // The stream's mode follows the open flags.
    char szMode[4];
    int n = 0;
    if (nOpenFlags & modeCreate)
        szMode[n++] = (nOpenFlags & modeNoTruncate) ? 'a' : 'w';
    else if (nOpenFlags & modeWrite)
        szMode[n++] = 'a';
    else
        szMode[n++] = 'r';
    // modeCreate with modeWrite gives "wt", modeCreate with modeReadWrite "w+t", and modeReadWrite
    // alone "r+t". The longest mode, such as "w+b", fills szMode exactly with its terminator.
    if ((szMode[0] == 'r' && (nOpenFlags & modeReadWrite)) || (szMode[0] != 'r' && !(nOpenFlags & modeWrite)))
        szMode[n++] = '+';
    int nFlags = _O_RDONLY | _O_TEXT;
    if (nOpenFlags & (modeWrite | modeReadWrite))
        nFlags ^= _O_RDONLY;
    if (nOpenFlags & typeBinary) {
        szMode[n++] = 'b';
        nFlags ^= _O_TEXT;
    } else {
        szMode[n++] = 't';
    }
    szMode[n] = '\0';

    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(m_hFile), nFlags);
    if (fd != -1)
        m_pStream = _fdopen(fd, szMode);
    if (m_pStream == NULL) {
        // The error is read before _close, which could change _doserrno.
        if (pError != NULL) {
            pError->m_lOsError = static_cast<LONG>(_doserrno);
            pError->m_cause = CFileException::OsErrorToException(_doserrno);
            pError->m_strFileName = lpszFileName;
        }
        if (fd != -1) {
            _close(fd);  // closes the handle too
            // The handle went with the descriptor, so it is cleared to keep CFile::Abort from
            // closing it a second time.
            m_hFile = hFileNull;
        }
        CFile::Abort();
        return FALSE;
    }
    return TRUE;
}

LPSTR CStdioFile::ReadString(LPSTR lpsz, UINT nMax)
{
    LPSTR result = fgets(lpsz, static_cast<int>(nMax), m_pStream);
    // fgets also answers NULL at the end of the file; that is passed on as NULL and only a real
    // error throws.
    if (result == NULL && !feof(m_pStream)) {
        clearerr(m_pStream);
        AfxThrowFileException(CFileException::genericException, _doserrno, m_strFileName);
    }
    return result;
}

// Joins a long line from pieces of up to 127 bytes: 300 characters and a newline arrive as 127,
// 127 and 47. The newline is dropped. A blank line gives TRUE with empty text, and so does a last
// line without a newline give TRUE with its text; FALSE means nothing was left to read.
BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    char buf[kLineChunk];
    bool any = false;
    for (;;) {
        if (ReadString(buf, sizeof(buf)) == NULL)
            break;
        any = true;
        size_t len = strlen(buf);
        if (len > 0 && buf[len - 1] == '\n') {
            buf[len - 1] = '\0';
            rString += buf;
            break;
        }
        rString += buf;
    }
    return any;
}

void CStdioFile::WriteString(LPCSTR lpsz)
{
    if (fputs(lpsz, m_pStream) == EOF)
        AfxThrowFileException(CFileException::diskFull, _doserrno, m_strFileName);
}

ULONGLONG CStdioFile::GetPosition() const
{
    __int64 pos = _ftelli64(m_pStream);
    if (pos < 0)
        AfxThrowFileException(CFileException::invalidFile, _doserrno, m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // Indexed by nFrom, so it relies on begin, current and end being 0, 1 and 2.
    static const int kOrigin[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (nFrom > end || _fseeki64(m_pStream, lOff, kOrigin[nFrom]) != 0)
        AfxThrowFileException(CFileException::badSeek, _doserrno, m_strFileName);
    return GetPosition();
}

// Moves the stream to its end and back, since the stream may hold bytes not yet written to the
// handle. The saved position must be restored before the length is returned.
ULONGLONG CStdioFile::GetLength() const
{
    __int64 pos = _ftelli64(m_pStream);
    if (pos < 0 || _fseeki64(m_pStream, 0, SEEK_END) != 0)
        AfxThrowFileException(CFileException::badSeek, _doserrno, m_strFileName);
    __int64 len = _ftelli64(m_pStream);
    if (_fseeki64(m_pStream, pos, SEEK_SET) != 0 || len < 0)
        AfxThrowFileException(CFileException::badSeek, _doserrno, m_strFileName);
    return static_cast<ULONGLONG>(len);
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    size_t n = fread(lpBuf, 1, nCount, m_pStream);
    // Bytes read before an error are still returned; the throw comes only when there are none.
    if (n == 0 && ferror(m_pStream)) {
        clearerr(m_pStream);
        AfxThrowFileException(CFileException::genericException, _doserrno, m_strFileName);
    }
    return static_cast<UINT>(n);
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    if (fwrite(lpBuf, 1, nCount, m_pStream) != nCount)
        AfxThrowFileException(CFileException::diskFull, _doserrno, m_strFileName);
}

void CStdioFile::LockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void CStdioFile::UnlockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void CStdioFile::Flush()
{
    if (m_pStream != NULL && fflush(m_pStream) != 0)
        AfxThrowFileException(CFileException::diskFull, _doserrno, m_strFileName);
}

void CStdioFile::Close()
{
    int nErr = 0;
    if (m_pStream != NULL)
        nErr = fclose(m_pStream);  // closes the handle too
    m_pStream = NULL;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    // The name is saved because the member is emptied before the throw. By then the object is
    // already reset, so the destructor won't close the stream again.
    CString name = m_strFileName;
    m_strFileName.Empty();
    if (nErr != 0)
        AfxThrowFileException(CFileException::diskFull, _doserrno, name);
}

// Unlike Close, ignores a failing fclose and leaves the stream open when m_bCloseOnDelete is
// clear.
void CStdioFile::Abort()
{
    if (m_pStream != NULL && m_bCloseOnDelete)
        fclose(m_pStream);
    m_pStream = NULL;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

CFile* CStdioFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}
