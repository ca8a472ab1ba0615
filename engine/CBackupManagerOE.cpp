// The engine's side of Outlook Express: the identities found in the archive
// and the import of an identity's registry files into its target identity.
#include "CBackupManager.h"

#include "CBackupTreeItem.h"
#include "CDataOEIdentity.h"
#include "CObjectInfo.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "FileFunctions.h"

namespace {

const char kMainIdentity[] = "Main Identity";
const char kUserRoot[] = "HKEY_CURRENT_USER\\";
const char kAccountManager[] = "Software\\Microsoft\\Internet Account Manager";

}  // namespace

DWORD_PTR CBackupManager::R_AddArchivedIdentity(CBackupTreeItem* pItem)
{
    // The record names the identity's item list "<GUID>.xdat".
    CString id = FileNamePart(pItem->m_strDataFileName);
    const int dot = id.ReverseFind('.');
    if (dot > 0)
        id = id.Left(dot);
    if (id.IsEmpty())
        return 0;
    CDataOEIdentity* pIdentity = m_DataOEManager.AddIdentity(pItem->m_strDisplayName, id);
    pIdentity->m_csDataFileName = pItem->m_strDataFileName;
    return reinterpret_cast<DWORD_PTR>(pIdentity);
}

void CBackupManager::R_ImportIdentityRegFile(CObjectInfo* pObject, DWORD_PTR data)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_ImportIdentityRegFile");
    const CDataOEIdentity* pIdentity = reinterpret_cast<const CDataOEIdentity*>(data);
    const CString path = pObject->m_strRestorePath;
    if (pIdentity == NULL || pIdentity->m_pTarget == NULL) {
        AddLogText("Refused to import " + path + ": no target identity", 1);
        m_bRestoreErrors = TRUE;
        return;
    }
    const CString from = pIdentity->m_strId;
    const CString to = pIdentity->m_pTarget->m_strId;
    // The files may write only below the target identity's key and the
    // accounts key they were exported from.
    CStringArray identityKey;
    identityKey.Add(CString(kUserRoot) + CDataOEManager::kIdentitiesKey + "\\" + to);
    CStringArray accountsKey;
    accountsKey.Add(CString(kUserRoot) + kAccountManager);
    auto run = [this](const CString& file, const CStringArray& keys) {
        if (!RunRegistryFile(file, keys))
            m_bRestoreErrors = TRUE;
    };
    auto replace = [this, &path](const CString& find, const CString& with) {
        if (ReplaceRegFile(path, find, with))
            return TRUE;
        AddLogText("Failed to rewrite " + path + " for the target identity", 1);
        m_bRestoreErrors = TRUE;
        return FALSE;
    };
    switch (pObject->m_nItemType) {
    case 23:
        run(path, accountsKey);
        // The replacement holds the text it replaces: each occurrence once.
        if (replace("Software\\Microsoft\\", CString(CDataOEManager::kIdentitiesKey) + "\\" + to +
                                                   "\\Software\\Microsoft\\"))
            run(path, identityKey);
        break;
    case 24:
        if (!replace(from, to))
            break;
        run(path, identityKey);
        if (ReadRegistryString(HKEY_CURRENT_USER, CString(CDataOEManager::kIdentitiesKey) + "\\" + to, "Username") ==
                kMainIdentity &&
            replace(CString("\\") + CDataOEManager::kIdentitiesKey + "\\" + to + "\\", "\\"))
            run(path, accountsKey);
        break;
    default:  // 19 to 22
        if (replace(from, to))
            run(path, identityKey);
        break;
    }
}
