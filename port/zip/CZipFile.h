// A disk file for the zip library, with 64-bit positions. Failures raise
// CFileException; Open reports through its result unless asked to raise.
#pragma once
#include <afx.h>
#include "CZipAbstractFile.h"

class CZipFile : public CZipAbstractFile
{
public:
    // The open flags are those of the class library's file class.
    enum OpenModes {
        modeRead = CFile::modeRead,
        modeWrite = CFile::modeWrite,
        modeReadWrite = CFile::modeReadWrite,
        shareExclusive = CFile::shareExclusive,
        shareDenyWrite = CFile::shareDenyWrite,
        shareDenyRead = CFile::shareDenyRead,
        shareDenyNone = CFile::shareDenyNone,
        modeCreate = CFile::modeCreate,
        modeNoTruncate = CFile::modeNoTruncate,
    };

    CZipFile() = default;
    CZipFile(LPCTSTR lpszFileName, UINT openFlags);  // raises on failure
    ~CZipFile() override;
    CZipFile(const CZipFile&) = delete;
    CZipFile& operator=(const CZipFile&) = delete;

    bool Open(LPCTSTR lpszFileName, UINT openFlags, bool bThrow) override;
    void Close() override;
    void Flush() override;
    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(ULONGLONG lOff, int nFrom) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG nNewLen) override;
    CString GetFilePath() const override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    bool IsClosed() const override;
    BOOL SetConsumed(ULONGLONG) override { return TRUE; }

    HANDLE GetHandle() const { return m_file.m_hFile; }

private:
    CFile m_file;
};
