// The engine's side of the Outlook profiles on restore: the archived
// profiles of the restore tree and their rebuild after the extraction.
#include "CBackupManager.h"

#include "CDataOLProfile.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"

namespace {

const int kProfileNotCreated = 37;

}  // namespace

void CBackupManager::R_ForgetArchivedProfiles()
{
    // Profiles of an archive read earlier have no key; this machine's stay.
    CSortedObArray& profiles = m_DataOLManager.m_arrProfiles;
    for (INT_PTR i = profiles.GetSize() - 1; i >= 0; --i) {
        if (static_cast<CDataOLProfile*>(profiles[i])->m_strProfileKey.IsEmpty())
            profiles.RemoveAt(i);
    }
}

DWORD_PTR CBackupManager::R_AddOutlookProfile(CBackupTreeItem* pItem)
{
    CDataOLProfile* pProfile = m_DataOLManager.AddProfile(pItem->m_strDisplayName);
    pProfile->m_strDataFileName = pItem->m_strDataFileName;
    return reinterpret_cast<DWORD_PTR>(pProfile);
}

BOOL CBackupManager::R_CreateOutlookProfile(CTreeItemData* pItem)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_CreateOutlookProfile");
    CDataOLProfile* pProfile = reinterpret_cast<CDataOLProfile*>(pItem->data);
    if (pProfile == NULL)
        return TRUE;
    if (pProfile->R_CreateProfile_Reg(m_nOutlookRestoreMode))
        return TRUE;
    AddLogError(kProfileNotCreated, 1);
    m_bRestoreErrors = TRUE;
    return FALSE;
}

void CBackupManager::GetOutlookSettingsKeys(int type, CStringArray& keys)
{
    keys.RemoveAll();
    const char* part = type == 12 ? "\\Options" : type == 13 ? "\\Categories" : NULL;
    if (part == NULL)
        return;
    for (int version = 8; version <= 11; ++version)
        keys.Add("HKEY_CURRENT_USER\\" + CDataOLManager::OutlookKeyPath(version) + part);
}
