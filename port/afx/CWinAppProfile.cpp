// The application's profile: registry values under
// HKCU\Software\<registry key>\<profile name>\<section>, or an .INI file.
#include "afxwin.h"

namespace {

// Owns one registry key handle and closes it at the end of the scope, so the early returns below
// need no cleanup. Copying is disabled because two owners would close the same handle twice.
class RegKey
{
public:
    RegKey() = default;
    ~RegKey()
    {
        if (m_h != NULL)
            ::RegCloseKey(m_h);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    // For an empty object: a second open through this pointer would overwrite the first handle
    // without closing it.
    HKEY* Out() { return &m_h; }
    HKEY Get() const { return m_h; }

private:
    HKEY m_h = NULL;
};

// Opens (or creates) the section's key; FALSE when it cannot.
BOOL OpenSection(LPCSTR lpszRegistryKey, LPCSTR lpszProfileName, LPCSTR lpszSection, BOOL bCreate, RegKey& key)
{
    CString path;
    // Key "K", profile "Editor" and section "View" give Software\K\Editor\View.
    path.Format("Software\\%s\\%s\\%s", lpszRegistryKey, lpszProfileName, lpszSection);
    // Reading opens an existing key and creates nothing. Writing also creates the missing levels
    // of the path.
    LONG r = bCreate ? ::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, NULL, REG_OPTION_NON_VOLATILE,
                                         KEY_READ | KEY_WRITE, NULL, key.Out(), NULL)
                     : ::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, key.Out());
    return r == ERROR_SUCCESS;
}

}  // namespace

// From here on the profile lives in the registry, because the other methods choose by
// m_pszRegistryKey being non-NULL. The profile name changes with it, from an .INI file name to the
// application's name, which becomes one level of the key path.
void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey;
    m_pszRegistryKey = m_strRegistryKey;
    // Before SetCurrentHandles the application may have no name of its own yet; the global name is
    // then used.
    m_strProfileName = m_pszAppName != NULL ? m_pszAppName : AfxGetAppName();
    m_pszProfileName = m_strProfileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

// The default comes back when the section or entry is missing and, in the registry, also when the
// value is not a DWORD.
UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    if (m_pszRegistryKey == NULL)
        return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
    RegKey key;
    if (!OpenSection(m_pszRegistryKey, m_pszProfileName, lpszSection, FALSE, key))
        return (UINT)nDefault;
    DWORD value = 0;
    DWORD type = 0;
    // Limits the read to four bytes: a longer value makes the query fail and gives the default.
    DWORD size = sizeof(value);
    if (::RegQueryValueExA(key.Get(), lpszEntry, NULL, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return (UINT)nDefault;
    // Negative numbers come back as unsigned: a stored -5 is returned as 4294967291, and
    // converting that to int gives -5 again.
    return value;
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    if (m_pszRegistryKey == NULL) {
        // The longest text, -2147483648, needs 12 bytes with its terminator.
        char text[16];
        wsprintfA(text, "%d", nValue);
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, text, m_pszProfileName);
    }
    RegKey key;
    if (!OpenSection(m_pszRegistryKey, m_pszProfileName, lpszSection, TRUE, key))
        return FALSE;
    DWORD value = (DWORD)nValue;
    return ::RegSetValueExA(key.Get(), lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof(value)) == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    if (lpszDefault == NULL)
        lpszDefault = "";
    if (m_pszRegistryKey == NULL) {
        const DWORD kMax = 4096;
        CString value;
        // At most 4095 characters fit; a longer text is cut. The returned count leaves out the
        // terminator, as ReleaseBuffer expects.
        DWORD n = ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault, value.GetBuffer(kMax), kMax,
                                             m_pszProfileName);
        value.ReleaseBuffer((int)n);
        return value;
    }
    RegKey key;
    if (!OpenSection(m_pszRegistryKey, m_pszProfileName, lpszSection, FALSE, key))
        return lpszDefault;
    DWORD type = 0;
    DWORD size = 0;
    // This first query passes no buffer and fetches just the type and the size in bytes. The
    // second one reads the text.
    if (::RegQueryValueExA(key.Get(), lpszEntry, NULL, &type, NULL, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return lpszDefault;
    CString value;
    // The stored size normally includes the terminator: "abc" takes 4 bytes, and ReleaseBuffer
    // below brings the length back to 3.
    LPSTR buf = value.GetBufferSetLength((int)size);
    if (::RegQueryValueExA(key.Get(), lpszEntry, NULL, &type, reinterpret_cast<BYTE*>(buf), &size) !=
        ERROR_SUCCESS)
        return lpszDefault;
    value.ReleaseBuffer();  // up to the terminator
    return value;
}

// A NULL entry deletes the whole section and a NULL value deletes the entry.
// WritePrivateProfileStringA follows the same rule itself; the registry branch has to carry it out
// step by step.
BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    if (m_pszRegistryKey == NULL)
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
    if (lpszEntry == NULL) {
        // The whole section goes.
        CString path;
        path.Format("Software\\%s\\%s\\%s", m_pszRegistryKey, m_pszProfileName, lpszSection);
        // RegDeleteKeyA refuses a key that has subkeys, and the result is then FALSE.
        LONG r = ::RegDeleteKeyA(HKEY_CURRENT_USER, path);
        // A section that does not exist is already in the wanted state, so this counts as success.
        return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    RegKey key;
    if (!OpenSection(m_pszRegistryKey, m_pszProfileName, lpszSection, TRUE, key))
        return FALSE;
    if (lpszValue == NULL) {
        LONG r = ::RegDeleteValueA(key.Get(), lpszEntry);
        return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    // The terminator is stored too, so "abc" is written as 4 bytes.
    return ::RegSetValueExA(key.Get(), lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                            (DWORD)lstrlenA(lpszValue) + 1) == ERROR_SUCCESS;
}
