/*
 * Puts the run state and the archive state back to their idle values, and derives two paths from
 * the run state: the one the catalogue records and the one a self-extractor takes. Both
 * derivations read the job's settings from theBackupManager, so their answers follow the job as it
 * is at the time of the call.
 */
#include "CBackupRunState.h"

#include "CBackupManager.h"

void CBackupRunState::Reset()
{
    m_csArchivePath.Empty();
    m_csWritingPath.Empty();
    m_arrWrittenFiles.RemoveAll();
    m_nSession = 0;
    m_nOpenMode = kOpenCreate;
    m_ullVolumeSize = kDefaultVolumeSize;
    m_nDiskNumber = 0;
    m_bNextVolume = FALSE;
    m_bIncremental = FALSE;
    m_hNotifyWnd = NULL;
    m_dwReserved = 0;
    m_bWorkFolder = FALSE;
    m_nLastDisk = 0;
    m_bForeignOutput = FALSE;
    m_arrPreviousSet.RemoveAll();
    m_csCopyStaging.Empty();
    m_bSpansMedia = FALSE;
}

CString CBackupRunState::GetCatalogArchivePath() const
{
    // A zip volume is recorded under the name it is written as: only the
    // last takes the archive's name, and the catalogue follows that rename.
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    const CString& path = job.GetCompressionType() == 1 && !m_csWritingPath.IsEmpty() ? m_csWritingPath
                                                                                      : m_csArchivePath;
    if (!m_bWorkFolder)
        return path;
    CString output = job.GetJobOutputFilePath();
    int slash = output.ReverseFind('\\');
    CString folder = slash >= 0 ? output.Left(slash + 1) : CString();
    int nameStart = path.ReverseFind('\\');
    // Without a backslash ReverseFind gives -1 and Mid(0) keeps the whole name. Output
    // D:\Bak\job.zip and path C:\Tmp\job.001 give D:\Bak\job.001.
    return folder + path.Mid(nameStart + 1);
}

CString CBackupRunState::GetSFXArchivePath() const
{
    const CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    if (!job.m_bSelfExtracting || job.GetMediaType() != CProjectData::MEDIA_LOCALLAN
        || job.GetCompressionType() != 1 || m_nSession != 0)
        return m_csArchivePath;
    int dot = m_csArchivePath.ReverseFind('.');
    int slash = m_csArchivePath.ReverseFind('\\');
    // A dot counts only behind the last backslash: D:\v1.2\job becomes D:\v1.2\job.exe, not
    // D:\v1.exe.
    CString base = dot > slash ? m_csArchivePath.Left(dot) : m_csArchivePath;
    return base + ".exe";
}

void CArchiveState::Reset()
{
    m_csArchivePath.Empty();
    m_csJobName.Empty();
    m_bEncrypted = FALSE;
    m_byKeySize = 0;
    // Zero would mean kCopy, so the idle mode needs a value of its own.
    m_byRestoreMode = kNothingOpen;
    m_bCatalogueLoadFailed = FALSE;
    m_csCurrentVolume.Empty();
    m_bPercentProgress = FALSE;
    m_nSelectedCategory = -1;
}
