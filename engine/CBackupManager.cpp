#include "CBackupManager.h"

CBackupManager::CBackupManager()
{
}

CBackupManager::~CBackupManager()
{
    for (INT_PTR i = 0; i < m_arrCDUnits.GetSize(); i++)
        delete m_arrCDUnits[i];
    m_arrCDUnits.RemoveAll();
}

BOOL CBackupManager::DVD_InitCDDrives(BOOL bShowWait)
{
    // No recording engine is built into this program yet: the list stays as
    // it is.
    (void)bShowWait;
    return m_arrCDUnits.GetSize() > 0;
}
