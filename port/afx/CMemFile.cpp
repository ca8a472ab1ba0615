/*
 * Keeps a file's contents in one block of memory. m_nPosition is the read and write point,
 * m_nFileSize the bytes that count as the file and m_nBufferSize the room in the block. Write and
 * SetLength go through GrowFile, which may move the block, so outside pointers to it can go stale.
 * m_bAutoDelete tells whether the object frees the block: Attach clears it and Detach sets it
 * again.
 */
#include "afx.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes),
      m_nPosition(0),
      m_nBufferSize(0),
      m_nFileSize(0),
      m_lpBuffer(NULL),
      m_bAutoDelete(TRUE)
{
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : CMemFile(nGrowBytes)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    if (m_lpBuffer != NULL && m_bAutoDelete)
        free(m_lpBuffer);  // not Free(): no virtual calls from a destructor
    m_lpBuffer = NULL;
}

// The caller keeps ownership of lpBuffer. With a nonzero nGrowBytes the block may later go to
// Realloc, so it must come from a matching allocator, which is malloc unless Realloc is
// overridden.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    if (m_lpBuffer != NULL && m_bAutoDelete)
        Free(m_lpBuffer);
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_nBufferSize = nBufferSize;
    // A block that may grow starts empty; a fixed one is the file's contents.
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_lpBuffer = lpBuffer;
    m_bAutoDelete = FALSE;
}

// Ownership passes to the caller. The length drops to 0 as well, so a caller that needs it must
// take it first.
BYTE* CMemFile::Detach()
{
    BYTE* lpBuffer = m_lpBuffer;
    m_lpBuffer = NULL;
    m_nFileSize = 0;
    m_nBufferSize = 0;
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return lpBuffer;
}

BYTE* CMemFile::Alloc(SIZE_T nBytes)
{
    return static_cast<BYTE*>(malloc(nBytes));
}

BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes)
{
    return static_cast<BYTE*>(realloc(lpMem, nBytes));
}

void CMemFile::Free(BYTE* lpMem)
{
    free(lpMem);
}

void CMemFile::GrowFile(SIZE_T dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
        return;
    // A fixed block can't grow; leaving here also keeps the modulo below from dividing by zero.
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    // Whole steps of m_nGrowBytes, but at least half again, so that many
    // small writes stay linear.
    SIZE_T nNew = m_nBufferSize + m_nBufferSize / 2;
    if (nNew < dwNewLen)
        nNew = dwNewLen;
    // With steps of 1024 and a block of 1024, a need of 1030 gives 1536 by the half-again rule;
    // the rest is 512, so 512 more makes 2048.
    SIZE_T rest = nNew % m_nGrowBytes;
    if (rest != 0) {
        if (nNew > SIZE_MAX - (m_nGrowBytes - rest))
            AfxThrowMemoryException();
        nNew += m_nGrowBytes - rest;
    }
    BYTE* p = m_lpBuffer == NULL ? Alloc(nNew) : Realloc(m_lpBuffer, nNew);
    // Checked before m_lpBuffer changes, because a failed realloc leaves the old block valid and
    // the file intact.
    if (p == NULL)
        AfxThrowMemoryException();
    m_lpBuffer = p;
    m_nBufferSize = nNew;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base;
    switch (nFrom) {
    case begin: base = 0; break;
    case current: base = static_cast<LONGLONG>(m_nPosition); break;
    case end: base = static_cast<LONGLONG>(m_nFileSize); break;
    default: AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    }
    // Compares against the limit minus base so that the sum can't overflow. A position past the
    // end is allowed; Write fills the gap with zeros later.
    if ((lOff < 0 && base + lOff < 0) || (lOff > 0 && lOff > static_cast<LONGLONG>(SIZE_MAX >> 1) - base))
        AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    m_nPosition = static_cast<SIZE_T>(base + lOff);
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > SIZE_MAX)
        AfxThrowMemoryException();
    SIZE_T n = static_cast<SIZE_T>(dwNewLen);
    // Grows first, so a throw leaves length and position as they were. Shrinking keeps the block
    // and its room.
    GrowFile(n);
    if (n > m_nFileSize)
        memset(m_lpBuffer + m_nFileSize, 0, n - m_nFileSize);
    if (m_nPosition > n)
        m_nPosition = n;
    m_nFileSize = n;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0 || m_nPosition >= m_nFileSize)
        return 0;
    SIZE_T n = m_nFileSize - m_nPosition;
    if (n > nCount)
        n = nCount;
    memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (m_nPosition > SIZE_MAX - nCount)
        AfxThrowMemoryException();
    SIZE_T newEnd = m_nPosition + nCount;
    GrowFile(newEnd);
    if (m_nPosition > m_nFileSize)  // written after a seek past the end
        memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = newEnd;
    if (newEnd > m_nFileSize)
        m_nFileSize = newEnd;
}

void CMemFile::LockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void CMemFile::UnlockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void CMemFile::Close()
{
    m_nPosition = 0;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    if (m_lpBuffer != NULL && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = NULL;
}

void CMemFile::Abort()
{
    Close();
}

CFile* CMemFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}
