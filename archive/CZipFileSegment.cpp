/*
 * Presents a byte range of one file as an archive entry's source, keeping its own position apart
 * from the file's pointer. A successful open leaves an empty range and no limit, so the range and
 * any space limit are set after it. Reads are then bounded by the range's end or, under a limit,
 * by the last reported consumed count.
 */
#include "CZipFileSegment.h"

CZipFileSegment::CZipFileSegment()
    : m_uPosition(0), m_uStart(0), m_uEnd(0), m_uFileLength(0), m_uConsumed(0), m_uLimit(0), m_uReserve(0)
{
}

CZipFileSegment::CZipFileSegment(LPCTSTR lpszFileName, UINT openFlags) : CZipFileSegment()
{
    Open(lpszFileName, openFlags, true);
}

CZipFileSegment::~CZipFileSegment()
{
    // Abort does not raise, unlike Close, so no file exception leaves the destructor.
    m_file.Abort();
}

bool CZipFileSegment::Open(LPCTSTR lpszFileName, UINT openFlags, bool bThrow)
{
    CFileException e;
    if (!m_file.Open(lpszFileName, openFlags, &e)) {
        if (bThrow)
            AfxThrowFileException(e.m_cause, e.m_lOsError, lpszFileName);
        return false;
    }
    m_strPath = lpszFileName;
    m_uPosition = m_uStart = m_uEnd = 0;
    m_uConsumed = m_uLimit = m_uReserve = 0;
    m_uFileLength = m_file.GetLength();
    m_file.Seek(0, CZipFile64::begin);
    return true;
}

void CZipFileSegment::Close()
{
    if (!IsClosed())
        m_file.Close();
}

void CZipFileSegment::Flush()
{
    m_file.Flush();
}

ULONGLONG CZipFileSegment::GetPosition() const
{
    return m_uPosition;
}

ULONGLONG CZipFileSegment::Seek(ULONGLONG lOff, int nFrom)
{
    switch (nFrom) {
    case begin: m_uPosition = lOff; break;
    case current: m_uPosition += lOff; break;
    // Offsets are unsigned, so a step back arrives as a wrapped value: with the end at 100, -10
    // cast to ULONGLONG gives 90.
    case end: m_uPosition = m_uEnd + lOff; break;
    default: return m_uPosition;
    }
    m_file.Seek(static_cast<LONGLONG>(m_uPosition), CZipFile64::begin);
    if (m_uPosition > m_uEnd)
        m_uEnd = m_uPosition;
    return m_uPosition;
}

ULONGLONG CZipFileSegment::GetLength() const
{
    return m_uEnd > m_uStart ? m_uEnd - m_uStart : 0;
}

void CZipFileSegment::SetLength(ULONGLONG nNewLen)
{
    m_file.SetLength(nNewLen);
}

CString CZipFileSegment::GetFilePath() const
{
    return m_strPath;
}

UINT CZipFileSegment::Read(void* lpBuf, UINT nCount)
{
    if (m_uPosition > m_uFileLength)
        return 0;
    ULONGLONG count = nCount;
    if (m_uLimit == 0) {
        // Without a limit the range decides, whatever consumed count was reported.
        ULONGLONG left = m_uEnd > m_uPosition ? m_uEnd - m_uPosition : 0;
        if (count > left)
            count = left;
    } else if (m_uConsumed >= m_uLimit) {
        count = 0;
    } else if (count > m_uLimit - m_uConsumed) {
        // The output space left caps the source bytes: limit 990, 900 consumed and 200 asked give
        // 90.
        count = m_uLimit - m_uConsumed;
    }
    if (count == 0)
        return 0;
    // A write may have moved the file; the segment reads at its own position.
    m_file.Seek(static_cast<LONGLONG>(m_uPosition), CZipFile64::begin);
    UINT n = m_file.Read(lpBuf, static_cast<UINT>(count));
    // Advances by what was really read. Under a limit this can pass m_uEnd; Seek then moves the
    // end along, so GetLength grows with the data.
    Seek(n, current);
    return n;
}

void CZipFileSegment::Write(const void* lpBuf, UINT nCount)
{
    m_file.Write(lpBuf, nCount);
}

bool CZipFileSegment::IsClosed() const
{
    return m_file.m_hFile == CZipFile64::hFileNull;
}

BOOL CZipFileSegment::SetConsumed(ULONGLONG nBytes)
{
    m_uConsumed = nBytes;
    return TRUE;
}

void CZipFileSegment::SetRange(ULONGLONG uStart, ULONGLONG uEnd)
{
    m_uStart = uStart;
    m_uPosition = uStart;
    m_uEnd = uEnd;
    m_file.Seek(static_cast<LONGLONG>(uStart), CZipFile64::begin);
}

void CZipFileSegment::SetSpaceLimit(ULONGLONG uSpace)
{
    // A space of 1,050 keeps back 10 and leaves a limit of 1,040; below 100 the division keeps
    // nothing back.
    m_uReserve = uSpace / 100;
    m_uLimit = uSpace - m_uReserve;
}
