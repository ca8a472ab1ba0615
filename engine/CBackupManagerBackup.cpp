// The backup run: destination check, start-up of the worker, the worker's
// top level, the previous catalogue of incremental and mirror runs, and the
// end of the run.
#include "CBackupManager.h"

#include <afxwin.h>
#include <shlobj.h>

#include "CBackupRun.h"
#include "CGlobals.h"
#include "COFMManager.h"
#include "CIni.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

const char kMainDataFile[] = "maindata.ini";
const char kMainSection[] = "Main";

void Trace(const CString& text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_INFO, text);
}

// Bytes kept back in a volume for each file's central-directory entry.
ULONGLONG CatalogueOverhead(int files)
{
    if (files <= 20)
        return 5000;
    if (files <= 50)
        return 2500;
    if (files <= 100)
        return 800;
    if (files <= 1000)
        return 400;
    return 300;
}

}  // namespace

int CBackupManager::CheckDestinationSpace(ULONGLONG ullNeeded)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::CheckDestinationSpace");
    m_RunState.Reset();
    CProjectDataManager& job = m_ProjectDataManager;
    switch (job.GetMediaType()) {
    case CProjectData::MEDIA_LOCALLAN: {
        ULONGLONG freeSize = job.Get_GetSelectedMediaFreeSize();
        m_RunState.m_ullVolumeSize = freeSize;
        return ullNeeded < freeSize ? 0 : 53;
    }
    case CProjectData::MEDIA_REMOVABLE:
    case CProjectData::MEDIA_DVDCD:
        m_RunState.m_ullVolumeSize = CalcVolumeCapacity(0);
        return 0;
    case CProjectData::MEDIA_FTP:
    case CProjectData::MEDIA_TAPE:
        m_RunState.m_ullVolumeSize = job.Get_GetSelectedMediaFreeSize();
        return 0;
    default:
        return 0;
    }
}

int CBackupManager::Backup_CreateIniFile()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Backup_CreateIniFile");
    CProjectDataManager& job = m_ProjectDataManager;
    CString path = job.GetWorkFilePath(kMainDataFile);
    // Written anew: no key of an earlier run may survive in it.
    ::DeleteFileA(path);
    CIni ini;
    ini.SetPathName(path);
    ini.WriteString(kMainSection, "ProjectName", job.m_csJobName);
    ini.WriteString(kMainSection, "ProjectDescription", job.m_csDescription);
    ini.WriteString(kMainSection, "ProjectDate", job.GetDateText());
    ini.WriteString(kMainSection, "ProjectTime", job.GetTimeText());

    // One maindata.ini per archive, however often the run was started.
    CObjectInfoArray& files = m_DataMainFiles.m_arrItems;
    for (INT_PTR i = files.GetSize() - 1; i >= 0; --i) {
        if (files[i]->GetArchivePath().CompareNoCase(kMainDataFile) == 0) {
            delete files[i];
            files.RemoveAt(i);
        }
    }
    m_DataMainFiles.AddMainFile(path, kMainDataFile);
    return 0;
}

int CBackupManager::CreateShortcutStep()
{
    if (!m_ProjectDataManager.m_bDesktopShortcut)
        return 1;
    BOOL bMade = CreateJobShortCut(m_ProjectDataManager.m_csJobName, theGlobals.GetSpecialFolder(CSIDL_DESKTOPDIRECTORY));
    AddLogText(CString(), 0);
    AddLogString(bMade ? IDS_SHORTCUT_CREATED : IDS_SHORTCUT_FAILED, bMade ? 0 : 1);
    AddLogText(CString(), 0);
    return 1;
}

