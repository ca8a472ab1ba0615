// The current backup job: the job record together with what the wizard and a
// run need around it. One instance lives in the engine; pages, dialogs,
// handlers and the run-script engine reach the current job through it.
//
// The wizard pages register their windows; at every page change the manager
// fills the visible page from the job (Check_Enter_*) or reads it back and
// validates it (Check_Leave_*). A leave check returns 0 when the page may be
// left, any other code keeps the page after its message was shown.
#pragma once
#include <functional>
#include <windows.h>
#include <afx.h>

#include "CProjectData.h"

class CProjectDataPurge;
class CSortedObArray;
class CWnd;

// What the job manager forwards to the job summary panel; the panel's window
// object implements it. From another thread the change comes as the message
// UpdateMessage() sent to the panel's window (wParam the item, lParam the
// source window), which the panel's map hands to Update: a worker never
// touches the panel's object.
class CJobSummarySink
{
public:
    virtual ~CJobSummarySink() = default;
    virtual int Update(int item, HWND hSource) = 0;
    static UINT UpdateMessage();
};

class CProjectDataManager : public CProjectData
{
public:
    // Results of the leave checks that keep the page.
    enum
    {
        kPageOk = 0,
        kPageEnterNothing = 1,
        kBadJobPage = 2,
        kBadDestination = 3,
        kBadPassword = 25,
        kBadFTPHost = 40,
    };
    enum { kMaxJobNameLength = 60 };
    // The registered wizard pages, in the order they are kept.
    enum Page
    {
        PAGE_PROJECT_SETTINGS,
        PAGE_CREATE_PROJECT,
        PAGE_MEDIA_TYPES,
        PAGE_MEDIA_LOCAL,
        PAGE_MEDIA_FTP,
        PAGE_MEDIA_REMOVABLE,
        PAGE_BACKUP_SETTINGS,
        PAGE_EDIT_PROJECT,
        PAGE_PROJECT_SETTINGS_EDIT,
        PAGE_SUMMARY,
        PAGE_MEDIA_DVD,
        PAGE_COUNT
    };

    CProjectDataManager();
    ~CProjectDataManager() override;

    void ResetPages();
    void ResetRunState();
    int Reset();  // 1

    // Jobs.
    int CreateNewProject();  // 0
    void SetDefaultValues();
    // kLoadOk, or kLoadFailed (also for a name that is not a job folder name).
    int LoadPreviousProject(CString jobName);
    BOOL LoadJobByName(CProjectData* pJob, CString jobName);
    BOOL SaveJob();
    BOOL DeleteJob(CString jobName);
    // Renames the job's folder; FALSE when the new name breaks the job-name
    // rule, a folder of that name exists or the folder cannot be renamed.
    BOOL RenameJob(CString oldName, CString newName);
    // 0 when a job folder of the new name exists, else 1.
    int CheckJobNameAvailable(CString oldName, CString newName);
    void FillJobListBox(HWND hListBox);
    void FillJobFolderList(HWND hListView);
    void FillJobListCtrl(HWND hListCtrl, CSortedObArray* pAvailable);
    CString GetJobName() const { return m_csJobName; }
    BOOL IsPasswordSet() const;
    CString GetPassword() const { return m_csPassword; }
    void SetPassword(CString password) { m_csPassword = password; }
    CString GetDiscVolumeLabel();

    // The job page's rule for job names, used wherever a job is named:
    // 0 for a valid name, else the id of the message that refuses it.
    static UINT CheckJobName(const CString& name);
    // TRUE when the name can only mean a folder inside the Jobs folder.
    static BOOL IsJobFolderName(const CString& name);
    // The second line of a job's row in the start page's list.
    static CString FormatJobListSubText(const CProjectData& job);

    // Page registration.
    void SetProjectSettingsWnd(HWND hWnd);
    void SetCreateProjectWnd(HWND hWnd);
    void SetMediaTypesWnd(HWND hWnd);
    void SetMediaTypes_Local_Wnd(HWND hWnd);
    void SetMediaTypes_FTP_Wnd(HWND hWnd);
    void SetMediaTypes_Removable_Wnd(HWND hWnd);
    void SetBackupSettingsWnd(HWND hWnd);
    void SetEditProjectWnd(HWND hWnd);
    void SetProjectSettingsEditWnd(HWND hWnd);
    void SetSummaryWnd(HWND hWnd);
    void SetMediaTypes_DVD_Wnd(HWND hWnd);
    void SetVerificationWnd(HWND hWnd);
    HWND GetPageWnd(Page page) const { return m_hWndPages[page]; }

    int UpdateSummary(int item, HWND hSource);
    int UpdateWndData();
    int UpdateWndData_Leave(BOOL bShowMessages);
    int ShowWizardMessage(UINT nStringId);  // 0

