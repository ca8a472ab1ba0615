/*
 * Keeps the Outlook Express identities of this computer and those found in an archive, and owns
 * both lists. ReadIdentities loads the first list from the registry; FillDataView shows it in the
 * main tree, and BuildSelectedItems lets each identity collect its items, which the count, size
 * and CollectItems methods then report. For a restore, AddIdentity records archived identities,
 * and CreateIdentity can make a new one here to serve as a target. Archived identities point at
 * identities of this computer, which fixes the order of deletion.
 */
#include "CDataOEManager.h"

#include <afxwin.h>
#include <afxcmn.h>
#include <objbase.h>
#include <shlobj.h>

#include "CBackupManager.h"
#include "CDataOEIdentity.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CLogger.h"
#include "CObjectInfo.h"
#include "COutsideActions.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "resource.h"

const char CDataOEManager::kIdentitiesKey[] = "Identities";

namespace {

const char kUserName[] = "Username";
const char kUserId[] = "User ID";
const char kMailKey[] = "\\Software\\Microsoft\\Outlook Express\\5.0";
const char kStoreRoot[] = "Store Root";
const int kImageIdentity = 5;

void Trace(const CString& text, int level = CLogger::LOG_INFO)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(level, text);
}

// Gives the GUID in the form of an identity's key name: braces around groups of 8, 4, 4, 4 and 12
// uppercase hex digits, 38 characters in all. Empty on failure, which CreateIdentity tests for.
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
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, CDataOEManager::kIdentitiesKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return;
    char key[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof(key);
        if (::RegEnumKeyExA(hKey, i, key, &size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        // Both arrays grow together, so names[i] belongs to ids[i]. A key without a Username still
        // gets an entry, with an empty name; skipping it would shift the pairs.
        names.Add(ReadRegistryString(HKEY_CURRENT_USER, CString(CDataOEManager::kIdentitiesKey) + "\\" + key,
                                     kUserName));
        ids.Add(key);
    }
    ::RegCloseKey(hKey);
}

}  // namespace

CDataOEManager::CDataOEManager()
{
}

CDataOEManager::~CDataOEManager()
{
    ClearAll();
}

// Each deleted identity clears the taken mark of its target, so this must run while this
// computer's identities still exist. Afterwards those targets can be chosen again.
void CDataOEManager::ClearArchived()
{
    for (INT_PTR i = 0; i < m_arrArchived.GetSize(); ++i)
        delete static_cast<CDataOEIdentity*>(m_arrArchived[i]);
    m_arrArchived.RemoveAll();
}

void CDataOEManager::ClearAll()
{
    // Archived identities point at their targets: they go first.
    ClearArchived();
    for (INT_PTR i = 0; i < m_arrIdentities.GetSize(); ++i)
        delete static_cast<CDataOEIdentity*>(m_arrIdentities[i]);
    m_arrIdentities.RemoveAll();
}

// Starts afresh and passes on the result of ReadIdentities. Pointers obtained earlier from
// GetIdentity or GetArchived are invalid afterwards.
int CDataOEManager::Initialize()
{
    ClearAll();
    return ReadIdentities();
}

CDataOEIdentity* CDataOEManager::GetIdentity(int index) const
{
    if (index < 0 || index >= GetIdentityCount())
        return NULL;
    return static_cast<CDataOEIdentity*>(m_arrIdentities[index]);
}

CDataOEIdentity* CDataOEManager::GetArchived(int index) const
{
    if (index < 0 || index >= GetArchivedCount())
        return NULL;
    return static_cast<CDataOEIdentity*>(m_arrArchived[index]);
}

// Loads the identities once: with a filled list it returns 0 without touching the registry, so a
// refresh must clear the list first, as LoadIdentities does. Returns 28 when the Identities key
// cannot be opened and 29 when it has no subkeys.
int CDataOEManager::ReadIdentities()
{
    if (!m_arrIdentities.IsEmpty())
        return 0;
    m_strDefaultUserId = ReadRegistryString(HKEY_CURRENT_USER, kIdentitiesKey, "Default User ID");
    Trace("Main GUID :" + m_strDefaultUserId);
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kIdentitiesKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return 28;
    ::RegCloseKey(hKey);
    CStringArray names, ids;
    ReadRegisteredIdentities(names, ids);
    if (ids.IsEmpty())
        return 29;
    // Runs backwards, so the list is in reverse order of the registry enumeration. Identities that
    // ReadIdentityData refuses are deleted; if all are refused, the result is still 0 with an
    // empty list.
    for (INT_PTR i = ids.GetSize() - 1; i >= 0; --i) {
        CDataOEIdentity* pIdentity = new CDataOEIdentity(names[i], ids[i]);
        if (pIdentity->ReadIdentityData())
            m_arrIdentities.Add(pIdentity);
        else
            delete pIdentity;
    }
    CString line;
    line.Format("Number of Identities:%d", GetIdentityCount());
    Trace(line);
    return 0;
}

