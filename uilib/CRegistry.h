// One open registry key with typed reads and writes. Every BOOL result is TRUE
// exactly when the registry call succeeded; the Windows error code, the value
// type and the data size of the last call are kept for the caller.
#pragma once
#include <afx.h>

class CRegistry : public CObject
{
public:
    // hKey becomes the current key, so values can be read on a root key itself.
    explicit CRegistry(HKEY hKey);
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    BOOL Open(HKEY hRoot, LPCSTR szSubKey, DWORD samDesired);
    BOOL CreateKey(HKEY hRoot, LPCSTR szSubKey);
    // Opens and closes a key of its own; the current key is left alone.
    BOOL VerifyKey(HKEY hRoot, LPCSTR szSubKey, DWORD samDesired);
    BOOL VerifyValue(LPCSTR szName);
    void Close();

    // Texts of up to 1000 bytes with their terminator; longer ones fail.
    BOOL Read(LPCSTR szName, CString& strValue);
    BOOL Read(LPCSTR szName, DWORD& dwValue);
    BOOL Read(LPCSTR szName, int& nValue);
    BOOL Read(LPCSTR szName, BYTE* pData, DWORD cbData);
    BOOL Read(LPCSTR szName, CByteArray& data);
    // Any value into a malloc'ed buffer the caller frees; two zero bytes follow
    // the data so that texts of either width end.
    BYTE* ReadPtr(LPCSTR szName, DWORD& cbData);

    // Longest text (terminator included) that Read takes, and the longest
    // value that ReadPtr takes (0: any; else its buffer has this size).
    DWORD m_cbMaxText;
    DWORD m_cbMaxData;

    BOOL Write(LPCSTR szName, LPCSTR szValue);
    BOOL Write(LPCSTR szName, int nValue);
    BOOL Write(LPCSTR szName, DWORD dwValue);
    BOOL Write(LPCSTR szName, BYTE* pData, DWORD cbData);
    BOOL DeleteValue(LPCSTR szName);

    // Append the names of the current key's sub-keys or values; always TRUE.
    BOOL EnumKeys(CStringArray* pNames);
    BOOL EnumValues(CStringArray* pNames);

    LONG GetLastResult() const { return m_lResult; }
    DWORD GetLastType() const { return m_dwType; }
    DWORD GetLastSize() const { return m_dwSize; }
    HKEY GetKey() const { return m_hKey; }
    const CString& GetSubKey() const { return m_strSubKey; }

private:
    BOOL Query(LPCSTR szName, BYTE* pData, DWORD cbData);
    BOOL Done(LONG lResult);

    LONG m_lResult;
    DWORD m_dwType;
    DWORD m_dwSize;
    HKEY m_hKey;
    CString m_strSubKey;
};
