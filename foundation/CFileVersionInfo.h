// Reads a file's version resource: the string table of a translation and the
// fixed version numbers.
#pragma once
#include <windows.h>

#include <afx.h>

#include <vector>

class CFileVersionInfo
{
public:
    CFileVersionInfo() : m_dwDefaultTranslation(0) {}
    CFileVersionInfo(const CFileVersionInfo&) = delete;
    CFileVersionInfo& operator=(const CFileVersionInfo&) = delete;

    // FALSE, and nothing held, when the file has no version resource or no
    // translation table.
    BOOL Open(LPCSTR lpszPath);
    // Like Open, but a resource without a translation table is taken too: its
    // strings are then looked up under language 0 and code page 1252. FALSE
    // when there is no resource or its root block cannot be read.
    BOOL Load(LPCSTR lpszPath);
    BOOL IsOpen() const { return !m_block.empty(); }

    // Language in the high word, code page in the low word.
    DWORD GetDefaultTranslation() const { return m_dwDefaultTranslation; }
    // The value of "\StringFileInfo\<translation>\<name>" (translation 0: the
    // default); empty when not open or missing.
    CString GetString(LPCSTR lpszName, DWORD dwTranslation = 0) const;
    BOOL GetFixedInfo(VS_FIXEDFILEINFO* pInfo) const;
    // "a,b,c,d", most significant part first; empty without fixed information.
    CString GetFileVersionText() const;
    CString GetProductVersionText() const;
    // The "ProductVersion" string; empty when missing.
    CString GetProductVersion() const { return GetString("ProductVersion"); }

private:
    BOOL Read(LPCSTR lpszPath, BOOL bNeedTranslation);

    mutable std::vector<BYTE> m_block;  // VerQueryValueA converts texts inside it
    DWORD m_dwDefaultTranslation;
};