int CBackupManager::StartBackup(HWND hWnd)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::StartBackup");
    CreateShortcutStep();
    Zip_CloseZipFile();
    int result = Backup_CreateIniFile();
    if (result != 0)
        return result;
    result = Backup_SaveTreeFile();
    if (result != 0)
        return result;
    theOFMManager.AddTempExclusion();

    Backup_PrepareArchive();
    m_Notifier.m_pOwner = this;
    m_Notifier.m_pWnd = NULL;

    m_RunState.m_hNotifyWnd = hWnd;
    m_RunState.m_bForeignOutput = FALSE;
    m_RunState.m_arrPreviousSet.RemoveAll();
    m_RunState.m_csCopyStaging.Empty();
    m_RunState.m_bSpansMedia = FALSE;
    m_ArchiveState.Reset();
    m_nFailedItems = 0;
    // The run starts here: the only place a stop request is forgotten, so one
    // given later (while a medium is asked for) always ends the run.
    m_pWorker = BeginWorker(_Backup);
    // No worker: no run, whatever the reason.
    return m_pWorker != NULL ? 0 : 1;
}

void CBackupManager::Backup_PrepareArchive()
{
    CProjectDataManager& job = m_ProjectDataManager;
    m_ZipArchive.SetCallback(&m_NotifierCallback, CZipArchive::cbAll);
    m_ZipArchive.SetSpanCallback(&m_DiskChangeCallback);
    m_ZipArchive.SetEncryption(false, CString(), CString(), 32);
    m_ZipArchive.SetPassword(NULL);
    m_ZipArchive.SetTempPath(job.GetWorkFolder(), true);
    m_ZipArchive.SetMode(job.GetCompressionType() == 1 ? CZipArchiveEx::modeZip : CZipArchiveEx::modeCopy);
}

UINT CBackupManager::_Backup(LPVOID pParam)
{
    CProgressNotifier* pNotifier = static_cast<CProgressNotifier*>(pParam);
    CBackupManager* pEngine = pNotifier->m_pOwner;
    int result = 1;
    try {
        result = pEngine->Backup_Run();
    } catch (CException* e) {
        char text[512] = "";
        e->GetErrorMessage(text, sizeof(text));
        e->Delete();
        pEngine->AddLogText(CString("Exception: ") + text, 1);
        result = 1;
    } catch (...) {
        pEngine->AddLogText("Exception: unknown failure of the backup run", 1);
        result = 1;
    }
    pEngine->FinalizeBackupThread(result);
    return 0;
}

int CBackupManager::CollectItems(CObArray& items)
{
    CProjectDataManager& job = m_ProjectDataManager;
    const BOOL bTape = job.GetMediaType() == CProjectData::MEDIA_TAPE;
    if (bTape)
        items.Append(m_DataMainFiles.m_arrItems);
    // The handlers in their fixed order; a handler without items adds none.
    m_DataOLManager.CollectItems(items);
    m_DataOEManager.CollectItems(items);
    CDataBase* const handlers[] = {
        &m_DataWinSettings,
        &m_DataMyDoc,
        &m_DataMSN,
        &m_DataEudora,
        &m_DataFav,
        &m_DataIE,
        &m_DataRegistry,
        &m_DataWAB,
        &m_DataDesktop,
        &m_DataFonts,
        &m_DataMediaPlaylist,
        &m_DataShellFolders,
    };
    for (CDataBase* pHandler : handlers) {
        if (pHandler->GetItemCount() > 0)
            items.Append(pHandler->m_arrItems);
    }
    if (m_DataMyPrograms.GetProgramCount() > 0)
        m_DataMyPrograms.CollectItems(items);
    if (!bTape)
        items.Append(m_DataMainFiles.m_arrItems);
    return 1;
}

