// The job manager's places on disk: job folders and the files kept in them,
// the run's work folder, the free space of the chosen medium and the names
// of the archives a run writes.
#include "CProjectDataManager.h"

#include <shlobj.h>
#include <stdlib.h>

#include "CBackupManager.h"
#include "CDiscUnitInfo.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "FileFunctions.h"

namespace {

// Works out where a job's files live, manages the temporary work folder, measures the room on the
// chosen medium and names the archive of a run. Job paths start at the user's application data
// folder, and the log and catalogue functions build on GetJobFilePath. CreateWorkFolder picks a
// root and records it with the work folder, and DeleteWorkFolder later uses those records to
// decide what may be removed. GetRunOutputFilePath builds the plain output path for the medium and
// lets PredicateJobName add a number where earlier archives must stay.
const char kJobsFolder[] = "\\Brannock\\QXRZada\\Jobs";
const char kRestoreFolder[] = "\\Brannock\\QXRZada\\Restore";
const char kRestoredListName[] = "restored.dat";
const char kBackupLogName[] = "backup.html";
const char kRestoreLogName[] = "restore.html";
const char kCatalogueCopyPrefix[] = "index_kix";
// Has to match the length of kCatalogueCopyPrefix; with another value the comparison in
// GetCatalogueCopyPath would find no copy.
const int kCatalogueCopyPrefixLength = 9;
// Three digits are a minimum: 7 gives index_kix.007 and 1000 gives index_kix.1000.
const char kCatalogueCopyFormat[] = "index_kix.%.3d";
const char kMainFileStem[] = "Main";
const char kTempDirName[] = "QXRHTempDir";
// The largest value that stays positive when GetSelectedMediaFreeSizeText casts it to a signed
// number.
const ULONGLONG kUnlimitedSpace = 0x7FFFFFFFFFFFFFFFULL;

CString WithBackslash(const CString& folder)
{
    // An empty folder stays empty, so a name appended to it does not turn into a path from the
    // drive's root.
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] == '\\')
        return folder;
    return folder + "\\";
}

