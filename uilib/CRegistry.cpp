/*
 * Keeps one registry key handle and reads, writes, deletes and lists values on it through the ANSI
 * registry calls. The constructor, Open or CreateKey supplies the key that the value methods then
 * work on. Reads pass through Query, which records the type and size of the value, while Done
 * stores the error code and turns it into a BOOL. Later calls overwrite these results, so a caller
 * has to fetch them before going on.
 */
#include "CRegistry.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

const DWORD kMaxText = 1000;      // bytes, terminator included
const DWORD kMaxName = 260;       // names up to 259 characters

// Root keys are never ours to close.
bool IsPredefined(HKEY h)
{
    const HKEY roots[] = {HKEY_CLASSES_ROOT,     HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                          HKEY_USERS,            HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG,
                          HKEY_DYN_DATA};
    for (HKEY r : roots)
        if (h == r)
            return true;
    return false;
}

}  // namespace

// The object takes over hKey: unless it is a predefined root, Close releases it, so the caller
// must not close it too.
CRegistry::CRegistry(HKEY hKey)
    : m_cbMaxText(kMaxText), m_cbMaxData(0), m_lResult(ERROR_SUCCESS), m_dwType(0), m_dwSize(0), m_hKey(hKey)
{
}

CRegistry::~CRegistry()
{
    Close();
}

BOOL CRegistry::Done(LONG lResult)
{
    m_lResult = lResult;
    return lResult == ERROR_SUCCESS;
}

void CRegistry::Close()
{
    if (m_hKey != NULL && !IsPredefined(m_hKey))
        ::RegCloseKey(m_hKey);
    m_hKey = NULL;
}

// The old key is closed before the new one is opened, so after a failure there is no current key.
// For the same reason hRoot must not be the opened key this object still holds.
BOOL CRegistry::Open(HKEY hRoot, LPCSTR szSubKey, DWORD samDesired)
{
    m_strSubKey = szSubKey;
    m_dwType = m_dwSize = 0;
    Close();
    HKEY h = NULL;
    if (!Done(::RegOpenKeyExA(hRoot, szSubKey, 0, samDesired, &h)))
        return FALSE;
    m_hKey = h;
    return TRUE;
}

BOOL CRegistry::CreateKey(HKEY hRoot, LPCSTR szSubKey)
{
    m_dwType = m_dwSize = 0;
    Close();
    HKEY h = NULL;
    DWORD disposition = 0;
    if (!Done(::RegCreateKeyExA(hRoot, szSubKey, 0, NULL, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, NULL, &h, &disposition)))
        return FALSE;
    m_hKey = h;
    return TRUE;
}

// Only the recorded result changes along with the cleared type and size; m_hKey stays usable for
// further reads.
BOOL CRegistry::VerifyKey(HKEY hRoot, LPCSTR szSubKey, DWORD samDesired)
{
    m_dwType = m_dwSize = 0;
    HKEY h = NULL;
    if (!Done(::RegOpenKeyExA(hRoot, szSubKey, 0, samDesired, &h)))
        return FALSE;
    ::RegCloseKey(h);
    return TRUE;
}

// A NULL pData with size 0 asks only for type and size. ERROR_MORE_DATA still returns FALSE, but
// type and size are kept then, because Windows reports the size that would have been needed.
BOOL CRegistry::Query(LPCSTR szName, BYTE* pData, DWORD cbData)
{
    DWORD type = 0;
    DWORD size = cbData;
    LONG result = ::RegQueryValueExA(m_hKey, szName, NULL, &type, pData, &size);
    m_dwType = (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) ? type : 0;
    m_dwSize = (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) ? size : 0;
    return Done(result);
}

BOOL CRegistry::VerifyValue(LPCSTR szName)
{
    return Query(szName, NULL, 0);
}

BOOL CRegistry::Read(LPCSTR szName, CString& strValue)
{
    // At least one byte is allocated, so that the buffer pointer is valid even with a limit of 0.
    std::vector<char> buffer(m_cbMaxText > 0 ? m_cbMaxText : 1);
    if (!Query(szName, reinterpret_cast<BYTE*>(buffer.data()), static_cast<DWORD>(buffer.size())))
        return FALSE;
    // Of a REG_MULTI_SZ value only the first string is returned, as the copy ends at the first
    // terminator. REG_EXPAND_SZ text keeps its %variables% unexpanded.
    if (m_dwType != REG_SZ && m_dwType != REG_EXPAND_SZ && m_dwType != REG_MULTI_SZ)
        return Done(ERROR_INVALID_DATA);
    // Stop at the terminator, or at the end of the data when there is none.
    strValue = CString(buffer.data(), static_cast<int>(strnlen(buffer.data(), m_dwSize)));
    return TRUE;
}

