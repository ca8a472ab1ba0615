#pragma once
#include <afx.h>

#include "CZipAbstractFile.h"
#include "CZipFile64.h"

// A byte range of a big file as the source of one archive entry. Without a
// space limit the range's end bounds the reading; with one, reading stops
// where the entry's compressed output (reported through SetConsumed) nears
// 99 percent of the space, or at the end of the file.
class CZipFileSegment : public CZipAbstractFile
{
public:
    CZipFileSegment();
    CZipFileSegment(LPCTSTR lpszFileName, UINT openFlags);  // raises when the open fails
    CZipFileSegment(const CZipFileSegment&) = delete;
    CZipFileSegment& operator=(const CZipFileSegment&) = delete;

    bool Open(LPCTSTR lpszFileName, UINT openFlags, bool bThrow) override;
    void Close() override;
    void Flush() override;
    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(ULONGLONG lOff, int nFrom) override;
    ULONGLONG GetLength() const override;  // end - start
    void SetLength(ULONGLONG nNewLen) override;
    CString GetFilePath() const override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;  // to the file; the segment's position stays
    bool IsClosed() const override;
    ~CZipFileSegment() override;
    BOOL SetConsumed(ULONGLONG nBytes) override;

    void SetRange(ULONGLONG uStart, ULONGLONG uEnd);
    // The file's length when it was opened: it may differ from what a listing saw.
    ULONGLONG GetSourceLength() const { return m_uFileLength; }
    // Keeps 1 percent of the space back for what the entry adds after the data.
    void SetSpaceLimit(ULONGLONG uSpace);

private:
    ULONGLONG m_uPosition;
    ULONGLONG m_uStart;
    ULONGLONG m_uEnd;  // exclusive; grows when a seek passes it
    ULONGLONG m_uFileLength;
    ULONGLONG m_uConsumed;
    ULONGLONG m_uLimit;  // 0: no limit
    ULONGLONG m_uReserve;
    CString m_strPath;
    CZipFile64 m_file;
};
