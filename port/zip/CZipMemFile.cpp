/*
 * Keeps the file's bytes in one vector with a single position that Read and Write share and move
 * on. Seek may put the position past the end: Read then returns 0, and the next Write fills the
 * gap with zeros. SetLength pulls the position back when the new end lies before it.
 */
#include "CZipMemFile.h"

#include <string.h>

CZipMemFile::CZipMemFile(const void* lpData, size_t nSize)
    : m_data(static_cast<const BYTE*>(lpData), static_cast<const BYTE*>(lpData) + nSize)
{
}

ULONGLONG CZipMemFile::Seek(ULONGLONG lOff, int nFrom)
{
    ULONGLONG base = nFrom == begin ? 0 : nFrom == current ? m_nPos : m_data.size();
    // Unsigned addition wraps, so a negative offset passed as ULONGLONG still moves back: from 10,
    // an offset of -4 gives 6.
    ULONGLONG pos = base + lOff;
    // A negative result wraps to a huge value: refuse it like a disk file would.
    if (static_cast<LONGLONG>(pos) < 0)
        AfxThrowFileException(CFileException::badSeek);
    m_nPos = pos;
    return m_nPos;
}

void CZipMemFile::SetLength(ULONGLONG nNewLen)
{
    if (nNewLen > static_cast<ULONGLONG>(SIZE_MAX / 2))
        AfxThrowMemoryException();
    m_data.resize(static_cast<size_t>(nNewLen));
    if (m_nPos > nNewLen)
        m_nPos = nNewLen;
}

UINT CZipMemFile::Read(void* lpBuf, UINT nCount)
{
    if (m_nPos >= m_data.size())
        return 0;
    ULONGLONG left = m_data.size() - m_nPos;
    UINT n = left < nCount ? static_cast<UINT>(left) : nCount;
    memcpy(lpBuf, m_data.data() + m_nPos, n);
    m_nPos += n;
    return n;
}

void CZipMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    ULONGLONG endPos = m_nPos + nCount;
    if (endPos > static_cast<ULONGLONG>(SIZE_MAX / 2))
        AfxThrowMemoryException();
    if (endPos > m_data.size())
        m_data.resize(static_cast<size_t>(endPos));
    memcpy(m_data.data() + m_nPos, lpBuf, nCount);
    m_nPos = endPos;
}
