/*
 * Opens, reads, writes, enumerates and deletes registry keys around one held handle, which Create
 * and Open replace and Close releases. The queries and the enumeration read the held key, so one
 * must be open first. SetStringValue and DeleteKeyTree work on a subkey through a second, local
 * object whose destructor closes it on each return path. Platform error codes are passed straight
 * back, with ERROR_INVALID_DATA added for values of the wrong size or type.
 */
#include <windows.h>

#include "CRegistryKey.h"

#include <vector>

LONG CRegistryKey::Close()
{
    if (m_hKey == NULL)
        return ERROR_SUCCESS;
    LONG rc = RegCloseKey(m_hKey);
    // With the handle cleared, a second Close, such as the destructor's, returns success without
    // releasing it twice.
    m_hKey = NULL;
    return rc;
}

LONG CRegistryKey::Create(HKEY hParent, LPCSTR lpszSubKey, LPSTR lpszClass, DWORD dwOptions, REGSAM samDesired,
                          LPSECURITY_ATTRIBUTES lpSecAttr, LPDWORD lpdwDisposition)
{
    // The new key is opened into a local, so a failure leaves the held key as it was. hParent may
    // even be the held key, since that is closed only after the call has used it.
    HKEY hKey = NULL;
    LONG rc = RegCreateKeyExA(hParent, lpszSubKey, 0, lpszClass, dwOptions, samDesired, lpSecAttr, &hKey,
                              lpdwDisposition);
    if (rc == ERROR_SUCCESS) {
        Close();
        m_hKey = hKey;
    }
    return rc;
}

LONG CRegistryKey::Open(HKEY hParent, LPCSTR lpszSubKey, REGSAM samDesired)
{
    HKEY hKey = NULL;
    LONG rc = RegOpenKeyExA(hParent, lpszSubKey, 0, samDesired, &hKey);
    if (rc == ERROR_SUCCESS) {
        Close();
        m_hKey = hKey;
    }
    return rc;
}

LONG CRegistryKey::QueryDWORD(DWORD* pdwValue, LPCSTR lpszValueName)
{
    DWORD type = 0;
    DWORD size = sizeof(DWORD);
    DWORD value = 0;
    LONG rc = RegQueryValueExA(m_hKey, lpszValueName, NULL, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (rc != ERROR_SUCCESS)
        return rc;
    // A two-byte value reads successfully but is refused here, and a longer one has already failed
    // in the call, so *pdwValue is written for exactly four bytes.
    if (size != sizeof(DWORD))
        return ERROR_INVALID_DATA;
    *pdwValue = value;
    return ERROR_SUCCESS;
}

LONG CRegistryKey::QueryString(CString& strValue, LPCSTR lpszValueName, BOOL bExpand)
{
    DWORD type = 0;
    DWORD size = 0;
    // Called without a buffer to learn the type and the size in bytes. If the value grows before
    // the second call, that call fails and its error is returned.
    LONG rc = RegQueryValueExA(m_hKey, lpszValueName, NULL, &type, NULL, &size);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    // One more byte: a stored text need not end with its terminator.
    std::vector<char> buf(size + 1, 0);
    rc = RegQueryValueExA(m_hKey, lpszValueName, NULL, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (type == REG_EXPAND_SZ && bExpand) {
        // The first call only returns the length needed, terminator included; 0 means failure.
        DWORD n = ExpandEnvironmentStringsA(buf.data(), NULL, 0);
        std::vector<char> expanded(n + 1, 0);
        if (n == 0 || ExpandEnvironmentStringsA(buf.data(), expanded.data(), n) == 0)
            return static_cast<LONG>(GetLastError());
        strValue = expanded.data();
    } else {
        strValue = buf.data();
    }
    return ERROR_SUCCESS;
}

// Raw read: *pdwSize is the buffer size going in and the byte count coming out. The type is not
// reported and no terminator is added.
LONG CRegistryKey::QueryValue(void* pData, LPCSTR lpszValueName, DWORD* pdwSize)
{
    return RegQueryValueExA(m_hKey, lpszValueName, NULL, NULL, static_cast<BYTE*>(pData), pdwSize);
}

LONG CRegistryKey::SetStringValue(HKEY hParent, LPCSTR lpszSubKey, LPCSTR lpszText, LPCSTR lpszValueName)
{
    CRegistryKey key;
    LONG rc = key.Create(hParent != NULL ? hParent : m_hKey, lpszSubKey);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The stored size includes the terminator, so "ab" is written as 3 bytes.
    return RegSetValueExA(key.m_hKey, lpszValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszText),
                          lstrlenA(lpszText) + 1);
}

// Works depth first, because RegDeleteKeyA refuses a key that still has subkeys. An error stops it
// at once, leaving whatever was already deleted gone.
LONG CRegistryKey::DeleteKeyTree(LPCSTR lpszSubKey)
{
    CRegistryKey key;
    LONG rc = key.Open(m_hKey, lpszSubKey, KEY_ALL_ACCESS);
    if (rc != ERROR_SUCCESS)
        return rc;
    for (;;) {
        char name[MAX_PATH];
        DWORD nName = sizeof(name);
        // The index stays 0: each pass deletes the first subkey, so the next one moves into its
        // place.
        rc = RegEnumKeyExA(key.m_hKey, 0, name, &nName, NULL, NULL, NULL, NULL);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc == ERROR_SUCCESS)
            rc = key.DeleteKeyTree(name);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    // Closed before the delete, since a key with an open handle is only marked for deletion until
    // that handle goes.
    key.Close();
    return RegDeleteKeyA(m_hKey, lpszSubKey);
}

LONG CRegistryKey::GetStringValues(CStringArray& names, CStringArray* pData)
{
    DWORD nMaxName = 0;
    DWORD nMaxData = 0;
    LONG rc = RegQueryInfoKeyA(m_hKey, NULL, NULL, NULL, NULL, NULL, NULL, NULL, &nMaxName, &nMaxData, NULL, NULL);
    if (rc != ERROR_SUCCESS)
        return rc;
    std::vector<char> name(nMaxName + 2);
    std::vector<char> data(nMaxData + 2);
    for (DWORD i = 0;; i++) {
        DWORD nName = static_cast<DWORD>(name.size());
        // One byte is held back for the zero written at data[nData]. With a longest value of 10
        // bytes the buffer has 12 and 11 are offered, so the index is at most 11.
        DWORD nData = static_cast<DWORD>(data.size() - 1);
        DWORD type = 0;
        rc = RegEnumValueA(m_hKey, i, name.data(), &nName, NULL, &type, reinterpret_cast<BYTE*>(data.data()),
                           &nData);
        if (rc == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS)
            return rc;
        if (type != REG_SZ || nName == 0)
            continue;
        data[nData] = 0;
        names.Add(CString(name.data()));
        if (pData != NULL)
            pData->Add(CString(data.data()));
    }
}

LONG CRegistryKey::QueryInfoKey(DWORD* pdwSubKeys, DWORD* pdwValues)
{
    return RegQueryInfoKeyA(m_hKey, NULL, NULL, NULL, pdwSubKeys, NULL, NULL, pdwValues, NULL, NULL, NULL, NULL);
}
