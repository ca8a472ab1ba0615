#include "CBackupManager.h"

#include "CGlobals.h"
#include "CLogger.h"

CBackupManager::CBackupManager()
    : m_bSilentRun(FALSE),
      m_bUnattendedRun(FALSE),
      m_nOutlookRestoreMode(0),
      m_dwPasswordExit(0),
      m_bZipContinuesSpannedSet(FALSE),
      m_pDataView(NULL),
      m_pVerifyWnd(NULL),
      m_ullSelectedBytes(0),
      m_nSelectedFiles(0),
      m_ItemSizes(),
      m_hHiddenParent(NULL)
{
    m_arrBackupTreeItems.SetOwnsItems(TRUE);
    m_mapItemSizes.InitHashTable(17);
    m_mapRedirectedRoots.InitHashTable(17);
    WireRunScriptHooks();
}

void CBackupManager::WireRunScriptHooks()
{
    m_fnIsScriptDefinedJob = [this] { return m_KRSEngine.IsScriptDefinedJob(); };
    m_fnScriptSelectsItem = [this](int type, const CString& text, DWORD_PTR) {
        return m_KRSEngine.IsScriptItemSelected(type, text);
    };
    m_fnScriptElements = [this](int type, CStringArray& names) { m_KRSEngine.GetScriptElements(type, names); };
    m_DataShellFolders.m_fnIsScriptDefinedJob = m_fnIsScriptDefinedJob;
}

CBackupManager::~CBackupManager()
{
    UninitializeOnExit();
    R_DeleteRestoreUnits();
    EmptySourcePaths();
    ClearItemSizes();
    if (m_hHiddenParent != NULL && ::IsWindow(m_hHiddenParent))
        ::DestroyWindow(m_hHiddenParent);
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

BOOL CBackupManager::DVD_QueryDiscInfo(DWORD dwUnitAddress, int* pMediaCode)
{
    // No recording engine is built into this program yet.
    (void)dwUnitAddress;
    if (pMediaCode != NULL)
        *pMediaCode = -1;
    return FALSE;
}

BOOL CBackupManager::DVD_QueryDiscCapacity(DWORD dwUnitAddress, ULONGLONG* pFree, ULONGLONG* pUsed,
                                           ULONGLONG* pTotal)
{
    (void)dwUnitAddress;
    for (ULONGLONG* p : {pFree, pUsed, pTotal}) {
        if (p != NULL)
            *p = 0;
    }
    return FALSE;
}