BOOL CRegistry::Read(LPCSTR szName, DWORD& dwValue)
{
    DWORD value = 0;
    if (!Query(szName, reinterpret_cast<BYTE*>(&value), sizeof(value)))
        return FALSE;
    // A value longer than four bytes has already failed in Query; this catches shorter ones and
    // other types. dwValue is written only after both checks.
    if (m_dwType != REG_DWORD || m_dwSize != sizeof(value))
        return Done(ERROR_INVALID_DATA);
    dwValue = value;
    return TRUE;
}

// The stored bits are reinterpreted, so 0xFFFFFFFF comes back as -1, matching what Write stores
// for -1.
BOOL CRegistry::Read(LPCSTR szName, int& nValue)
{
    DWORD value = 0;
    if (!Read(szName, value))
        return FALSE;
    nValue = static_cast<int>(value);
    return TRUE;
}

BOOL CRegistry::Read(LPCSTR szName, BYTE* pData, DWORD cbData)
{
    return Query(szName, pData, cbData);
}

BOOL CRegistry::Read(LPCSTR szName, CByteArray& data)
{
    if (!Query(szName, NULL, 0))
        return FALSE;
    // Filling a local array first leaves the caller's data untouched when the second query fails.
    CByteArray buffer;
    buffer.SetSize(m_dwSize);
    if (!Query(szName, buffer.GetData(), m_dwSize))
        return FALSE;
    // The value may have shrunk between the two queries, so the array is cut to the size the
    // second one reported.
    buffer.SetSize(m_dwSize);
    data.Copy(buffer);
    return TRUE;
}

BYTE* CRegistry::ReadPtr(LPCSTR szName, DWORD& cbData)
{
    if (!Query(szName, NULL, 0))
        return NULL;
    DWORD size = m_dwSize;
    if (m_cbMaxData != 0 && size > m_cbMaxData) {
        m_lResult = ERROR_MORE_DATA;
        return NULL;
    }
    // With a limit of 16 and a 5-byte value the buffer has 18 bytes; with no limit it has 7. The
    // zero fill provides the terminating bytes.
    BYTE* p = static_cast<BYTE*>(calloc((m_cbMaxData != 0 ? m_cbMaxData : size) + 2, 1));
    if (p == NULL)
    {
        m_lResult = ERROR_NOT_ENOUGH_MEMORY;
        return NULL;
    }
    // The measured size is passed, so a value that grew in the meantime fails instead of
    // overrunning the buffer. cbData is set only on success.
    if (!Query(szName, p, size))
    {
        free(p);
        return NULL;
    }
    cbData = m_dwSize;
    return p;
}

BOOL CRegistry::Write(LPCSTR szName, LPCSTR szValue)
{
    m_dwType = REG_SZ;
    // The size counts the terminator: "abc" is stored as 4 bytes. szValue must not be NULL.
    m_dwSize = static_cast<DWORD>(strlen(szValue) + 1);
    return Done(::RegSetValueExA(m_hKey, szName, 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(szValue), m_dwSize));
}

BOOL CRegistry::Write(LPCSTR szName, int nValue)
{
    // The cast selects the DWORD overload; without it this method would call itself.
    return Write(szName, static_cast<DWORD>(nValue));
}

BOOL CRegistry::Write(LPCSTR szName, DWORD dwValue)
{
    m_dwType = REG_DWORD;
    m_dwSize = sizeof(dwValue);
    return Done(::RegSetValueExA(m_hKey, szName, 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue)));
}

BOOL CRegistry::Write(LPCSTR szName, BYTE* pData, DWORD cbData)
{
    m_dwType = REG_BINARY;
    m_dwSize = cbData;
    return Done(::RegSetValueExA(m_hKey, szName, 0, REG_BINARY, pData, cbData));
}

BOOL CRegistry::DeleteValue(LPCSTR szName)
{
    m_dwType = m_dwSize = 0;
    return Done(::RegDeleteValueA(m_hKey, szName));
}

BOOL CRegistry::EnumKeys(CStringArray* pNames)
{
    m_dwType = m_dwSize = 0;
    // The index rises until the call fails, normally with ERROR_NO_MORE_ITEMS, and that code is
    // what GetLastResult returns afterwards.
    for (DWORD i = 0;; ++i)
    {
        char name[kMaxName];
        // Set again on each pass, because the call replaces it with the length of the name found,
        // without the terminator.
        DWORD len = kMaxName;
        if (!Done(::RegEnumKeyExA(m_hKey, i, name, &len, NULL, NULL, NULL, NULL)))
            break;
        pNames->Add(CString(name, static_cast<int>(len)));
    }
    return TRUE;
}

BOOL CRegistry::EnumValues(CStringArray* pNames)
{
    m_dwType = m_dwSize = 0;
    for (DWORD i = 0;; ++i)
    {
        char name[kMaxName];
        DWORD len = kMaxName;
        if (!Done(::RegEnumValueA(m_hKey, i, name, &len, NULL, NULL, NULL, NULL)))
            break;
        pNames->Add(CString(name, static_cast<int>(len)));
    }
    return TRUE;
}
