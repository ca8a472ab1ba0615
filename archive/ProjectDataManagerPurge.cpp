// Purge of old runs of a time-stamped job: every run's output is recorded in
// purge.dat in the job folder, and old runs are deleted by count or by age.
#include "CProjectDataManager.h"

#include <vector>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CProjectDataPurge.h"
#include "CTraceScope.h"
#include "FileFunctions.h"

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

// Paths are kept full, without a trailing backslash, for comparison.
CString NormalPath(const CString& path)
{
    char full[MAX_PATH * 2];
    DWORD n = ::GetFullPathNameA(path, sizeof(full), full, NULL);
    CString result = n > 0 && n < sizeof(full) ? CString(full) : path;
    result.TrimRight('\\');
    return result;
}

void AddKept(CStringArray& kept, const CString& path)
{
    if (!path.IsEmpty())
        kept.Add(NormalPath(path));
}

// Files that a purge leaves alone: what the current run wrote and what every
// record that stays names. Runs of one period share their output names, so an
// old record may name the file that a later run wrote over it.
void AddKeptRun(CStringArray& kept, const CProjectDataPurge* pRun)
{
    AddKept(kept, pRun->m_csArchivePath);
    for (INT_PTR i = 0; i < pRun->m_arrVolumeFiles.GetSize(); ++i)
        AddKept(kept, pRun->m_arrVolumeFiles[i]);
    AddKept(kept, pRun->m_csCatalogueCopy);
}

BOOL IsKept(const CStringArray& kept, const CString& path)
{
    const CString normal = NormalPath(path);
    for (INT_PTR i = 0; i < kept.GetSize(); ++i) {
        if (kept[i].CompareNoCase(normal) == 0)
            return TRUE;
    }
    return FALSE;
}

// A run is forgotten only once none of its own files is left, so that a
// locked or missing-for-now file is tried again at the next purge; a file
// that another run owns now does not hold the record.
BOOL RunFilesRemain(const CProjectDataPurge* pRun, const CStringArray& kept)
{
    if (IsKept(kept, pRun->m_csArchivePath))
        return FALSE;
    if (Exists(pRun->m_csArchivePath))
        return TRUE;
    for (INT_PTR i = 0; i < pRun->m_arrVolumeFiles.GetSize(); ++i) {
        const CString& volume = pRun->m_arrVolumeFiles[i];
        if (!IsKept(kept, volume) && Exists(volume))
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

    const INT_PTR count = list.m_runs.GetSize();
    std::vector<bool> purged(static_cast<size_t>(count), false);
    if (m_nPurgeMode == 1) {
        INT_PTR keep = m_nPurgeRuns < 1 ? 1 : m_nPurgeRuns;
        for (INT_PTR i = count - keep; i >= 0; --i)
            purged[i] = true;
    } else if (m_nPurgeMode == 2) {
        for (INT_PTR i = 0; i < count; ++i) {
            DWORD then = list.Get(i)->m_dwArchiveTime;
            if (then == 0 || pNew->m_dwArchiveTime == 0)
                continue;
            double days = (static_cast<double>(pNew->m_dwArchiveTime) - static_cast<double>(then)) / kSecondsPerDay;
            purged[i] = days >= m_nPurgeDays;
        }
    }

    CStringArray kept;
    AddKeptRun(kept, pNew);
    for (INT_PTR i = 0; i < count; ++i) {
        if (!purged[i])
            AddKeptRun(kept, list.Get(i));
    }
    for (INT_PTR i = count - 1; i >= 0; --i) {
        if (!purged[i])
            continue;
        DeleteBackupRun(list.Get(i), kept);
        if (!RunFilesRemain(list.Get(i), kept))
            list.Drop(i);
    }

    list.m_runs.Add(pNew);
    if (!SaveRuns(purgePath, list)) {
        scope.Log(CLogger::LOG_ERROR, "Failed to write " + std::string(purgePath));
        engine.AddLogText("Purge: failed to write " + purgePath, 2);
        return FALSE;
    }
    return TRUE;
}

BOOL CProjectDataManager::DeleteBackupRun(CProjectDataPurge* pRun, const CStringArray& kept)
{
    CTraceScope scope(theGlobals.m_pLogger, kTraceName);
    // Output that a later run owns now, or the job's current output, stays.
    if (IsKept(kept, pRun->m_csArchivePath) || pRun->m_csArchivePath.CompareNoCase(GetJobOutputFilePath()) == 0)
        return FALSE;

    // Catalogue copies go only from this job's own folder: after a rename the
    // old folder may belong to a new job of that name.
    const CString& copy = pRun->m_csCatalogueCopy;
    const BOOL bCopyIsOurs = Exists(copy) && !IsKept(kept, copy) &&
                             FolderPart(copy).CompareNoCase(GetJobFilePath(CString(), FALSE)) == 0;
    if (pRun->m_dwCompressionType == 0) {
        if (IsFolder(pRun->m_csArchivePath)) {
            scope.Log(CLogger::LOG_INFO, "Remove Directory: " + std::string(pRun->m_csArchivePath));
            theGlobals.DeleteFolderContents(pRun->m_csArchivePath, TRUE, TRUE);
            if (::RemoveDirectoryA(pRun->m_csArchivePath)) {
                theBackupManager.AddLogText("Purge: removed the old backup " + pRun->m_csArchivePath, 0);
                if (bCopyIsOurs)
                    ::DeleteFileA(copy);
            }
        }
    } else if (pRun->m_dwCompressionType == 1) {
        scope.Log(CLogger::LOG_INFO, "Remove File: " + std::string(pRun->m_csArchivePath));
        if (::DeleteFileA(pRun->m_csArchivePath)) {
            theBackupManager.AddLogText("Purge: removed the old backup " + pRun->m_csArchivePath, 0);
            if (bCopyIsOurs)
                ::DeleteFileA(copy);
        }
        for (INT_PTR i = 0; i < pRun->m_arrVolumeFiles.GetSize(); ++i) {
            const CString& volume = pRun->m_arrVolumeFiles[i];
            if (IsKept(kept, volume))
                continue;
            scope.Log(CLogger::LOG_INFO, "Remove File: " + std::string(volume));
            if (Exists(volume))
                ::DeleteFileA(volume);
        }
    }
    return TRUE;
}