    // Page checks.
    int Check_Enter_ProjectSettings();
    int Check_Leave_ProjectSettings(CString name, CString description);
    int Check_Enter_BackupSettings();
    int Check_Leave_BackupSettings(BOOL bShowMessages);
    int Check_Leave_MediaTypes();
    int Check_Enter_MediaType_Local();
    int Check_Leave_MediaType_Local();
    int Check_Enter_MediaType_Removable();
    int Check_Leave_MediaType_Removable();
    int Check_Enter_MediaType_FTP();
    int Check_Leave_MediaType_FTP(BOOL bShowMessages);
    int Check_Enter_MediaType_DVD();
    int Check_Leave_MediaType_DVD();

    // Job folders and the files kept in them.
    static CString GetJobFolderPath(CString jobName, BOOL bCreate);
    CString GetJobFilePath(CString fileName, BOOL bCreate);
    BOOL WriteBackupLog(CString html);
    BOOL WriteRestoreLog(CString html);
    BOOL ShowBackupLog(CString jobName);
    BOOL ShowRestoreLog(CString jobName);
    CString GetCatalogueCopyPath(BOOL bFirst, BOOL bLatest = FALSE);
    CString GetMainFileName() const;

    // After a time-stamped run: records it in purge.dat and deletes old runs
    // by the job's purge rule. TRUE when purge.dat was written.
    BOOL PurgeBackedupFiles();
    // Deletes the files of one recorded run that kept (full paths) does not
    // name; FALSE when its archive is one of them or the current output.
    BOOL DeleteBackupRun(CProjectDataPurge* pRun, const CStringArray& kept);

    // The run's work folder.
    int CreateWorkFolder();  // 1
    // A program whose work folder is its own for the whole run (the restore
    // stub, which extracted the archive into it) installs its maker here:
    // CreateWorkFolder then keeps an existing work folder and calls the maker
    // only when there is none. Empty: the folder of the settings.
    static void SetWorkFolderMaker(std::function<void()> maker);
    // Removes this instance's work folder; with bAlsoRoot the common root
    // (and the parent made for it) too, but only when nothing else is left
    // below it, as other instances may work there.
    void DeleteWorkFolder(BOOL bAlsoRoot);
    CString GetWorkFolder();
    CString GetWorkFilePath(CString fileName);

    // Free space of the chosen medium and the run's output name.
    ULONGLONG Get_GetSelectedMediaFreeSize();
    CString GetSelectedMediaFreeSizeText();
    ULONGLONG GetLastMediaFreeSize() const { return m_ullLastFreeSize; }
    __int64 GetDiscFreeSize() const { return m_llDiscFreeSize; }
    int GetDiscMediaCode() const { return m_nDiscMediaCode; }
    CString GetRunOutputFilePath(BOOL bLast);
    CString PredicateJobName(CString path, BOOL bLast = FALSE);

    // Members added to the job record, in order.
    DWORD m_dwOutlookRestoreOption;
    ULONGLONG m_ullOldArchiveSize;  // 0: not measured yet
    CString m_csWorkFolder;
    __int64 m_llDiscFreeSize;       // -1 when the disc query failed
    int m_nDiscMediaCode;           // -1 unknown
    CString m_csTempRoot;
    CMapStringToOb m_mapAutoExcludeFolders;  // upper-case folder path -> CFileFiltersObj, owned
    CStringList m_listAutoExcludeFiles;      // upper-case file paths
    // Empties both auto-exclude structures (deleting the map's values).
    void ClearAutoExclusions();
    ULONGLONG m_ullLastFreeSize;
    CTime m_tRunStart;  // when an unattended run of a loaded job began

private:
    CProjectDataManager(const CProjectDataManager&) = delete;
    CProjectDataManager& operator=(const CProjectDataManager&) = delete;

    void SetPageWnd(Page page, HWND hWnd, const char* traceName);
    // The registered page when its window is shown, else NULL.
    CWnd* GetShownPage(Page page) const;
    BOOL WriteJobLog(const char* fileName, const CString& html, const char* failure);
    BOOL ShowJobLog(const char* fileName, CString jobName);
    BOOL IsWorkFolderDeletable(const CString& folder) const;
    void RemoveFolderTree(const CString& folder);
    BOOL ZipStorageAllowsErase() const;

    // Weak: the pages own their windows; only handles are kept, and the
    // window object is looked up when a page is served.
    HWND m_hWndPages[PAGE_COUNT];
    // Folders that CreateWorkFolder had to make around the work folder; only
    // these are ever removed with it.
    BOOL m_bMadeTempRoot;
    CString m_csMadeTempRootParent;
};

// The record of restored items; its folder is created when missing.
CString GetRestoredListPath();