int CBackupManager::Backup_Run()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::_Backup");
    CProjectDataManager& job = m_ProjectDataManager;
    BackupRun run;

    // 1. The items, their count and size.
    CollectItems(run.items);
    for (INT_PTR i = 0; i < run.items.GetSize(); ++i) {
        CObjectInfo* pItem = static_cast<CObjectInfo*>(run.items[i]);
        if (pItem->m_nItemType == CDataBase::kTypeMainFile)
            ++run.nControlFiles;
        if (pItem->m_bDuplicate) {
            Trace("File already added:" + pItem->m_strSourcePath);
            continue;
        }
        ++run.nFiles;
        run.totalSize += pItem->GetFileSize();
    }
    run.overhead = CatalogueOverhead(run.nFiles);
    CString line;
    line.Format("Backup Array count: %d", static_cast<int>(run.items.GetSize()));
    Trace(line);
    line.Format("Backup Array Actual count: %d", run.nFiles);
    Trace(line);
    line.Format("Backup Array Size: %I64u", run.totalSize);
    Trace(line);

    // 2. Rollback is forced where one archive cannot hold the run.
    const int media = job.GetMediaType();
    ULONGLONG capacity = CalcVolumeCapacity(0);
    if (run.totalSize > capacity || media == CProjectData::MEDIA_FTP || media == CProjectData::MEDIA_TAPE ||
        (media == CProjectData::MEDIA_DVDCD && !job.m_bDiscPacketWriting))
        job.m_bNewArchiveEachRun = TRUE;

    // 3.
    m_Notifier.SetWindow(m_RunState.m_hNotifyWnd);

    // 4. The previous catalogue of an incremental or mirror run.
    m_nPrevBackupType = -1;
    if (job.m_nBackupType == 1 || job.m_nBackupType == 2) {
        int loaded = Zip_LoadDBBackup();
        // Reading the previous archive set the archive object up for reading.
        Backup_PrepareArchive();
        // An Abort given while the previous catalogue was looked for, asked
        // for or opened ends the run before anything is written.
        if (m_Notifier.m_evStop.IsSet()) {
            AddLogText(CString(), 0);
            AddLogString(IDS_ABORT_BACKUP, 0);
            return 1;
        }
        if (loaded == 0) {
            m_RunState.m_bIncremental = TRUE;
            m_RunState.m_nDiskNumber = static_cast<int>(m_DBManager.GetRunCount());
        } else if (loaded == 23) {
            m_RunState.m_bIncremental = FALSE;
        } else {
            Zip_ErrorReport(loaded);
            return 1;
        }
    }

    // 5. A normal run of a job that keeps every run: continue from the
    // previous run's catalogue copy.
    if (job.m_nBackupType == 0 && job.m_bNewArchiveEachRun)
        Backup_ContinueFromPreviousRun();

    // 6.
    m_Notifier.SetRunning();
    int prevSession = m_DBManager.GetSessionNumber();
    int prevDisk = m_DBManager.GetDiskNumber();
    // Without a previous catalogue the archive holds this run's files only.
    if (!m_RunState.m_bIncremental)
        m_DBManager.RemoveAll();
    m_DBManager.BeginRun();
    m_DBManager.SetJobTime(job.m_tJobTime.GetTime());
    m_DBManager = static_cast<const CProjectData&>(job);
    if (m_RunState.m_bIncremental) {
        m_RunState.m_nSession = prevSession > 0 ? prevSession : 0;
        m_RunState.m_nLastDisk = prevDisk;
    }

    // 7.
    m_Notifier.SendNotify(5, static_cast<LPARAM>(run.items.GetSize() - run.nControlFiles));
    line.Format("Total Size: %I64u", run.totalSize);
    Trace(line);

    // 8. The volumes.
    int result = Backup_WriteVolumes(run);

    // 9. The catalogue of the run.
    if (!run.aborted && result == 0) {
        if (m_RunState.m_bIncremental) {
            if (job.m_nBackupType == 2)
                m_DBManager.PurgeStaleEntries(!job.m_bNewArchiveEachRun);
            else
                m_DBManager.PurgeStaleEntries(FALSE);
        }
        if (job.GetCompressionType() == 1)
            m_DBManager.RenameArchiveFile(&run.runNodes, m_RunState.m_csWritingPath, m_RunState.m_csArchivePath);
        // An archive without its catalogue cannot be restored: it replaces nothing.
        BOOL bStored = FALSE;
        try {
            RunStep("catalogue", m_RunState.m_csWritingPath);
            bStored = m_DBManager.SaveToArchive(job.m_nBackupType, m_nPrevBackupType, &run.runNodes);
        } catch (CException* e) {
            char text[512] = "";
            e->GetErrorMessage(text, sizeof(text));
            e->Delete();
            AddLogText(CString("Failed to store the catalogue: ") + text, 1);
        }
        if (!bStored)
            run.failedBeforeFinish = TRUE;
    }

    // 10.
    if (!Zip_CloseZipFile() && !run.aborted) {
        AddLogText("Failed to write the archive file " + m_RunState.m_csWritingPath, 1);
        run.failedBeforeFinish = TRUE;
    }

    // 11. The finished archive, then its delivery.
    if (run.aborted || run.failedBeforeFinish) {
        Backup_DiscardPartial();
        return 1;
    }
    if (Zip_FinalizeBackup(&run.runNodes) != 0) {
        Backup_DiscardPartial();
        return 1;
    }
    // An FTP run's catalogue copy counts only once the server has the run.
    if (media != CProjectData::MEDIA_FTP && !m_DBManager.CommitJobFolderCopy(TRUE))
        result = 1;
    if (media == CProjectData::MEDIA_FTP) {
        int code = Zip_UploadToFTP(m_RunState.m_csArchivePath);
        if (code != 0) {
            m_DBManager.CommitJobFolderCopy(FALSE);
            m_Notifier.SendNotify(10, 0);
            AddLogError(code, 1);
            AddLogText(CString(), 0);
            result = 1;
        } else if (!m_DBManager.CommitJobFolderCopy(TRUE)) {
            result = 1;
        }
    } else if (media == CProjectData::MEDIA_DVDCD) {
        m_Notifier.SendNotify(27, 0);
        run.discWaiting.Add(m_RunState.m_csWritingPath);
        BOOL bNoErase = m_RunState.m_bIncremental && m_RunState.m_nDiskNumber == m_RunState.m_nLastDisk;
        int code = Zip_CopyToCD(&run.discWaiting, NULL, TRUE, &run.runNodes, bNoErase);
        run.discWaiting.RemoveAll();
        if (code != 0) {
            AddLogError(code, 1);
            result = 1;
        }
    }

    // 12. A file that could not be stored, or any error line, fails the run.
    if (m_nFailedItems > 0 || m_bRunFailed)
        result = 1;
    return result;
}

