// A disk file for the zip library, on the 64-bit file class. Failures raise
// CFileException; Open reports through its result unless asked to raise.
#pragma once
#include <afx.h>
#include "CZipAbstractFile.h"
#include "CZipFile64.h"

class CZipFile : public CZipAbstractFile
{
public:
    // The open flags are those of the class library's file class.
    enum OpenModes {
        modeRead = CZipFile64::modeRead,
        modeWrite = CZipFile64::modeWrite,
        modeReadWrite = CZipFile64::modeReadWrite,
        shareExclusive = CZipFile64::shareExclusive,
        shareDenyWrite = CZipFile64::shareDenyWrite,
        shareDenyRead = CZipFile64::shareDenyRead,
        shareDenyNone = CZipFile64::shareDenyNone,
        modeCreate = CZipFile64::modeCreate,
        modeNoTruncate = CZipFile64::modeNoTruncate,
    };

    CZipFile() = default;
    CZipFile(LPCTSTR lpszFileName, UINT openFlags);  // raises on failure
    ~CZipFile() override;
    CZipFile(const CZipFile&) = delete;
    CZipFile& operator=(const CZipFile&) = delete;

    bool Open(LPCTSTR lpszFileName, UINT openFlags, bool bThrow) override;
    // The archive's own opens of the files it adds and extracts: the path as
    // given, and rights beside the mode's (see CZipFile64::OpenAsGiven).
    bool OpenAsGiven(LPCTSTR lpszFileName, UINT openFlags, DWORD dwExtraAccess, bool bThrow);
    // Writes through a handle the caller opened and keeps: Close and the
    // destructor let go of it without closing it.
    bool Attach(HANDLE hFile, LPCTSTR lpszFileName);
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
    // Raises the open's failure when asked to; false otherwise.
    static bool Failed(LPCTSTR lpszFileName, const CFileException& error, bool bThrow);

    CZipFile64 m_file;
};