CString WithoutBackslash(CString folder)
{
    // Stops at three characters so that "C:\" keeps its backslash; "C:" alone would mean the
    // current folder of that drive.
    while (folder.GetLength() > 3 && folder[folder.GetLength() - 1] == '\\')
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

bool FolderExists(const CString& path)
{
    DWORD attr = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

CString ParentFolder(const CString& path)
{
    int slash = path.ReverseFind('\\');
    // The parent of "C:\Temp" comes out as "C:", without a backslash; a path with no backslash has
    // an empty parent.
    return slash < 0 ? CString() : path.Left(slash);
}

// The system temporary folder, with its trailing backslash.
CString SystemTempPath()
{
    char temp[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, temp);
    return WithBackslash(temp);
}

bool SamePath(const CString& a, const CString& b)
{
    return WithoutBackslash(a).CompareNoCase(WithoutBackslash(b)) == 0;
}

// TRUE when one of the path's folders is the program's temporary folder.
bool HasTempDirComponent(const CString& path)
{
    int start = 0;
    // Whole components are compared, ignoring case: "C:\QXRHTempDir\a" matches at its second part,
    // while a folder "QXRHTempDir2" does not. The last component is tested too, as a missing
    // backslash counts as the end of the path.
    while (start <= path.GetLength()) {
        int end = path.Find('\\', start);
        if (end < 0)
            end = path.GetLength();
        if (path.Mid(start, end - start).CompareNoCase(kTempDirName) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool IsBelow(const CString& path, const CString& folder)
{
    // The closing backslash keeps "C:\Work2" from counting as below "C:\Work". The folder itself
    // is not below itself either, because the path must be longer than the prefix.
    CString prefix = WithBackslash(WithoutBackslash(folder));
    return !folder.IsEmpty() && path.GetLength() > prefix.GetLength() &&
           path.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

}  // namespace

// The name is appended unchecked, so callers that take it from outside test it with
// IsJobFolderName first. With bCreate only the Jobs folder is made, never the job's own.
CString CProjectDataManager::GetJobFolderPath(CString jobName, BOOL bCreate)
{
    CString jobs = theGlobals.GetSpecialFolder(CSIDL_APPDATA) + kJobsFolder;
    if (bCreate)
        CreateFolder(jobs);
    return jobName.IsEmpty() ? jobs : jobs + "\\" + jobName;
}

// With an empty job name this is the Jobs folder itself, and with an empty file name the bare
// folder comes back.
CString CProjectDataManager::GetJobFilePath(CString fileName, BOOL bCreate)
{
    CString folder = GetJobFolderPath(m_csJobName, bCreate);
    if (bCreate)
        CreateFolder(folder);
    return fileName.IsEmpty() ? folder : folder + "\\" + fileName;
}

BOOL CProjectDataManager::WriteJobLog(const char* fileName, const CString& html, const char* failure)
{
    if (theGlobals.WriteTextFile(GetJobFilePath(fileName, TRUE), html))
        return TRUE;
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, failure);
    return FALSE;
}

BOOL CProjectDataManager::WriteBackupLog(CString html)
{
    return WriteJobLog(kBackupLogName, html, "Failed to create backup log file");
}

BOOL CProjectDataManager::WriteRestoreLog(CString html)
{
    return WriteJobLog(kRestoreLogName, html, "Failed to create restore log file");
}

BOOL CProjectDataManager::ShowJobLog(const char* fileName, CString jobName)
{
    CString path;
    if (jobName.IsEmpty()) {
        // The current job's log where WriteJobLog put it: a restore from an
        // archive opened without a job of this computer has no job folder and
        // writes it in the jobs folder itself.
        if (!m_csJobName.IsEmpty() && !IsJobFolderName(m_csJobName))
            return FALSE;
        // FALSE, so that looking for a log does not create a job folder.
        path = GetJobFilePath(fileName, FALSE);
    } else {
        if (!IsJobFolderName(jobName))
            return FALSE;
        path = GetJobFolderPath(jobName, FALSE) + "\\" + fileName;
    }
    if (!PathExists(path))
        return FALSE;
    theGlobals.OpenURL(path, FALSE);
    return TRUE;
}

BOOL CProjectDataManager::ShowBackupLog(CString jobName)
{
    return ShowJobLog(kBackupLogName, jobName);
}

BOOL CProjectDataManager::ShowRestoreLog(CString jobName)
{
    return ShowJobLog(kRestoreLogName, jobName);
}

// Gives the path for copy 0 with bFirst, the highest existing copy with bLatest, and otherwise the
// next free one. No file is created, only the folder.
CString CProjectDataManager::GetCatalogueCopyPath(BOOL bFirst, BOOL bLatest)
{
    CString folder = GetJobFilePath(CString(), TRUE);
    CString name;
    if (bFirst) {
        name.Format(kCatalogueCopyFormat, 0);
        return folder + "\\" + name;
    }
    CStringArray files;
    theGlobals.ListFolder(files, folder, "*.*", TRUE);
    if (files.GetSize() == 0) {
        name.Format(kCatalogueCopyFormat, 0);
        return folder + "\\" + name;
    }
    // With index_kix.000 and index_kix.004 present, the latest is 004 and the next is 005; the gap
    // is not filled. A folder that holds other files but no copy gives 001 as the next, while a
    // completely empty one gave 000 above.
    int number = 0;
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        const CString& file = files[i];
        if (file.Left(kCatalogueCopyPrefixLength).CompareNoCase(kCatalogueCopyPrefix) != 0)
            continue;
        int dot = file.ReverseFind('.');
        // An ending that is not a number reads as 0 and so never raises the maximum.
        int n = dot < 0 ? 0 : atoi(file.Mid(dot + 1));
        if (n > number)
            number = n;
    }
    if (!bLatest)
        ++number;
    name.Format(kCatalogueCopyFormat, number);
    return folder + "\\" + name;
}

CString CProjectDataManager::GetMainFileName() const
{
    return kMainFileStem + m_csDefaultExtension;
}

CString GetRestoredListPath()
{
    CString folder = theGlobals.GetSpecialFolder(CSIDL_APPDATA) + kRestoreFolder;
    CreateFolder(folder);
    return folder + "\\" + kRestoredListName;
}

namespace {
// Shared by all managers of the process, so one installed maker changes CreateWorkFolder for each
// of them.
std::function<void()> g_workFolderMaker;
}  // namespace

void CProjectDataManager::SetWorkFolderMaker(std::function<void()> maker)
{
    g_workFolderMaker = std::move(maker);
}

int CProjectDataManager::CreateWorkFolder()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::CreateWorkFolder");
    if (g_workFolderMaker) {
        // The maker gets no arguments and returns nothing, so it has to store the new folder in
        // the manager itself.
        if (m_csWorkFolder.IsEmpty() || !FolderExists(m_csWorkFolder))
            g_workFolderMaker();
        return 1;
    }
    // Must run while m_csWorkFolder still names the old folder; once that is overwritten, nothing
    // would remove it.
    DeleteWorkFolder(FALSE);
    CMRegistryData& settings = theGlobals.m_Registry;
    CString tempPath = SystemTempPath();
    CString root;
    if (settings.TempType == 1) {
        if (!settings.TempUserPath.IsEmpty() && !FolderExists(settings.TempUserPath))
            CreateFolder(settings.TempUserPath);
        // Tested again because the creation just above may have failed; then the system's
        // temporary folder serves instead.
        if (!settings.TempUserPath.IsEmpty() && FolderExists(settings.TempUserPath)) {
            m_csWorkFolder = theGlobals.CreateTempFolder(settings.TempUserPath);
            // Root and work folder are the same here, so DeleteWorkFolder never takes the user's
            // own folder for a root to remove.
            m_csTempRoot = m_csWorkFolder;
            return 1;
        }
        root = tempPath + kTempDirName;
        // With TempType 1, IsWorkFolderDeletable accepts only folders below TempUserPath. Without
        // this line the work folder made in the fallback place could not be deleted.
        settings.TempUserPath = root;
    } else {
        // The fixed drive with the most room; the first of equals wins.
        CString best;
        // Starts below zero so that even a full drive can be chosen. With 5, 9 and 9 GB free the
        // second drive wins, as an equal value does not replace it.
        __int64 bestFree = -1;
        const CStringArray& drives = theGlobals.m_Drives.m_FixedDrives;
        for (INT_PTR i = 0; i < drives.GetSize(); ++i) {
            __int64 free = theGlobals.GetDiskFreeSpace(drives[i], FALSE);
            if (free > bestFree) {
                bestFree = free;
                best = drives[i];
            }
        }
        // The drive root of the temporary path, such as "C:\". When the roomiest drive is that
        // one, the user's temporary folder is used and no "Temp" folder is put at the drive's
        // root.
        CString tempRoot = tempPath.Left(3);
        if (!best.IsEmpty() && !SamePath(best, tempRoot))
            root = WithBackslash(best) + "Temp\\" + kTempDirName;
        else
            root = tempPath + kTempDirName;
    }

    CString parent = ParentFolder(root);
    // Noted before CreateFolder, which makes the missing parent as well; afterwards nobody could
    // tell who made it, and DeleteWorkFolder removes only a parent recorded here.
    if (!FolderExists(parent))
        m_csMadeTempRootParent = parent;
    m_bMadeTempRoot = !FolderExists(root);
    CreateFolder(root);
    m_csTempRoot = root;
    m_csWorkFolder = theGlobals.CreateTempFolder(root);
    CreateFolder(m_csWorkFolder);
    scope << m_csWorkFolder;
    return 1;
}

BOOL CProjectDataManager::IsWorkFolderDeletable(const CString& folder) const
{
    if (!FolderExists(folder))
        return FALSE;
    // Never a drive root, the system's temporary folder or the user's own
    // temporary folder: only what the program made below them.
    CString path = WithoutBackslash(folder);
    if (path.GetLength() <= 3 || SamePath(path, SystemTempPath()))
        return FALSE;
    const CMRegistryData& settings = theGlobals.m_Registry;
    if (!settings.TempUserPath.IsEmpty() && SamePath(path, settings.TempUserPath))
        return FALSE;
    if (settings.TempType == 1)
        return IsBelow(path, settings.TempUserPath);
    // "D:\Temp\QXRHTempDir" and everything below it pass, "D:\Temp" does not. DeleteWorkFolder
    // depends on the shared root itself passing.
    return HasTempDirComponent(path);
}

// Deletes whatever it is given, so the caller must first have asked IsWorkFolderDeletable.
void CProjectDataManager::RemoveFolderTree(const CString& folder)
{
    theGlobals.DeleteFolderContents(folder, TRUE, TRUE);
    // A folder that is the current directory cannot be removed.
    const CString& programFolder = theGlobals.m_Registry.m_strProgramFolder;
    if (!programFolder.IsEmpty())
        ::SetCurrentDirectoryA(programFolder);
    ::RemoveDirectoryA(folder);
}

// The member paths are not cleared; GetWorkFolder notices that the folder is gone and makes
// another. RemoveDirectory fails on a folder that is not empty, so for the root and its parent it
// is both the test and the removal, with no gap in which another instance could add something.
void CProjectDataManager::DeleteWorkFolder(BOOL bAlsoRoot)
{
    const CString root = m_csTempRoot;
    const CString work = m_csWorkFolder;
    if (!work.IsEmpty() && FolderExists(work) && IsWorkFolderDeletable(work))
        RemoveFolderTree(work);
    // Other instances, of this session or any other, may work below the
    // shared root: it goes only when nothing is left in it.
    if (!bAlsoRoot || theGlobals.m_Registry.TempType == 1 || root.IsEmpty() || SamePath(root, work) ||
        !IsWorkFolderDeletable(root) || !::RemoveDirectoryA(root))
        return;
    // Its parent goes too when this program made it and left it empty.
    CString parent = ParentFolder(root);
    // A "D:\Temp" made for "D:\Temp\QXRHTempDir" goes with it, but one that was there before
    // stays.
    if (!m_csMadeTempRootParent.IsEmpty() && SamePath(parent, m_csMadeTempRootParent) &&
        !SamePath(parent, SystemTempPath()) && ::RemoveDirectoryA(parent))
        m_csMadeTempRootParent.Empty();
}

CString CProjectDataManager::GetWorkFolder()
{
    // Checked on disk each time, since the folder may have been deleted since it was made. A path
    // handed out earlier is then no longer valid.
    if (m_csWorkFolder.IsEmpty() || !FolderExists(m_csWorkFolder))
        CreateWorkFolder();
    return m_csWorkFolder;
}

CString CProjectDataManager::GetWorkFilePath(CString fileName)
{
    return GetWorkFolder() + "\\" + fileName;
}

BOOL CProjectDataManager::ZipStorageAllowsErase() const
{
    return theBackupManager.Zip_ContinuesSpannedSet();
}

// Returns 0 both for a full medium and for one that could not be measured. The result is also kept
// for GetLastMediaFreeSize, and the disc figures are updated on the way.
ULONGLONG CProjectDataManager::Get_GetSelectedMediaFreeSize()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::Get_GetSelectedMediaFreeSize");
    ULONGLONG size = 0;
    bool addOldArchive = false;
    switch (m_nMediaType) {
    case MEDIA_LOCALLAN:
        // The previous archive stays until the new one is finished: its room
        // is not free.
        size = static_cast<ULONGLONG>(theGlobals.GetDiskFreeSpace(m_csLocalLanPath, FALSE));
        break;
    case MEDIA_REMOVABLE:
        // An erased disk is free whole; otherwise the previous archive stays
        // on it until the new one is finished.
        size = static_cast<ULONGLONG>(theGlobals.GetDiskFreeSpace(m_csRemovableDrive, m_bRemovableErase));
        break;
    case MEDIA_FTP:
        size = static_cast<ULONGLONG>(theGlobals.GetDiskFreeSpace(GetDefaultBackupFolder(), FALSE));
        break;
    case MEDIA_DVDCD: {
        if (m_nDiscUnitIndex < 0 || m_nDiscUnitIndex >= theBackupManager.m_arrCDUnits.GetSize())
            break;
        const CDiscUnitInfo* pUnit = theBackupManager.m_arrCDUnits[m_nDiscUnitIndex];
        if (m_bDiscPacketWriting) {
            size = static_cast<ULONGLONG>(theGlobals.GetDiskFreeSpace(pUnit->m_csRoot, FALSE));
            // Only a disc written like a drive reaches the addition further down, as there the old
            // archive can be replaced in place.
            addOldArchive = true;
            break;
        }
        CRododEngine& cd = theBackupManager.m_CDEngine;
        DWORD unit = pUnit->m_dwUnitAddress;
        DWORD mediumType = 0;
        ULONGLONG free = 0, used = 0, total = 0;
        // A failed query leaves the size at 0 and marks m_llDiscFreeSize with -1, which tells
        // "unknown" apart from "full". The media code keeps its earlier value.
        if (!cd.IsInitialized() || !cd.GetDiscInfo2(&unit, &mediumType, NULL, NULL, NULL) ||
            !cd.GetDiscSpace(&unit, &free, &used, &total)) {
            m_llDiscFreeSize = -1;
            break;
        }
        m_nDiscMediaCode = static_cast<int>(mediumType);
        m_llDiscFreeSize = static_cast<__int64>(free);
        // The whole capacity counts only when erasing is both chosen and allowed; m_llDiscFreeSize
        // holds the plain free space either way.
        size = m_bDiscErase && ZipStorageAllowsErase() ? total : free;
        break;
    }
    case MEDIA_TAPE:
        size = kUnlimitedSpace;
        break;
    default:
        break;
    }

    // A Normal run replaces the archive of the previous one: its room counts.
    if (m_nBackupType == 0 && addOldArchive) {
        // With 300 MB free and an old archive of 200 MB the result is 500 MB. The old size is
        // measured once and reused until ResetRunState sets it to 0. Without compression the
        // output is a folder, so its contents are added up.
        CString output = GetJobOutputFilePath();
        if (m_ullOldArchiveSize == 0 && PathExists(output)) {
            __int64 old = m_nCompressionType != 0 ? theGlobals.GetFileSize(output)
                                                  : theGlobals.GetFolderSize(output, NULL);
            m_ullOldArchiveSize = old > 0 ? static_cast<ULONGLONG>(old) : 0;
        }
        size += m_ullOldArchiveSize;
    }
    m_ullLastFreeSize = size;
    return size;
}

CString CProjectDataManager::GetSelectedMediaFreeSizeText()
{
    ULONGLONG size = Get_GetSelectedMediaFreeSize();
    return size == 0 ? CString() : theGlobals.FormatSize(static_cast<__int64>(size));
}

// With bLast it looks for the archive of the previous run; otherwise it names the coming one and
// stores that as the job's output path.
CString CProjectDataManager::GetRunOutputFilePath(BOOL bLast)
{
    CString name = GetJobFileName(CString());
    // Backup type 0 replaces the previous archive and keeps the plain name; other types need a
    // number so the earlier archives survive.
    bool numbered = m_nBackupType != 0;
    CString result;
    switch (m_nMediaType) {
    case MEDIA_LOCALLAN:
        result = WithBackslash(m_csLocalLanPath) + name;
        break;
    case MEDIA_REMOVABLE:
        result = WithBackslash(m_csRemovableDrive) + name;
        numbered = m_bRemovableErase ? ZipStorageAllowsErase() != FALSE : m_nBackupType != 0;
        break;
    case MEDIA_FTP: {
        // Without a local store the archive is built in a temporary folder inside the work folder,
        // so it disappears with that folder.
        CString folder = m_bFTPKeepLocally ? m_csFTPStorePath : theGlobals.CreateTempFolder(GetWorkFolder());
        if (folder.IsEmpty())
            folder = GetDefaultBackupFolder();
        result = WithBackslash(folder) + name;
        break;
    }
    case MEDIA_DVDCD:
        // If the unit index is out of range the result stays empty, and this keeps the numbering
        // from running on an empty path.
        numbered = false;
        if (m_nDiscUnitIndex >= 0 && m_nDiscUnitIndex < theBackupManager.m_arrCDUnits.GetSize()) {
            result = WithBackslash(theBackupManager.m_arrCDUnits[m_nDiscUnitIndex]->m_csRoot) + name;
            // Without this setting disc names stay plain. With it, a disc that is neither erased
            // nor packet-written gets numbers even for backup type 0.
            if (theGlobals.m_Registry.CDWXP_ImportSessions)
                numbered = m_bDiscErase ? ZipStorageAllowsErase() != FALSE
                                        : (m_nBackupType != 0 || !m_bDiscPacketWriting);
        }
        break;
    case MEDIA_TAPE:
        numbered = false;
        result = m_csTapePath + "\\" + name;
        break;
    default:
        numbered = false;
        break;
    }
    if (numbered)
        result = PredicateJobName(result, bLast);
    // Asking for the last archive must not change the output path of the current run.
    if (!bLast)
        m_csJobOutputFilePath = result;
    return result;
}

CString CProjectDataManager::PredicateJobName(CString path, BOOL bLast)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::PredicateJobName");
    scope << ("Filename: " + path);
    scope << CString(bLast ? "Last: 1" : "Last: 0");

    CString folder = ParentFolder(path);
    CString file = path.Mid(path.ReverseFind('\\') + 1);
    CString name = file;
    CString extension;
    // A plain copy is a folder whose whole name is the stem, even before it
    // exists and even when a time stamp put dots into it.
    if (!FolderExists(path) && m_nCompressionType != 0) {
        // Only the last dot splits the name, so "Docs.v2.zip" becomes "Docs.v2" and ".zip" and the
        // number goes between them.
        int dot = file.ReverseFind('.');
        if (dot >= 0) {
            name = file.Left(dot);
            extension = file.Mid(dot);
        }
    }
    CString stem = folder.IsEmpty() ? name : folder + "\\" + name;

    const CMRegistryData& settings = theGlobals.m_Registry;
    if (settings.EnableCataloging &&
        (settings.Cata_Index || m_nMediaType == MEDIA_FTP || m_nMediaType == MEDIA_TAPE)) {
        // The catalogue supplies the number, so the target is not searched: run 3 turns "Docs.zip"
        // into "Docs.3.zip", and run 0 keeps the plain name. No existing file is looked up, so a
        // question for the last one gets an empty answer.
        int run = theBackupManager.GetCatalogueRunNumber();
        scope << "DB Backup run number:" << run;
        CString candidate = path;
        if (run > 0)
            candidate.Format("%s.%d%s", stem.GetString(), run, extension.GetString());
        return bLast ? CString() : candidate;
    }

    CString candidate = path;
    CString lastInUse;
    // If "Docs.zip" and "Docs.0.zip" exist, the new name is "Docs.1.zip" and the last one
    // "Docs.0.zip". The search ends at the first gap: with "Docs.0.zip" deleted it returns that
    // name again, even if "Docs.1.zip" is there. When nothing exists, the last name is empty.
    for (int k = 0; PathExists(candidate); ++k) {
        lastInUse = candidate;
        candidate.Format("%s.%d%s", stem.GetString(), k, extension.GetString());
    }
    return bLast ? lastInUse : candidate;
}
