// Purge of old runs of a time-stamped job: every run's output is recorded in
// purge.dat in the job folder, and old runs are deleted by count or by age.
#include "CProjectDataManager.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CProjectDataPurge.h"
#include "CTraceScope.h"

namespace {

const char kPurgeFileName[] = "purge.dat";
const char kTraceName[] = "CProjectDataManager::PurgeBackedupFiles";
const double kSecondsPerDay = 86400.0;

BOOL Exists(const CString& path)
{
    return !path.IsEmpty() && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL IsFolder(const CString& path)
{
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

DWORD LastWriteTime(const CString& path)
{
    time_t modified = 0;
    theGlobals.GetFileSizeAndTime(path, &modified);
    return static_cast<DWORD>(modified);
}

// A run is forgotten only once none of its files is left, so that a locked
// or missing-for-now file is tried again at the next purge.
BOOL RunFilesRemain(const CProjectDataPurge* pRun)
{
    if (Exists(pRun->m_csArchivePath))
        return TRUE;
    for (INT_PTR i = 0; i < pRun->m_arrVolumeFiles.GetSize(); ++i) {
        if (Exists(pRun->m_arrVolumeFiles[i]))
            return TRUE;
    }
    return FALSE;
}

class CPurgeList
{
public:
    ~CPurgeList()
    {
        for (INT_PTR i = 0; i < m_runs.GetSize(); ++i)
            delete m_runs[i];
    }
    CProjectDataPurge* Get(INT_PTR i) const { return static_cast<CProjectDataPurge*>(m_runs[i]); }
    void Drop(INT_PTR i)
    {
        delete m_runs[i];
        m_runs.RemoveAt(i);
    }

    CObArray m_runs;
};

// FALSE for a file that cannot be read or holds anything but run records.
BOOL LoadRuns(const CString& path, CPurgeList& list)
{
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        error.ReportError();
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::load);
        list.m_runs.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        if (e->IsKindOf(RUNTIME_CLASS(CFileException)))
            e->ReportError();
        e->Delete();
        return FALSE;
    }
    for (INT_PTR i = 0; i < list.m_runs.GetSize(); ++i) {
        CObject* pRun = list.m_runs[i];
        if (pRun == NULL || !pRun->IsKindOf(RUNTIME_CLASS(CProjectDataPurge)))
            return FALSE;
    }
    return TRUE;
}

BOOL SaveRuns(const CString& path, CPurgeList& list)
{
    CMemFile memory;
    try {
        CArchive ar(&memory, CArchive::store);
        list.m_runs.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    ULONGLONG size = memory.GetLength();
    BYTE* data = memory.Detach();
    BOOL written = theGlobals.WriteFileData(path, data, static_cast<UINT>(size));
    free(data);
    return written;
}

}  // namespace

BOOL CProjectDataManager::PurgeBackedupFiles()
{
    CTraceScope scope(theGlobals.m_pLogger, kTraceName);
    if (m_nPurgeMode == 0 || m_nMediaType == MEDIA_TAPE || m_nBackupType == 1 || m_nBackupType == 2)
        return FALSE;

    CBackupManager& engine = theBackupManager;
    CString archivePath = engine.m_csWrittenArchivePath;
    if (!Exists(archivePath))
        return FALSE;

    CString purgePath = GetJobFilePath(kPurgeFileName, TRUE);
    CPurgeList list;
    if (Exists(purgePath) && !LoadRuns(purgePath, list))
        return FALSE;

    CProjectDataPurge* pNew = new CProjectDataPurge;
    pNew->m_csArchivePath = archivePath;
    pNew->m_arrVolumeFiles.Copy(engine.m_arrWrittenVolumes);
    pNew->m_dwArchiveTime = LastWriteTime(archivePath);
    pNew->m_dwCompressionType = static_cast<DWORD>(GetCompressionType());
    pNew->m_csCatalogueCopy = m_csCatalogueCopyPath;

    INT_PTR count = list.m_runs.GetSize();
    if (m_nPurgeMode == 1) {
        INT_PTR keep = m_nPurgeRuns < 1 ? 1 : m_nPurgeRuns;
        for (INT_PTR i = count - keep; i >= 0; --i) {
            DeleteBackupRun(list.Get(i));
            if (!RunFilesRemain(list.Get(i)))
                list.Drop(i);
        }
    } else if (m_nPurgeMode == 2) {
        for (INT_PTR i = count - 1; i >= 0; --i) {
            DWORD then = list.Get(i)->m_dwArchiveTime;
            if (then == 0 || pNew->m_dwArchiveTime == 0)
                continue;
            double days = (static_cast<double>(pNew->m_dwArchiveTime) - static_cast<double>(then)) / kSecondsPerDay;
            if (days < m_nPurgeDays)
                continue;
            DeleteBackupRun(list.Get(i));
            if (!RunFilesRemain(list.Get(i)))
                list.Drop(i);
        }
    }

    list.m_runs.Add(pNew);
    if (!SaveRuns(purgePath, list)) {
        scope.Log(CLogger::LOG_ERROR, "Failed to write " + std::string(purgePath));
        engine.AddLogText("Purge: failed to write " + purgePath, 2);
        return FALSE;
    }
    return TRUE;
}

BOOL CProjectDataManager::DeleteBackupRun(CProjectDataPurge* pRun)
{
    CTraceScope scope(theGlobals.m_pLogger, kTraceName);
    if (pRun->m_csArchivePath.CompareNoCase(GetJobOutputFilePath()) == 0)
        return FALSE;

    if (pRun->m_dwCompressionType == 0) {
        if (IsFolder(pRun->m_csArchivePath)) {
            scope.Log(CLogger::LOG_INFO, "Remove Directory: " + std::string(pRun->m_csArchivePath));
            theGlobals.DeleteFolderContents(pRun->m_csArchivePath, TRUE, TRUE);
            if (::RemoveDirectoryA(pRun->m_csArchivePath)) {
                theBackupManager.AddLogText("Purge: removed the old backup " + pRun->m_csArchivePath, 0);
                if (Exists(pRun->m_csCatalogueCopy))
                    ::DeleteFileA(pRun->m_csCatalogueCopy);
            }
        }
    } else if (pRun->m_dwCompressionType == 1) {
        scope.Log(CLogger::LOG_INFO, "Remove File: " + std::string(pRun->m_csArchivePath));
        if (::DeleteFileA(pRun->m_csArchivePath)) {
            theBackupManager.AddLogText("Purge: removed the old backup " + pRun->m_csArchivePath, 0);
            if (Exists(pRun->m_csCatalogueCopy))
                ::DeleteFileA(pRun->m_csCatalogueCopy);
        }
        for (INT_PTR i = 0; i < pRun->m_arrVolumeFiles.GetSize(); ++i) {
            const CString& volume = pRun->m_arrVolumeFiles[i];
            scope.Log(CLogger::LOG_INFO, "Remove File: " + std::string(volume));
            if (Exists(volume))
                ::DeleteFileA(volume);
        }
    }
    return TRUE;
}
