// The zip library's source and target file: an archive, an entry's source or
// an extraction target. Positions, offsets and lengths are 64-bit.
#pragma once
#include <afx.h>

class CZipAbstractFile
{
public:
    enum { begin = 0, current = 1, end = 2 };

    virtual bool Open(LPCTSTR lpszFileName, UINT openFlags, bool bThrow) = 0;
    virtual void Close() = 0;
    virtual void Flush() = 0;
    virtual ULONGLONG GetPosition() const = 0;
    // Negative offsets are passed as their two's complement.
    virtual ULONGLONG Seek(ULONGLONG lOff, int nFrom) = 0;
    virtual ULONGLONG GetLength() const = 0;
    virtual void SetLength(ULONGLONG nNewLen) = 0;
    virtual ULONGLONG SeekToBegin() { return Seek(0, begin); }
    virtual ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual CString GetFilePath() const = 0;
    virtual UINT Read(void* lpBuf, UINT nCount) = 0;
    virtual void Write(const void* lpBuf, UINT nCount) = 0;
    virtual bool IsClosed() const = 0;
    virtual ~CZipAbstractFile() {}
    // Before each read of an entry's source the add reports the compressed
    // bytes the entry has produced so far; a source may stop short on it.
    virtual BOOL SetConsumed(ULONGLONG nBytes) = 0;
};