void CBackupManager::Backup_ContinueFromPreviousRun()
{
    CProjectDataManager& job = m_ProjectDataManager;
    CString copyPath = job.GetCatalogueCopyPath(TRUE);
    if (copyPath.IsEmpty() || !PathExists(copyPath))
        return;
    CDBManager previous;
    if (!previous.Open(copyPath, FALSE))
        return;
    m_DBManager.m_nRunNumber = previous.GetRunNumber();
    m_nPrevBackupType = previous.m_JobData.m_nBackupType;
    CString previousFile = previous.GetArchivePath();
    if (m_nPrevBackupType != 0) {
        // After an incremental or mirror series a normal run starts a new
        // archive beside it.
        if (!previousFile.IsEmpty() && PathExists(previousFile)) {
            CString next = job.PredicateJobName(job.GetJobOutputFilePath());
            CString nextName = FileNamePart(next);
            if (nextName.CompareNoCase(job.m_csJobFileName) != 0)
                job.SetJobFileName(nextName);
        }
        return;
    }
    const BOOL bWriteOnceDisc = job.GetMediaType() == CProjectData::MEDIA_DVDCD && !job.m_bDiscPacketWriting &&
                                !job.m_bDiscErase;
    if (job.IsJobFileNameChanged() || bWriteOnceDisc)
        return;
    CString previousName = FileNamePart(previousFile);
    if (!previousName.IsEmpty() && previousName.CompareNoCase(job.m_csJobFileName) != 0) {
        job.SetJobFileName(previousName);
        job.m_csOldBackupFilename = previousName;
    }
    // The run replaces the previous one: it keeps its number.
    --m_DBManager.m_nRunNumber;
}

