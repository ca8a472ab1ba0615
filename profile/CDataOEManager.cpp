#include "CDataOEManager.h"

#include <objbase.h>

#include "CDataOEIdentity.h"
#include "COutsideActions.h"
#include "CRegistry.h"

const char CDataOEManager::kIdentitiesKey[] = "Identities";

namespace {

const char kUserName[] = "Username";
const char kUserId[] = "User ID";
const char kMailKey[] = "Software\\Microsoft\\Outlook Express\\5.0";
const char kStoreRoot[] = "Store Root";

CString NewGuidText()
{
    GUID guid;
    if (FAILED(::CoCreateGuid(&guid)))
        return CString();
    CString text;
    text.Format("{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
    return text;
}

// Username of every identity key, with the key's name.
void ReadRegisteredIdentities(CStringArray& names, CStringArray& ids)
{
    CRegistry root(HKEY_CURRENT_USER);
    if (!root.Open(HKEY_CURRENT_USER, CDataOEManager::kIdentitiesKey, KEY_READ))
        return;
    CStringArray keys;
    root.EnumKeys(&keys);
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        CRegistry identity(HKEY_CURRENT_USER);
        CString name;
        if (identity.Open(HKEY_CURRENT_USER, CString(CDataOEManager::kIdentitiesKey) + "\\" + keys[i], KEY_READ) &&
            identity.Read(kUserName, name) && !name.IsEmpty()) {
            names.Add(name);
            ids.Add(keys[i]);
        }
    }
}

}  // namespace

CDataOEManager::CDataOEManager()
{
}

CDataOEManager::~CDataOEManager()
{
    ClearIdentities();
}

void CDataOEManager::ClearIdentities()
{
    for (INT_PTR i = 0; i < m_arrIdentities.GetSize(); ++i)
        delete static_cast<CDataOEIdentity*>(m_arrIdentities[i]);
    m_arrIdentities.RemoveAll();
}

CDataOEIdentity* CDataOEManager::GetIdentity(int index) const
{
    if (index < 0 || index >= GetIdentityCount())
        return NULL;
    return static_cast<CDataOEIdentity*>(m_arrIdentities[index]);
}

void CDataOEManager::LoadIdentities()
{
    ClearIdentities();
    CStringArray names, ids;
    ReadRegisteredIdentities(names, ids);
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        m_arrIdentities.Add(new CDataOEIdentity(names[i], ids[i]));
}

BOOL CDataOEManager::IdentityExists(CString name)
{
    for (int i = 0; i < GetIdentityCount(); ++i) {
        if (GetIdentity(i)->m_strName.CompareNoCase(name) == 0)
            return TRUE;
    }
    CStringArray names, ids;
    ReadRegisteredIdentities(names, ids);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        if (names[i].CompareNoCase(name) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL CDataOEManager::CreateIdentity(CString name, CString& id)
{
    id = NewGuidText();
    if (id.IsEmpty())
        return FALSE;
    const CString keyPath = CString(kIdentitiesKey) + "\\" + id;
    CRegistry key(HKEY_CURRENT_USER);
    if (!key.CreateKey(HKEY_CURRENT_USER, keyPath) || !key.Write(kUserName, name) || !key.Write(kUserId, id))
        return FALSE;

    // Where Outlook Express keeps the identity's mail folders.
    const CString storeRoot =
        "%UserProfile%\\Local Settings\\Application Data\\Identities\\" + id + "\\Microsoft\\Outlook Express";
    HKEY hMail = NULL;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, keyPath + "\\" + kMailKey, 0, NULL, 0, KEY_WRITE, NULL, &hMail, NULL) !=
        ERROR_SUCCESS)
        return FALSE;
    const LONG written = ::RegSetValueExA(hMail, kStoreRoot, 0, REG_EXPAND_SZ,
                                          reinterpret_cast<const BYTE*>(storeRoot.GetString()),
                                          storeRoot.GetLength() + 1);
    ::RegCloseKey(hMail);
    if (written != ERROR_SUCCESS)
        return FALSE;

    m_arrIdentities.Add(new CDataOEIdentity(name, id));
    return TRUE;
}

void CDataOEManager::StartOutlookExpress()
{
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msimn.exe", 0,
                        KEY_READ, &hKey) != ERROR_SUCCESS)
        return;
    char value[MAX_PATH] = "";
    DWORD size = sizeof(value) - 1;
    DWORD type = 0;
    const LONG read = ::RegQueryValueExA(hKey, NULL, NULL, &type, reinterpret_cast<BYTE*>(value), &size);
    ::RegCloseKey(hKey);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return;
    value[size < sizeof(value) ? size : sizeof(value) - 1] = '\0';
    char expanded[MAX_PATH] = "";
    if (::ExpandEnvironmentStringsA(value, expanded, sizeof(expanded)) == 0 || expanded[0] == '\0')
        return;
    GetOutsideActions().Execute(NULL, "open", expanded, NULL, SW_SHOWNORMAL);
}
