/*
 * Reads the Outlook Express identities of the current user from the registry and creates new ones
 * for a restore. Ids, user names and taken flags lie in three parallel arrays, so one index stands
 * for the same identity in all of them and code that adds to one must add to the others.
 * Initialize fills them through ReadIdentities, and CreateIdentity appends to them after writing
 * the registry. GetIdentityStoreRoot does without the arrays and looks in the registry afresh on
 * each call.
 */
#include "CDataOEManager.h"

#include <objbase.h>
#include <shlobj.h>
#include <stdlib.h>

#include "CRegistry.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "LegacyResource.h"

namespace extractor {

namespace {

const char kOESoftware[] = "\\Software\\Microsoft\\Outlook Express";
const char kStoreRoot[] = "Store Root";

// The leading digits of a version key's name ("5.0" counts 5).
int LeadingNumber(const CString& name)
{
    // atoi stops at the first character that is no digit, and a name that starts with none gives
    // 0, which GetIdentityStoreRoot turns down with its limit of 4.
    return atoi(name);
}

}  // namespace

const char CDataOEManager::kIdentitiesKey[] = "Identities";

CDataOEManager::CDataOEManager() : m_bAvailable(0) {}

CString CDataOEManager::ReadRegString(CString key, CString value)
{
    CRegistry reg(HKEY_CURRENT_USER);
    CString out;
    if (reg.Open(HKEY_CURRENT_USER, key, KEY_READ))
        reg.Read(value, out);
    return out;
}

int CDataOEManager::Initialize()
{
    CDataBase::Initialize();
    const BOOL read = ReadIdentities();
    ResetFlags();
    return read;
}

// Rebuilds the flags from the length of m_Ids instead of zeroing them in place, so both arrays
// have the same size afterwards.
void CDataOEManager::ResetFlags()
{
    m_Taken.RemoveAll();
    for (INT_PTR i = 0; i < m_Ids.GetSize(); ++i)
        m_Taken.Add(0);
}

BOOL CDataOEManager::ReadIdentities()
{
    m_Ids.RemoveAll();
    m_Names.RemoveAll();
    m_Taken.RemoveAll();
    CRegistry reg(HKEY_CURRENT_USER);
    if (!reg.Open(HKEY_CURRENT_USER, kIdentitiesKey, KEY_READ))
        return FALSE;
    CStringArray ids;
    reg.EnumKeys(&ids);
    reg.Close();
    // Runs backwards because RemoveAt moves the later entries down; a forward loop would skip the
    // entry after each removed one.
    for (INT_PTR i = ids.GetSize() - 1; i >= 0; --i) {
        const CString store =
            ExpandRegistryText(ReadRegString(CString(kIdentitiesKey) + "\\" + ids[i] + kOESoftware + "\\5.0", kStoreRoot));
        // An empty path is turned down without asking the file system. An identity stays only when
        // its 5.0 store root names an existing folder, not a file.
        const DWORD attr = store.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(store);
        if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY) == 0)
            ids.RemoveAt(i);
    }
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
        m_Ids.Add(ids[i]);
        m_Names.Add(ReadRegString(CString(kIdentitiesKey) + "\\" + ids[i], "Username"));
        m_Taken.Add(0);
        DebugPrintf("Identity GIUD: %s\nNAME : %s", ids[i].GetString(), m_Names[i].GetString());
    }
    DebugPrintf("Number of Identities : %d", static_cast<int>(m_Ids.GetSize()));
    // Tells that the identities key could be opened; it is set even when no identity passed the
    // folder check.
    m_bAvailable = 1;
    return TRUE;
}

int CDataOEManager::CreateIdentity(CString name, CString& id)
{
    GUID guid;
    LPOLESTR wide = NULL;
    id.Empty();
    if (SUCCEEDED(::CoCreateGuid(&guid)) && SUCCEEDED(::StringFromCLSID(guid, &wide))) {
        // The text of a GUID has 38 characters with its braces, so 64 bytes hold it with the
        // terminator. StringFromCLSID allocates the wide string, which has to be freed here.
        char text[64] = {};
        ::WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), NULL, NULL);
        ::CoTaskMemFree(wide);
        id = text;
    }
    // Without an id every value would land on the identities key itself.
    if (id.IsEmpty())
        return -1;
    const CString key = CString(kIdentitiesKey) + "\\" + id;
    CRegistry reg(HKEY_CURRENT_USER);
    if (reg.CreateKey(HKEY_CURRENT_USER, key)) {
        reg.Write("User ID", id);
        reg.Write("Username", name);
        reg.Close();
    }
    const CString store = theGlobals.GetSpecialFolder(CSIDL_LOCAL_APPDATA) + "\\Identities\\" + id +
                          "\\Microsoft\\Outlook Express";
    CreateFolder(store);
    CRegistry mail(HKEY_CURRENT_USER);
    if (mail.CreateKey(HKEY_CURRENT_USER, key + kOESoftware + "\\5.0")) {
        mail.Write(kStoreRoot, store);
        mail.Close();
    }
    // The three arrays grow together, and the index returned is that of the last element: with two
    // identities present the new one gets 2.
    m_Ids.Add(id);
    m_Names.Add(name);
    m_Taken.Add(0);
    return static_cast<int>(m_Ids.GetSize() - 1);
}

// The name is made unique against m_Names only, so the identities have to be read first.
int CDataOEManager::CreateDefaultIdentity(CString& name, CString& id)
{
    CString base;
    base.LoadString(IDS_X_DEFAULT_IDENTITY);
    name = theGlobals.GetUniqueName(base, m_Names);
    return CreateIdentity(name, id);
}

CString GetIdentityStoreRoot(CString id)
{
    const CString key = CString(CDataOEManager::kIdentitiesKey) + "\\" + id + kOESoftware;
    CRegistry reg(HKEY_CURRENT_USER);
    if (id.IsEmpty() || !reg.Open(HKEY_CURRENT_USER, key, KEY_READ))
        return CString();
    CStringArray versions;
    reg.EnumKeys(&versions);
    reg.Close();
    // Starts below any version number, so an identity without sub-keys ends in the empty result
    // below. With "4.0" and "5.0" best goes from 4 to 5 and newest is "5.0".
    int best = -1;
    CString newest;
    for (INT_PTR i = 0; i < versions.GetSize(); ++i) {
        const int v = LeadingNumber(versions[i]);
        if (v > best) {
            best = v;
            newest = versions[i];
        }
    }
    if (best <= 4)
        return CString();
    return ExpandRegistryText(CDataOEManager::ReadRegString(key + "\\" + newest, kStoreRoot));
}

}  // namespace extractor
