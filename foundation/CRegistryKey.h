// Holds one open registry key. Every call returns the platform's error code
// (ERROR_SUCCESS on success).
#pragma once
#include <windows.h>

#include <afx.h>

class CRegistryKey
{
public:
    CRegistryKey() : m_hKey(NULL) {}
    ~CRegistryKey() { Close(); }
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    operator HKEY() const { return m_hKey; }

    LONG Close();
    // On success the new key replaces the held one.
    LONG Create(HKEY hParent, LPCSTR lpszSubKey, LPSTR lpszClass = NULL, DWORD dwOptions = REG_OPTION_NON_VOLATILE,
                REGSAM samDesired = KEY_ALL_ACCESS, LPSECURITY_ATTRIBUTES lpSecAttr = NULL,
                LPDWORD lpdwDisposition = NULL);
    LONG Open(HKEY hParent, LPCSTR lpszSubKey, REGSAM samDesired = KEY_ALL_ACCESS);

    LONG QueryDWORD(DWORD* pdwValue, LPCSTR lpszValueName);
    // REG_SZ or REG_EXPAND_SZ; the latter expanded when bExpand is set.
    LONG QueryString(CString& strValue, LPCSTR lpszValueName, BOOL bExpand = FALSE);
    LONG QueryValue(void* pData, LPCSTR lpszValueName, DWORD* pdwSize);

    // Writes a REG_SZ value into the subkey of hParent (NULL: the held key),
    // creating the subkey when missing.
    LONG SetStringValue(HKEY hParent, LPCSTR lpszSubKey, LPCSTR lpszText, LPCSTR lpszValueName);
    // Deletes the subkey of the held key with everything below it.
    LONG DeleteKeyTree(LPCSTR lpszSubKey);
    // Appends the names (and data) of the REG_SZ values with a name, in index
    // order.
    LONG GetStringValues(CStringArray& names, CStringArray* pData);
    LONG QueryInfoKey(DWORD* pdwSubKeys, DWORD* pdwValues);

    HKEY m_hKey;
};
