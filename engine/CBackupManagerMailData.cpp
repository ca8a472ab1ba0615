// What the engine does after a file of the MSN handler came back.
#include "CBackupManager.h"

#include "CGlobals.h"
#include "CObjectInfo.h"
#include "CTraceScope.h"

void CBackupManager::R_ImportMsnSettings(CObjectInfo* pObject)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_ImportMsnSettings");
    // The user the settings were saved from: the sign-in name before "|" of
    // the item's tree path. The file may write only below that user's key,
    // and only that user's store root is reset.
    const CString& treePath = pObject->m_strTreePath;
    const int bar = treePath.Find('|');
    const CString signIn = bar >= 0 ? treePath.Left(bar) : treePath;
    if (signIn.IsEmpty() || signIn.Find('\\') >= 0) {
        AddLogText("Refused to import " + pObject->m_strRestorePath + ": it names no MSN user", 1);
        m_bRestoreErrors = TRUE;
        return;
    }
    CStringArray keys;
    keys.Add("HKEY_CURRENT_USER\\" + CString(CDataMSN::kUsersKey) + "\\" + signIn);
    if (RunRegistryFile(pObject->m_strRestorePath, keys))
        m_DataMSN.R_ResetStoreRootOf(signIn);
}
