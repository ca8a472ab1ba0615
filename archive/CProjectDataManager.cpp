// The job manager: construction, creating, loading, saving, listing,
// renaming and deleting jobs.
#include "CProjectDataManager.h"

#include <afxwin.h>
#include <commctrl.h>
#include <memory>

#include "CDateTimeFormat.h"
#include "CFileFiltersObj.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CSortedObArray.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "ItemListBoxItem.h"
#include "resource.h"

namespace {

// Creates, loads, saves, lists, renames and deletes jobs, each of which is a folder below the Jobs
// folder. The manager is itself the current job record, so loading or saving the current job works
// on this object, while the list fillers load every other job into a temporary record. A name
// passes IsJobFolderName, or the stricter CheckJobName for a rename, before it becomes a path to
// load, save, move or delete. Creating or loading the current job starts with Reset, which forgets
// the registered pages and the run's figures and renews the work folder.
const int kJobFolderImage = 47;
// Rows of the saved-jobs list: a rounded selection frame; bit 0x02 would put
// an image above the text, and the rows have none.
const UINT kJobListItemStyle = 0x12;

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

CProjectDataManager::CProjectDataManager()
    : m_dwOutlookRestoreOption(0),
      m_ullOldArchiveSize(0),
      m_llDiscFreeSize(0),
      m_nDiscMediaCode(-1),
      m_ullLastFreeSize(0),
      m_bMadeTempRoot(FALSE)
{
    ResetPages();
}

CProjectDataManager::~CProjectDataManager()
{
    ClearAutoExclusions();
}

// The map holds bare pointers and RemoveAll would only forget them, so each value is deleted
// first. GetNextAssoc has already moved the position on when its object is deleted.
void CProjectDataManager::ClearAutoExclusions()
{
    POSITION pos = m_mapAutoExcludeFolders.GetStartPosition();
    while (pos != NULL) {
        CString key;
        CObject* pObject = NULL;
        m_mapAutoExcludeFolders.GetNextAssoc(pos, key, pObject);
        delete pObject;
    }
    m_mapAutoExcludeFolders.RemoveAll();
    m_listAutoExcludeFiles.RemoveAll();
}

// The handle array has no initializer of its own, so the constructor relies on this call. After
// any later call each page is unknown until it registers its window again.
void CProjectDataManager::ResetPages()
{
    for (HWND& h : m_hWndPages)
        h = NULL;
    m_dwOutlookRestoreOption = 0;
    ResetRunState();
}

// Zero in m_ullOldArchiveSize makes the next free-space query measure the previous archive again;
// without this, a size taken for one job would be added for the next.
void CProjectDataManager::ResetRunState()
{
    m_nDiscMediaCode = -1;
    m_ullLastFreeSize = 0;
    m_ullOldArchiveSize = 0;
    m_llDiscFreeSize = 0;
}

// Unless a work folder maker is installed, CreateWorkFolder deletes the previous work folder
// before making a new one, so nothing kept there survives a reset.
int CProjectDataManager::Reset()
{
    ResetPages();
    CreateWorkFolder();
    return 1;
}

int CProjectDataManager::CreateNewProject()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::CreateNewProject");
    Reset();
    SetDefaultValues();
    return 0;
}

void CProjectDataManager::SetDefaultValues()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::SetDefaultValues");
    LoadDefaults();
    // Set after LoadDefaults, so the new job's name stands whatever the defaults put there.
    m_csJobName = LoadText(IDS_NEW_BACKUP_JOB);
    CStringArray jobs;
    // Asking with TRUE makes the Jobs folder if needed, so a first start lists an empty folder.
    // The name found is not reserved: no folder carries it until SaveJob runs.
    theGlobals.ListFolder(jobs, GetJobFolderPath(CString(), TRUE), "*.*", FALSE);
    CString unique = theGlobals.GetUniqueName(m_csJobName, jobs);
    if (!unique.IsEmpty())
        m_csJobName = unique;
}

UINT CProjectDataManager::CheckJobName(const CString& name)
{
    if (name.IsEmpty())
        return IDS_INVALID_NAME;
    // The name becomes a folder of the Jobs folder: no separators, no
    // device syntax, and no dot, so "." and ".." cannot be named either.
    if (!theGlobals.IsValidFileName(name) || name.Find('.') >= 0)
        return IDS_JOB_NAME_INVALID;
    // Sixty characters pass and 61 are refused. A name that is both too long and dotted gets the
    // message about invalid characters, as that test comes first.
    if (name.GetLength() > kMaxJobNameLength)
        return IDS_JOB_NAME_TOO_LONG;
    return 0;
}

