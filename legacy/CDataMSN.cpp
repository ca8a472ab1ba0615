/*
 * Restores MSN mail, address book, settings and accounts for one MSN user of this computer.
 * Initialize reads the users from the registry and decides whether the handler is available;
 * FillRestoreList refuses to work without that. It makes one row per known type found, and
 * R_StartRestore sends each checked type to its own folder. The current user's index selects the
 * store folder, the name and the GUID alike.
 */
#include "CDataMSN.h"

#include <shlobj.h>

#include "CDataOEManager.h"
#include "CProjectDataManager.h"
#include "CRegistry.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "LegacyResource.h"

namespace extractor {

namespace {

const char kMailKey[] = "\\MSMail\\Software\\Microsoft\\MSMail\\1.0";
const char kStoreRoot[] = "Store Root";
const int kNoUser = 19;

const struct
{
    DWORD type;
    UINT label;
} kRows[] = {
    {CDataMSN::typeMail, IDS_X_MSN_MAIL},
    {CDataMSN::typeAddressBook, IDS_X_MSN_ADDRESS_BOOK},
    {CDataMSN::typeSettings, IDS_X_MSN_SETTINGS},
    {CDataMSN::typeAccounts, IDS_X_MSN_ACCOUNTS},
};

}  // namespace

const char CDataMSN::kUsersKey[] = "Software\\Microsoft\\MSN6\\Users";

CDataMSN::CDataMSN() : m_nCurrentUser(0), m_nRestoreAll(0), m_bAvailable(0)
{
    m_strListName = "msn8.kdat";
}

// Returns 0 for a type outside the table, which FillRestoreList uses as its test for types that
// get no row.
UINT CDataMSN::RowLabel(DWORD type)
{
    for (const auto& r : kRows)
        if (r.type == type)
            return r.label;
    return 0;
}

int CDataMSN::Initialize()
{
    CDataBase::Initialize();
    if (ReadUsers() != 0) {
        m_bAvailable = 0;
        return kNoUser;
    }
    m_bAvailable = 1;
    // Restoring everything is the default, and R_StartRestore then checks the rows again.
    // SetRestoreAll with another value is needed before unchecked rows have an effect.
    m_nRestoreAll = 1;
    return 0;
}

// Fills three parallel arrays, so one index gives the name, GUID and store folder of the same
// user. The current user goes back to the first one.
int CDataMSN::ReadUsers()
{
    m_Guids.RemoveAll();
    m_StoreFolders.RemoveAll();
    m_Users.RemoveAll();
    m_nCurrentUser = 0;
    CRegistry reg(HKEY_CURRENT_USER);
    if (!reg.Open(HKEY_CURRENT_USER, kUsersKey, KEY_READ))
        return kNoUser;
    CStringArray names;
    reg.EnumKeys(&names);
    reg.Close();
    const CString users = kUsersKey;
    // Drops users without a mail store root. Going backwards keeps the indexes still to be visited
    // valid after RemoveAt.
    for (INT_PTR i = names.GetSize() - 1; i >= 0; --i)
        if (CDataOEManager::ReadRegString(users + "\\" + names[i] + kMailKey, kStoreRoot).IsEmpty())
            names.RemoveAt(i);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        m_Users.Add(names[i]);
        m_Guids.Add(CDataOEManager::ReadRegString(users + "\\" + names[i], "GUID"));
        m_StoreFolders.Add(
            ExpandRegistryText(CDataOEManager::ReadRegString(users + "\\" + names[i] + kMailKey, kStoreRoot)));
    }
    return m_Users.GetSize() > 0 ? 0 : kNoUser;
}

// Index -1 means the current user; an index out of range gives an empty string.
CString CDataMSN::GetSignInName(int index) const
{
    const int i = UserIndex(index);
    return i >= 0 && i < m_Users.GetSize() ? m_Users[i] : CString();
}

CString CDataMSN::GetUserGuid(int index) const
{
    const int i = UserIndex(index);
    return i >= 0 && i < m_Guids.GetSize() ? m_Guids[i] : CString();
}

void CDataMSN::R_ResetStoreRoot(int index)
{
    const CString user = GetSignInName(index);
    // Without this test an empty name would build a key path that belongs to no user.
    if (user.IsEmpty())
        return;
    CRegistry reg(HKEY_CURRENT_USER);
    if (reg.Open(HKEY_CURRENT_USER, CString(kUsersKey) + "\\" + user + kMailKey, KEY_ALL_ACCESS))
        reg.DeleteValue(kStoreRoot);
}

int CDataMSN::FillRestoreList()
{
    if (!m_bAvailable)
        return kNoUser;
    m_Rows.clear();
    ClearAll();
    const int result = LoadList();
    for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
        const DWORD type = static_cast<CAddInfo*>(m_ItemList.GetAt(i))->m_nType;
        // A type without a label starts as already seen, so it gets no row. The others get one row
        // each, in the order of their first record: types 73, 73, 75 give two rows.
        bool seen = RowLabel(type) == 0;
        for (const Row& r : m_Rows)
            seen = seen || r.type == type;
        if (!seen)
            m_Rows.push_back({type, TRUE});
    }
    return result;
}

int CDataMSN::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    m_strSettingsTreePath.Empty();
    if (m_nRestoreAll == 1)
        for (Row& r : m_Rows)
            r.checked = TRUE;
    const CString mail = theGlobals.GetSpecialFolder(CSIDL_LOCAL_APPDATA) + "\\Microsoft\\MSN\\db";
    const int user = UserIndex(-1);
    // Stays empty without a valid user, and TargetBelow then gives address book records an empty
    // target.
    const CString store = user >= 0 && user < m_StoreFolders.GetSize() ? m_StoreFolders[user] : CString();
    for (const Row& row : m_Rows) {
        if (!row.checked)
            continue;
        for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
            const CAddInfo& record = *static_cast<CAddInfo*>(m_ItemList.GetAt(i));
            if (record.m_nType != row.type)
                continue;
            CString folder;
            switch (row.type) {
            case typeMail: folder = mail; break;
            case typeAddressBook: folder = store; break;
            // Covers settings and accounts, which go to a temporary folder below the work folder
            // instead of into MSN's own data.
            default:
                folder = theGlobals.CreateTempFolder(theProjectManager.GetWorkFolder());
                m_strSettingsTreePath = record.m_strTreePath;
                break;
            }
            AddRestoreEntry(record, TargetBelow(folder, FileNamePart(record.m_strPath)), record.m_nType);
        }
    }
    return 0;
}

}  // namespace extractor