int CBackupManager::Zip_LoadDBBackup()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_LoadDBBackup");
    CProjectDataManager& job = m_ProjectDataManager;
    const CMRegistryData& settings = theGlobals.m_Registry;
    const int media = job.GetMediaType();

    // 1. The catalogue copy kept in the job folder.
    if (job.m_bNewArchiveEachRun && settings.EnableCataloging &&
        (settings.Cata_Index || media == CProjectData::MEDIA_FTP || media == CProjectData::MEDIA_TAPE)) {
        CString copyPath = job.GetCatalogueCopyPath(TRUE);
        if (!copyPath.IsEmpty() && PathExists(copyPath)) {
            m_DBManager.Reset();
            if (m_DBManager.Open(copyPath, TRUE))
                return 0;
            return 18;
        }
    }

    // 2. A tape keeps nothing else to compare with.
    if (media == CProjectData::MEDIA_TAPE)
        return AskUser(LoadText(IDS_TAPE_NO_INDEX), MB_YESNO | MB_ICONQUESTION) == IDYES ? 23 : 9;

    // 3. The previous archive.
    CString previous;
    for (;;) {
        previous = job.m_bNewArchiveEachRun ? job.GetRunOutputFilePath(TRUE) : job.GetJobOutputFilePath();
        if (!previous.IsEmpty() || (media != CProjectData::MEDIA_REMOVABLE && media != CProjectData::MEDIA_DVDCD))
            break;
        int answer = AskUser(LoadText(IDS_INSERT_LAST_DISK), MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
        if (answer == IDRETRY)
            continue;
        if (answer == IDIGNORE)
            break;
        return 9;
    }
    if (previous.IsEmpty())
        return 23;

    // 4. A plain copy is recognised by its trailer file.
    CString probe = previous;
    if (job.GetCompressionType() != 1)
        probe = previous + "\\" + job.GetMainFileName();
    // 5.
    if (!PathExists(probe))
        return 23;

    // 6. The catalogue stored in the previous archive.
    Zip_CloseZipFile();
    m_ArchiveState.Reset();
    m_DBManager.RemoveAll();
    m_DBManager.Reset();
    // Opening an archive starts a reading run of its own, which would forget
    // an Abort given so far.
    const BOOL bStop = m_Notifier.m_evStop.IsSet();
    int result = R_OpenFile(probe);
    if (result == 0)
        result = R_LoadDBFile();
    if (bStop)
        m_Notifier.m_evStop.Set();
    Zip_CloseZipFile();
    m_ArchiveState.Reset();
    return result;
}

int CBackupManager::EraseRemovableMedia()
{
    CProjectDataManager& job = m_ProjectDataManager;
    if (job.GetMediaType() != CProjectData::MEDIA_REMOVABLE || !job.m_bRemovableErase)
        return 0;
    CString root = job.m_csRemovableDrive;
    if (root.IsEmpty() || ::GetDriveTypeA(root) != DRIVE_REMOVABLE)
        return 0;
    CString text;
    AfxFormatString1(text, IDS_ERASING_MEDIA, root);
    m_Notifier.SendNotify(1, reinterpret_cast<LPARAM>(text.GetString()));
    theGlobals.DeleteFolderContents(root, TRUE, TRUE);
    return 0;
}

void CBackupManager::FinalizeBackupThread(int result)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::FinalizeBackupThread");
    OFM_Unsync();
    m_Notifier.Finish(0, result != 0 ? 1 : 0);
    m_ProjectDataManager.WriteBackupLog(m_HtmlReport.GetText());
    m_Notifier.PostNotify(6, result);
}

int CBackupManager::AskUser(const CString& text, UINT type)
{
    // Nobody answers in an unattended run: the question becomes an error line
    // and the cancel (or No) answer is taken.
    if (m_bUnattendedRun) {
        AddLogText(text, 1);
        return AfxPromptCancelAnswer(type);
    }
    return AfxMessageBox(text, type);
}

CString CBackupManager::LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}