BOOL CProjectDataManager::IsJobFolderName(const CString& name)
{
    // Older jobs may carry dots or longer names; what matters when an
    // existing job is opened is that the name stays inside the Jobs folder.
    return !name.IsEmpty() && theGlobals.IsValidFileName(name) && name != "." && name != "..";
}

// Reset comes before the name check, so even a refused name costs the page handles and the old
// work folder.
int CProjectDataManager::LoadPreviousProject(CString jobName)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::LoadPreviousProject");
    Reset();
    if (!IsJobFolderName(jobName)) {
        scope.Log(CLogger::LOG_ERROR, std::string("Refused job name: ") + jobName.GetString());
        return kLoadFailed;
    }
    // Called only to make the Jobs folder; the path it returns is not used.
    GetJobFolderPath(CString(), TRUE);
    // If the folder is "Photos" and the file says "Old", the job becomes "Photos" in memory only.
    // If the file says "photos", that spelling stays, because case is ignored.
    int result = LoadProject(GetJobFolderPath(jobName, FALSE), TRUE);
    // The folder names the job: a job renamed in the job list still holds
    // its old name in its file.
    if (result == kLoadOk && m_csJobName.CompareNoCase(jobName) != 0)
        m_csJobName = jobName;
    return result;
}

// Fills the caller's record and leaves the current job, its pages and its work folder alone, which
// lets the lists read every job while one is open.
BOOL CProjectDataManager::LoadJobByName(CProjectData* pJob, CString jobName)
{
    if (pJob == NULL || !IsJobFolderName(jobName))
        return FALSE;
    return pJob->LoadProject(GetJobFolderPath(jobName, FALSE), FALSE) == kLoadOk;
}

BOOL CProjectDataManager::SaveJob()
{
    // The looser rule applies here, so an older job with a dot in its name can still be saved.
    if (!IsJobFolderName(m_csJobName))
        return FALSE;
    CString folder = GetJobFolderPath(m_csJobName, TRUE);
    // GetJobFolderPath makes only the Jobs folder, so the job's own folder has to be made before
    // SaveProject writes into it.
    CreateFolder(folder);
    return SaveProject(folder);
}

// TRUE says that the name was accepted, not that the folder is gone.
BOOL CProjectDataManager::DeleteJob(CString jobName)
{
    if (!IsJobFolderName(jobName))
        return FALSE;
    CString folder = GetJobFolderPath(jobName, FALSE);
    theGlobals.DeleteFolderFiles(folder);
    // A folder that still holds something (hidden files, sub-folders) stays.
    ::RemoveDirectoryA(folder);
    return TRUE;
}

// The old name needs only the looser rule, so a dotted older job can be moved to a valid name.
// Only the folder changes; the job file inside keeps its old name until the job is loaded and
// saved again.
BOOL CProjectDataManager::RenameJob(CString oldName, CString newName)
{
    if (!IsJobFolderName(oldName) || CheckJobName(newName) != 0)
        return FALSE;
    CString to = GetJobFolderPath(newName, FALSE);
    if (::GetFileAttributesA(to) != INVALID_FILE_ATTRIBUTES)
        return FALSE;
    return ::MoveFileA(GetJobFolderPath(oldName, FALSE), to);
}

int CProjectDataManager::CheckJobNameAvailable(CString oldName, CString newName)
{
    (void)oldName;
    // A plain file of that name does not count here, although RenameJob refuses it. An empty name
    // yields the Jobs folder itself.
    DWORD attr = ::GetFileAttributesA(GetJobFolderPath(newName, FALSE));
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
}

BOOL CProjectDataManager::IsPasswordSet() const
{
    // A password left over from a job whose security was switched off does not count.
    return m_nSecurity != 0 && !m_csPassword.IsEmpty();
}

CString CProjectDataManager::GetDiscVolumeLabel()
{
    return LoadText(IDS_DISC_VOLUME_LABEL);
}

CString CProjectDataManager::FormatJobListSubText(const CProjectData& job)
{
    CString created;
    AfxFormatString2(created, IDS_JOB_CREATED_ON, theDateTimeFormat.FormatDate(job.m_tCreationTime),
                     theDateTimeFormat.FormatTime(job.m_tCreationTime));
    CString last;
    AfxFormatString2(last, IDS_JOB_LAST_BACKUP, theDateTimeFormat.FormatDate(job.m_tJobTime),
                     theDateTimeFormat.FormatTime(job.m_tJobTime));
    // Joined without a separator, so any line break between the two parts has to come from the
    // string resources.
    return created + last;
}

