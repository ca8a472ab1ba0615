// The version resource of one file, read on construction. Used by the crash
// report, so it keeps everything in fixed buffers; only the raw version block
// lives on the heap, until Close.
#pragma once
#include <windows.h>

class CModuleVersion
{
public:
    explicit CModuleVersion(LPCSTR lpszPath);
    ~CModuleVersion() { Close(); }
    CModuleVersion(const CModuleVersion&) = delete;
    CModuleVersion& operator=(const CModuleVersion&) = delete;

    // Four numbers each: major, minor, build, revision. Zero when unread.
    void GetFileVersion(WORD* pwVersion) const;
    void GetProductVersion(WORD* pwVersion) const;

    // Zero the buffer and copy at most nSize - 2 characters; FALSE for a NULL
    // buffer. Missing texts come back empty.
    BOOL GetCompanyName(LPSTR lpszBuffer, int nSize) const;
    BOOL GetProductName(LPSTR lpszBuffer, int nSize) const;
    BOOL GetFileDescription(LPSTR lpszBuffer, int nSize) const;

    DWORD GetFileFlagsMask() const { return m_dwFileFlagsMask; }
    DWORD GetFileFlags() const { return m_dwFileFlags; }
    DWORD GetFileOS() const { return m_dwFileOS; }
    DWORD GetFileType() const { return m_dwFileType; }

    void Close();

private:
    static const int kMaxPath = 519;  // 518 characters kept
    static const int kMaxText = 520;  // 519 characters kept

    void ReadText(LPCSTR lpszName, LPSTR lpszOut) const;
    static BOOL CopyText(LPCSTR lpszText, LPSTR lpszBuffer, int nSize);

    BYTE* m_pVersionInfo;
    WORD m_wFileVersion[4];
    WORD m_wProductVersion[4];
    DWORD m_dwFileFlagsMask;
    DWORD m_dwFileFlags;
    DWORD m_dwFileOS;
    DWORD m_dwFileType;
    char m_szPath[kMaxPath];
    char m_szCompanyName[kMaxText];
    char m_szProductName[kMaxText];
    char m_szFileDescription[kMaxText];
};
