// The engine between jobs and runs: preparing for a new job, emptying what a
// run left behind, and starting the workers.
#include "CBackupManager.h"

#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"

namespace {

const int kFirstDataPage = 2022;  // the first "My Profile" page

}  // namespace

int CBackupManager::Initialize()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Initialize");
    Zip_CloseZipFile();
    ClearAll();
    m_DBManager.Reset();
    // Handlers that are not part of this program yet take their place in
    // this order when they arrive.
    m_DataShellFolders.Initialize();
    m_DataMainFiles.Initialize();
    m_DataOLManager.Initialize();
    m_ProjectDataManager.Reset();
    m_DataOEManager.Initialize();
    m_DataWinSettings.Initialize();
    m_DataMyDoc.Initialize();
    m_DataMSN.Initialize();
    m_DataEudora.Initialize();
    m_DataFav.Initialize();
    m_DataIE.Initialize();
    m_DataRegistry.Initialize();
    m_DataWAB.Initialize();
    m_DataDesktop.Initialize();
    m_DataFonts.Initialize();
    m_DataMediaPlaylist.Initialize();
    m_DataMyPrograms.Initialize();
    m_nCurrentDataPage = kFirstDataPage;
    return 0;
}

void CBackupManager::ClearAll()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::ClearAll");
    CDataBase::ClearAll();
    Zip_CloseZipFile();
    m_DBManager.RemoveAll();
    // In member order; handlers still to come are cleared at their place.
    m_DataShellFolders.ClearAll();
    m_DataMainFiles.ClearAll();
    m_DataOLManager.ClearAll();
    m_DataWinSettings.ClearAll();
    m_DataMyDoc.ClearAll();
    m_DataMSN.ClearAll();
    m_DataEudora.ClearAll();
    m_DataFav.ClearAll();
    m_DataIE.ClearAll();
    m_DataRegistry.ClearAll();
    m_DataWAB.ClearAll();
    m_DataDesktop.ClearAll();
    m_DataFonts.ClearAll();
    m_DataMediaPlaylist.ClearAll();
    m_DataMyPrograms.ClearAll();

    m_ullVerifyBytes = 0;
    m_nVerifyFiles = 0;
    m_ullVerifyEstimate = 0;
    m_ullSelectedBytes = 0;
    m_nSelectedFiles = 0;
    m_pWorker = NULL;
    m_pDataView = NULL;
    m_pVerifyWnd = NULL;
    m_arrBackupTreeItems.RemoveAll();
    m_ArchiveState.Reset();
    R_DeleteRestoreUnits();
    EmptySourcePaths();
    m_ullVolumeCapacity = 0;
    m_bRunFailed = FALSE;
    ClearItemSizes();
}

int CBackupManager::InitializeBackup(BOOL bKeepJob, CString unused)
{
    (void)unused;
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::InitializeBackup");
    if (bKeepJob)
        return 0;
    if (m_ProjectDataManager.CreateNewProject() != 0) {
        Zip_ErrorReport(1);
        return 1;
    }
    return 0;
}

CWinThread* CBackupManager::BeginWorker(AFX_THREADPROC pfnWorker)
{
    m_Notifier.StartRun();
    return AfxBeginThread(pfnWorker, &m_Notifier, theGlobals.m_Registry.Priority);
}