void CProjectDataManager::FillJobListBox(HWND hListBox)
{
    ::SendMessageA(hListBox, LB_RESETCONTENT, 0, 0);
    CStringArray jobs;
    theGlobals.ListFolder(jobs, GetJobFolderPath(CString(), TRUE), "*.*", FALSE);
    bool haveNewest = false;
    CTime newest;
    for (INT_PTR i = 0; i < jobs.GetSize(); ++i) {
        std::unique_ptr<CProjectData> job(new CProjectData);
        if (!LoadJobByName(job.get(), jobs[i]))
            continue;
        // The most recently saved job so far goes to the top.
        int index = 1;
        // Jobs saved at 10:00, 12:00 and 11:00, met in that order, end up as 12:00, 11:00, 10:00:
        // the first two go in at 0, the third at 1. Only the top row is sure to be the newest; the
        // rest are not sorted. The count test keeps a row from going to index 1 of an empty list
        // after a failed insert.
        if (!haveNewest || job->m_tJobTime >= newest || ::SendMessageA(hListBox, LB_GETCOUNT, 0, 0) == 0) {
            index = 0;
            newest = job->m_tJobTime;
            haveNewest = true;
        }
        // The list box copies both texts into the row it makes.
        CString subText = FormatJobListSubText(*job);
        ITEMLISTBOX_ITEM item = {};
        item.nIndex = index;
        item.nMask = ILBIF_TEXT | ILBIF_SUBTEXT | ILBIF_STYLE | ILBIF_FORMAT;
        item.nStyle = kJobListItemStyle;
        item.nFormat = 0;
        item.pszText = const_cast<LPSTR>(jobs[i].GetString());
        item.pszSubText = const_cast<LPSTR>(subText.GetString());
        ::SendMessageA(hListBox, ILBM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
}

void CProjectDataManager::FillJobFolderList(HWND hListView)
{
    ListView_DeleteAllItems(hListView);
    CStringArray jobs;
    theGlobals.ListFolder(jobs, GetJobFolderPath(CString(), TRUE), "*.*", FALSE);
    // No job is loaded here, so a folder whose job file cannot be read still gets a row.
    for (INT_PTR i = 0; i < jobs.GetSize(); ++i) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<LPSTR>(jobs[i].GetString());
        item.iImage = kJobFolderImage;
        ::SendMessageA(hListView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
}

void CProjectDataManager::FillJobListCtrl(HWND hListCtrl, CSortedObArray* pAvailable)
{
    ListView_DeleteAllItems(hListCtrl);
    if (pAvailable != NULL) {
        // Ownership is switched on just for RemoveAll, so the records of the previous fill are
        // freed even if the array normally does not own them; the caller's setting is then put
        // back.
        BOOL owns = pAvailable->OwnsItems();
        pAvailable->SetOwnsItems(TRUE);
        pAvailable->RemoveAll();
        pAvailable->SetOwnsItems(owns);
    }
    CStringArray jobs;
    theGlobals.ListFolder(jobs, GetJobFolderPath(CString(), TRUE), "*.*", FALSE);
    // Counted apart from i, so a job that fails to load leaves no gap in the rows.
    int row = 0;
    for (INT_PTR i = 0; i < jobs.GetSize(); ++i) {
        std::unique_ptr<CProjectData> job(new CProjectData);
        if (!LoadJobByName(job.get(), jobs[i]))
            continue;
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = row;
        item.pszText = const_cast<LPSTR>(jobs[i].GetString());
        item.iImage = kJobFolderImage;
        int index = static_cast<int>(::SendMessageA(hListCtrl, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        if (index < 0)
            continue;
        ++row;
        CString output = job->GetJobOutputFilePath();
        // Either a file or a folder will do, as an uncompressed backup is a folder.
        BOOL available = ::GetFileAttributesA(output) != INVALID_FILE_ATTRIBUTES;
        CString state = LoadText(available ? IDS_JOB_AVAILABLE : IDS_JOB_NOT_AVAILABLE);
        ListView_SetItemText(hListCtrl, index, 1, const_cast<LPSTR>(state.GetString()));
        ListView_SetItemText(hListCtrl, index, 2, const_cast<LPSTR>(output.GetString()));
        // Only records of available jobs pass to the array; the others are freed at the end of
        // each turn.
        if (available && pAvailable != NULL) {
            // The row keeps its record's place in the array, counted from 1.
            INT_PTR at = pAvailable->Add(job.release());
            LVITEMA value = {};
            value.mask = LVIF_PARAM;
            value.iItem = index;
            // Rows without a record keep 0 from the insert, so the record at place 0 must be
            // stored as 1.
            value.lParam = static_cast<LPARAM>(at + 1);
            ::SendMessageA(hListCtrl, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&value));
        }
    }
}