// Also drops the archived identities, because their targets are about to be deleted.
void CDataOEManager::LoadIdentities()
{
    ClearAll();
    ReadIdentities();
}

// Adds one unchecked row per identity below hParent. Returns 0 when there is no tree or nothing to
// show, else 1.
int CDataOEManager::FillDataView(HTREEITEM hParent, HWND hTree)
{
    CItemsTreeWnd* pTree =
        hTree != NULL ? dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree)) : NULL;
    if (pTree == NULL || GetIdentityCount() == 0)
        return 0;
    for (int i = 0; i < GetIdentityCount(); ++i) {
        CDataOEIdentity* pIdentity = GetIdentity(i);
        // The row holds a plain pointer to the identity, so it must not be used after ClearAll,
        // Initialize or LoadIdentities has deleted the list.
        CTreeItemData* pData = new CTreeItemData{reinterpret_cast<DWORD_PTR>(pIdentity), CDataOEIdentity::kTypeIdentity};
        theBackupManager.m_arrTreeItemData.Add(pData);
        HTREEITEM hItem = pTree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM,
                                            pIdentity->m_strName, kImageIdentity, kImageIdentity,
                                            INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED),
                                            TVIS_STATEIMAGEMASK, reinterpret_cast<LPARAM>(pData), hParent, TVI_LAST);
        pTree->SetCheckStringState(hItem, pIdentity->m_strName);
    }
    pTree->Expand(hParent, TVE_EXPAND);
    return 1;
}

// Runs the backup step of each identity in turn. Names from a run script are checked first, but an
// unknown one is only logged; the identities that do exist are still backed up.
int CDataOEManager::BuildSelectedItems()
{
    // An identity the run script names but this computer lacks would be
    // missing from the backup without a word.
    CStringArray named;
    if (theBackupManager.m_fnScriptElements)
        theBackupManager.m_fnScriptElements(CDataOEIdentity::kTypeIdentity, named);
    for (INT_PTR n = 0; n < named.GetSize(); ++n) {
        // This entry stands for all identities and is not a name to look up.
        if (named[n] == "$$ALL$$")
            continue;
        BOOL found = FALSE;
        // A script may give either the user name or the GUID with its braces; case does not
        // matter.
        for (int i = 0; i < GetIdentityCount() && !found; ++i)
            found = GetIdentity(i)->m_strName.CompareNoCase(named[n]) == 0 ||
                    GetIdentity(i)->m_strId.CompareNoCase(named[n]) == 0;
        if (!found) {
            CString label;
            label.LoadString(IDS_TREE_OUTLOOK_EXPRESS);
            theBackupManager.AddLogText(label + ": " + named[n] + ": no such identity on this computer", 1);
        }
    }
    for (int i = 0; i < GetIdentityCount(); ++i) {
        CDataOEIdentity* pIdentity = GetIdentity(i);
        const int result = pIdentity->BuildSelectedItems();
        // 6 means the identity is not ticked, which is no reason to end. Any other nonzero code,
        // such as 9 for a stop, ends the loop and leaves the later identities unprocessed.
        if (result != 0 && result != 6)
            return result;
        // An identity can return 0 and still have nothing, for instance when its folder list could
        // not be read. It then gets no log lines and adds nothing to the totals.
        if (pIdentity->GetItemCount() > 0) {
            theBackupManager.AddLogString(IDS_OE_READING, 0);
            CString line;
            CString label;
            label.LoadString(IDS_OE_IDENTITY_LINE);
            line.Format("%s %s", label.GetString(), pIdentity->m_strName.GetString());
            theBackupManager.AddLogText(line, 0);
            theBackupManager.AddCategoryTotals(pIdentity->GetItemsSize(), pIdentity->GetItemCount());
        }
    }
    return 0;
}

// Meaningful after BuildSelectedItems, which fills the item lists. Identities that are not ticked
// had theirs reset and add 0.
int CDataOEManager::GetItemCount()
{
    int count = 0;
    for (int i = 0; i < GetIdentityCount(); ++i)
        count += GetIdentity(i)->GetItemCount();
    return count;
}

ULONGLONG CDataOEManager::GetItemsSize()
{
    ULONGLONG size = 0;
    for (int i = 0; i < GetIdentityCount(); ++i)
        size += GetIdentity(i)->GetItemsSize();
    return size;
}

// Appends the same pointers the identities hold, not copies, so the result is good only until an
// identity's item list is next reset or the identity is deleted.
int CDataOEManager::CollectItems(CObArray& out)
{
    for (int i = 0; i < GetIdentityCount(); ++i) {
        CDataOEIdentity* pIdentity = GetIdentity(i);
        for (INT_PTR j = 0; j < pIdentity->m_arrItems.GetSize(); ++j)
            out.Add(pIdentity->m_arrItems[j]);
    }
    return 1;
}

