#pragma once
#include <afx.h>

// A file with the class library's file interface and 64-bit positions and
// lengths. Failures raise CFileException* with the system error and the path,
// except Open (result and error object) and Abort.
class CZipFile64 : public CObject
{
    DECLARE_DYNAMIC(CZipFile64)
public:
    // Same values as CFile's open flags.
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    static const HANDLE hFileNull;  // the handle while no file is open

    CZipFile64();
    explicit CZipFile64(HANDLE hFile);  // not closed by this object
    CZipFile64(LPCTSTR lpszFileName, UINT nOpenFlags);  // raises on failure
    ~CZipFile64() override;

    HANDLE m_hFile;

    virtual ULONGLONG GetPosition() const;
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL);
    // Opens the path as it is given, without asking the volume how it spells
    // the name (a directory search for each file on some volumes), and with
    // further access rights (FILE_WRITE_ATTRIBUTES, say) beside the mode's.
    BOOL OpenAsGiven(LPCTSTR lpszFileName, UINT nOpenFlags, DWORD dwExtraAccess, CFileException* pError = NULL);
    // Takes a handle opened elsewhere, named for errors; never closes it.
    void Borrow(HANDLE hFile, LPCTSTR lpszFileName);
    // Lets go of a borrowed handle (or closes an own one).
    void Release();
    virtual CZipFile64* Duplicate() const;
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual ULONGLONG GetLength() const;
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual void LockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    virtual void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    virtual void Abort();
    virtual void Flush();
    virtual void Close();
    virtual UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = NULL, void** ppBufMax = NULL);

    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }

    static void PASCAL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void PASCAL Remove(LPCTSTR lpszFileName);

    // The full form of a path (FALSE when it cannot be built): case folded on
    // volumes that do not keep case, the stored name of an existing file on
    // volumes without Unicode names; UNC paths as they are.
    static BOOL FullPathOf(LPTSTR lpszPathOut, LPCTSTR lpszFileIn);
    static CString RootOf(LPCTSTR lpszPath);

protected:
    BOOL m_bCloseOnDelete;
    BOOL m_bBorrowed = FALSE;
    CString m_strFileName;

private:
    [[noreturn]] void ThrowLastError() const;
};
