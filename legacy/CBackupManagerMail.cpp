// The engine's operations for the mail programs' pages: the stored Outlook
// Express identities and their targets, the Outlook and Eudora views.
#include <afxwin.h>

#include "CBackupManager.h"
#include "CItemsTreeWnd.h"
#include "FileFunctions.h"

namespace extractor {

// m_Identities owns its COEData objects. An object already stored under the key is deleted first,
// since SetAt would just overwrite the pointer and leak it.
int CBackupManager::AddIdentity(CString key, CString displayName)
{
    CObject* pOld = NULL;
    if (m_Identities.Lookup(key, pOld))
        delete pOld;
    COEData* pData = new COEData;
    pData->SetIdentity(key, displayName);
    pData->SetMode(m_Outlook.GetMode());
    m_Identities.SetAt(key, pData);
    return 0;
}

// Gives NULL for an unknown key. The map keeps the object, so the pointer ends when the key is
// added again or DeleteIdentities runs.
COEData* CBackupManager::GetIdentity(const CString& key) const
{
    CObject* p = NULL;
    return m_Identities.Lookup(key, p) ? static_cast<COEData*>(p) : NULL;
}

BOOL CBackupManager::SetIdentityTarget(CString key, CString targetId, int index)
{
    COEData* pData = GetIdentity(key);
    if (pData == NULL)
        return FALSE;
    pData->SetTargetIdentity(targetId, index);
    return TRUE;
}

void CBackupManager::DeleteIdentities()
{
    POSITION pos = m_Identities.GetStartPosition();
    while (pos != NULL) {
        CString key;
        CObject* p = NULL;
        // GetNextAssoc moves pos on by itself. The map still holds the deleted pointers until
        // RemoveAll below.
        m_Identities.GetNextAssoc(pos, key, p);
        delete p;
    }
    m_Identities.RemoveAll();
    m_IdentityNames.RemoveAll();
}

// Returns 1 without Outlook and leaves the tree as it was.
int CBackupManager::OL_FillRestoreView(CItemsTreeWnd* pTree)
{
    if (!m_Outlook.m_bAvailable)
        return 1;
    m_Outlook.FillRestoreData();
    m_Outlook.FillRestoreTree(pTree);
    return 0;
}

int CBackupManager::Eudora_FillRestoreView(CItemsTreeWnd* pTree, CString path)
{
    if (!path.IsEmpty())
        m_Eudora.SetDataFolder(FolderPart(path));
    else
        m_Eudora.GetDataFolder();
    // The tree is filled from this data, so a nonzero result ends here.
    const int result = m_Eudora.FillRestoreData();
    if (result != 0)
        return result;
    return m_Eudora.FillRestoreTree(pTree);
}

}  // namespace extractor