void CDataOEManager::SaveCheckState()
{
    for (int i = 0; i < GetIdentityCount(); ++i)
        GetIdentity(i)->SaveCheckState();
}

// Records an identity found in the archive; it is neither looked up in the registry nor compared
// with the entries already there. The manager keeps ownership, and the caller can go on to fill it
// and set its target.
CDataOEIdentity* CDataOEManager::AddIdentity(CString userName, CString id)
{
    CDataOEIdentity* pIdentity = new CDataOEIdentity(userName, id);
    m_arrArchived.Add(pIdentity);
    return pIdentity;
}

// Checks the registry as well as the loaded list, because identities refused by ReadIdentityData
// are missing from the list although their names are in use.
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

// Creates the key, its two values, the store folder and the mail key, in that order, and returns
// the index of the new identity in the list or -1. The id is set before the first registry write,
// so after a failure it may hold a GUID that is not in use.
int CDataOEManager::CreateIdentity(CString name, CString& id)
{
    id = NewGuidText();
    if (id.IsEmpty())
        return -1;
    const CString keyPath = CString(kIdentitiesKey) + "\\" + id;
    // Whatever fails, nothing half-made stays behind.
    auto undo = [&keyPath, &id](const char* why) {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, keyPath);
        Trace(CString("Failed to create the identity ") + id + ": " + why, CLogger::LOG_ERROR);
        return -1;
    };
    HKEY hKey = NULL;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL) != ERROR_SUCCESS)
        return undo("no key");
    // The length includes the terminating zero, as the registry expects for strings: "Anna" is
    // written as 5 bytes.
    const LONG user = ::RegSetValueExA(hKey, kUserName, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.GetString()),
                                       name.GetLength() + 1);
    const LONG userId = ::RegSetValueExA(hKey, kUserId, 0, REG_SZ, reinterpret_cast<const BYTE*>(id.GetString()),
                                         id.GetLength() + 1);
    ::RegCloseKey(hKey);
    if (user != ERROR_SUCCESS || userId != ERROR_SUCCESS)
        return undo("values not written");

    const CString localData = theGlobals.GetSpecialFolder(CSIDL_LOCAL_APPDATA);
    if (localData.IsEmpty())
        return undo("no local application data folder");
    const CString store = localData + "\\Identities\\" + id + "\\Microsoft\\Outlook Express";
    if (CreateFolder(store) != 0)
        return undo("no store folder");

    // The key path ends in "5.0", which ReadIdentityData parses as version 5, the lowest it
    // accepts. Without this key, or without its Store Root, the new identity would be refused.
    HKEY hMail = NULL;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, keyPath + kMailKey, 0, NULL, 0, KEY_WRITE, NULL, &hMail, NULL) !=
        ERROR_SUCCESS)
        return undo("no mail key");
    const LONG written = ::RegSetValueExA(hMail, kStoreRoot, 0, REG_EXPAND_SZ,
                                          reinterpret_cast<const BYTE*>(store.GetString()), store.GetLength() + 1);
    ::RegCloseKey(hMail);
    if (written != ERROR_SUCCESS)
        return undo("no store root");

    // Reading the new identity back through the normal path fills its key paths and proves that it
    // can serve as a target before it joins the list.
    CDataOEIdentity* pIdentity = new CDataOEIdentity(name, id);
    if (!pIdentity->ReadIdentityData()) {
        delete pIdentity;
        return undo("cannot be read back");
    }
    return static_cast<int>(m_arrIdentities.Add(pIdentity));
}

// Takes the names in use from the registry and from the loaded list, so the default name is made
// unique against both. The name and id chosen are handed back to the caller.
int CDataOEManager::CreateDefaultIdentity(CString& name, CString& id)
{
    CStringArray used, ids;
    ReadRegisteredIdentities(used, ids);
    for (int i = 0; i < GetIdentityCount(); ++i)
        used.Add(GetIdentity(i)->m_strName);
    CString base;
    base.LoadString(IDS_OE_DEFAULT_IDENTITY);
    name = theGlobals.GetUniqueName(base, used);
    return CreateIdentity(name, id);
}

// Does nothing, without a message, when msimn.exe is not registered under App Paths.
void CDataOEManager::StartOutlookExpress()
{
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msimn.exe", 0,
                        KEY_READ, &hKey) != ERROR_SUCCESS)
        return;
    ::RegCloseKey(hKey);
    const CString program = ReadRegistryString(HKEY_LOCAL_MACHINE,
                                               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msimn.exe", "");
    char expanded[MAX_PATH] = "";
    // ReadRegistryString returns the path as stored, so environment variables in it must be
    // replaced before it can be started.
    if (program.IsEmpty() || ::ExpandEnvironmentStringsA(program, expanded, sizeof(expanded)) == 0 ||
        expanded[0] == '\0')
        return;
    GetOutsideActions().Execute(NULL, "open", expanded, NULL, SW_SHOWNORMAL);
}
