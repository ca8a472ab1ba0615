// Strings of one private profile (ini) file through the Windows profile
// functions; a missing file reads as missing keys.
#pragma once
#include <afx.h>

class CIni
{
public:
    CIni();
    virtual ~CIni();

    // NULL forgets the path.
    void SetPathName(const char* szPath);
    const CString& GetPathName() const { return m_strPath; }

    // Values of any length; szDefault (or "") when the key is missing.
    CString GetString(const char* szSection, const char* szKey, const char* szDefault) const;
    BOOL WriteString(const char* szSection, const char* szKey, const char* szValue) const;
    // TRUE for a key that is present, even with an empty value.
    BOOL IsKeyExist(const char* szSection, const char* szKey) const;

private:
    CString m_strPath;
};
