// The job manager's side of the backup wizard: page registration, and the
// transfer of the job's fields to and from the visible page's controls.
#include "CProjectDataManager.h"

#include <afxwin.h>
#include <string.h>

#include "CBackupManager.h"
#include "CDiscUnitInfo.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

// Stands in both for a stored level outside 0 to 9 and for a combo box without a selection.
const int kDefaultCompressionLevel = 6;
const int kMaxCompressionLevel = 9;
const int kMinPasswordLength = 6;
// The third entry of the fixed-size list stands for an empty size text.
const int kDefaultDiscSizeEntry = 2;

// The index of the checked button of the group, -1 when none is.
int GetRadioIndex(CWnd* pPage, int first, int last)
{
    // The control IDs of a group must follow each other without gaps in button order, because the
    // offset is what the job stores. With first at 100 and button 102 checked, the result is 2.
    for (int id = first; id <= last; ++id) {
        if (pPage->IsDlgButtonChecked(id) == BST_CHECKED)
            return id - first;
    }
    return -1;
}

// A value outside the group leaves every button unchecked.
void SetRadioIndex(CWnd* pPage, int first, int last, int index)
{
    // CheckDlgButton does not clear the other buttons of a group, so each one is written, the
    // unchecked ones too.
    for (int id = first; id <= last; ++id)
        pPage->CheckDlgButton(id, id - first == index ? BST_CHECKED : BST_UNCHECKED);
}

BOOL IsChecked(CWnd* pPage, int id)
{
    return pPage->IsDlgButtonChecked(id) == BST_CHECKED;
}

void SetCheck(CWnd* pPage, int id, BOOL on)
{
    pPage->CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
}

CString GetItemText(CWnd* pPage, int id)
{
    CString text;
    pPage->GetDlgItemText(id, text);
    return text;
}

int GetComboSelection(CWnd* pPage, int id)
{
    // CB_ERR, which is -1, comes back when nothing is selected; callers must expect it before
    // using the value as an index.
    return static_cast<int>(pPage->SendDlgItemMessage(id, CB_GETCURSEL));
}

int GetComboCount(CWnd* pPage, int id)
{
    return static_cast<int>(pPage->SendDlgItemMessage(id, CB_GETCOUNT));
}

void SetComboSelection(CWnd* pPage, int id, int index)
{
    // An index of -1 or one past the end of the list clears the selection.
    pPage->SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(index));
}

// A missing page or control is passed over in silence, so a refusal can call this even when its
// window is gone.
void FocusItem(CWnd* pPage, int id)
{
    if (pPage == NULL)
        return;
    HWND hItem = ::GetDlgItem(pPage->GetSafeHwnd(), id);
    if (hItem != NULL)
        ::SetFocus(hItem);
}

}  // namespace

// Keeps the raw handle without testing it; GetShownPage tests it at each use. A page can therefore
// register before it is shown and need not sign off when it is destroyed. The page value indexes
// the array directly and must be a valid slot.
void CProjectDataManager::SetPageWnd(Page page, HWND hWnd, const char* traceName)
{
    CTraceScope scope(theGlobals.m_pLogger, traceName);
    m_hWndPages[page] = hWnd;
}

void CProjectDataManager::SetProjectSettingsWnd(HWND hWnd)
{
    SetPageWnd(PAGE_PROJECT_SETTINGS, hWnd, "CProjectDataManager::SetProjectSettingsWnd");
}

void CProjectDataManager::SetCreateProjectWnd(HWND hWnd)
{
    SetPageWnd(PAGE_CREATE_PROJECT, hWnd, "CProjectDataManager::SetCreateProjectWnd");
}

void CProjectDataManager::SetMediaTypesWnd(HWND hWnd)
{
    SetPageWnd(PAGE_MEDIA_TYPES, hWnd, "CProjectDataManager::SetMediaTypesWnd");
}

void CProjectDataManager::SetMediaTypes_Local_Wnd(HWND hWnd)
{
    SetPageWnd(PAGE_MEDIA_LOCAL, hWnd, "CProjectDataManager::SetMediaTypes_Local_Wnd");
}

void CProjectDataManager::SetMediaTypes_FTP_Wnd(HWND hWnd)
{
    SetPageWnd(PAGE_MEDIA_FTP, hWnd, "CProjectDataManager::SetMediaTypes_FTP_Wnd");
}

void CProjectDataManager::SetMediaTypes_Removable_Wnd(HWND hWnd)
{
    SetPageWnd(PAGE_MEDIA_REMOVABLE, hWnd, "CProjectDataManager::SetMediaTypes_Removable_Wnd");
}

void CProjectDataManager::SetBackupSettingsWnd(HWND hWnd)
{
    SetPageWnd(PAGE_BACKUP_SETTINGS, hWnd, "CProjectDataManager::SetBackupSettingsWnd");
}

void CProjectDataManager::SetEditProjectWnd(HWND hWnd)
{
    SetPageWnd(PAGE_EDIT_PROJECT, hWnd, "CProjectDataManager::SetEditProjectWnd");
}

void CProjectDataManager::SetProjectSettingsEditWnd(HWND hWnd)
{
    SetPageWnd(PAGE_PROJECT_SETTINGS_EDIT, hWnd, "CProjectDataManager::SetCreateProjectWnd");
}

void CProjectDataManager::SetSummaryWnd(HWND hWnd)
{
    SetPageWnd(PAGE_SUMMARY, hWnd, "CProjectDataManager::SetSummaryWnd");
}

void CProjectDataManager::SetMediaTypes_DVD_Wnd(HWND hWnd)
{
    SetPageWnd(PAGE_MEDIA_DVD, hWnd, "CProjectDataManager::SetMediaTypes_DVD_Wnd");
}

void CProjectDataManager::SetVerificationWnd(HWND hWnd)
{
    CWnd::FromHandle(hWnd);
}

// Returns NULL for a page that was not registered, has been destroyed or is hidden, and a page
// inside a hidden parent counts as hidden. The pointer may be one of MFC's temporary objects, so
// use it at once and do not store it.
CWnd* CProjectDataManager::GetShownPage(Page page) const
{
    HWND hWnd = m_hWndPages[page];
    if (hWnd == NULL || !::IsWindow(hWnd) || !::IsWindowVisible(hWnd))
        return NULL;
    return CWnd::FromHandle(hWnd);
}

// Hands one item to the summary panel and returns the panel's answer, or 0 when there is no live
// panel. Unlike GetShownPage it does not ask for visibility, so a hidden panel is updated as well.
int CProjectDataManager::UpdateSummary(int item, HWND hSource)
{
    HWND hWnd = m_hWndPages[PAGE_SUMMARY];
    if (hWnd == NULL || !::IsWindow(hWnd))
        return 0;
    // A worker asks the panel's own thread, which may drop the panel at any time.
    if (::GetWindowThreadProcessId(hWnd, NULL) != ::GetCurrentThreadId())
        return (int)::SendMessageA(hWnd, CJobSummarySink::UpdateMessage(), (WPARAM)item, (LPARAM)hSource);
    // MFC keeps its permanent handle map per thread, so this lookup can find the panel object only
    // on the panel's own thread, which the test above ensures. The cast turns a window that is not
    // a summary sink into an answer of 0.
    CJobSummarySink* pSink = dynamic_cast<CJobSummarySink*>(CWnd::FromHandlePermanent(hWnd));
    return pSink != NULL ? pSink->Update(item, hSource) : 0;
}

UINT CJobSummarySink::UpdateMessage()
{
    // Windows gives the same number for the same text throughout the session, so sender and panel
    // agree on it without a fixed message constant. The static keeps it after the first call.
    static const UINT s_nMessage = ::RegisterWindowMessageA("QXR job summary update");
    return s_nMessage;
}

int CProjectDataManager::ShowWizardMessage(UINT nStringId)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::UpdateWndData_Leave");
    CString text;
    text.LoadString(nStringId);
    scope.Log(CLogger::LOG_INFO, text.GetString());
    // The box is modal, so code after the call runs only once the user has closed it. Callers that
    // set the focus afterwards depend on that.
    AfxMessageBox(text, MB_OK);
    return 0;
}

// Finds the page to fill by asking which registered windows are visible, and stops at the first
// match, so the order of the tests decides when several are. A result of 0 also covers the case
// where no known page is showing.
int CProjectDataManager::UpdateWndData()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::UpdateWndData");
    if (GetShownPage(PAGE_PROJECT_SETTINGS) != NULL) {
        if (GetShownPage(PAGE_CREATE_PROJECT) == NULL)
            return kPageEnterNothing;
        return Check_Enter_ProjectSettings();
    }
    if (GetShownPage(PAGE_PROJECT_SETTINGS_EDIT) != NULL) {
        // The job page functions look only in the create page's slot, so putting the edit page's
        // handle there lets them serve both pages. The slot keeps this handle until something is
        // registered over it.
        m_hWndPages[PAGE_CREATE_PROJECT] = m_hWndPages[PAGE_PROJECT_SETTINGS_EDIT];
        return Check_Enter_ProjectSettings();
    }
    // The media page frames one of four sub-pages, and the first visible one is filled. If none is
    // visible, control goes on to the backup settings test.
    if (GetShownPage(PAGE_MEDIA_TYPES) != NULL) {
        if (GetShownPage(PAGE_MEDIA_LOCAL) != NULL)
            return Check_Enter_MediaType_Local();
        if (GetShownPage(PAGE_MEDIA_REMOVABLE) != NULL)
            return Check_Enter_MediaType_Removable();
        if (GetShownPage(PAGE_MEDIA_FTP) != NULL)
            return Check_Enter_MediaType_FTP();
        if (GetShownPage(PAGE_MEDIA_DVD) != NULL)
            return Check_Enter_MediaType_DVD();
    }
    if (GetShownPage(PAGE_BACKUP_SETTINGS) != NULL)
        return Check_Enter_BackupSettings();
    return 0;
}

// Picks the page in the same order as UpdateWndData, but moves the controls' contents into the job
// and returns the page's verdict. Of the checks called here, only those for FTP and backup
// settings receive bShowMessages.
int CProjectDataManager::UpdateWndData_Leave(BOOL bShowMessages)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::UpdateWndData_Leave");
    bool jobPage = false;
    if (GetShownPage(PAGE_PROJECT_SETTINGS) != NULL) {
        jobPage = GetShownPage(PAGE_CREATE_PROJECT) != NULL;
    } else if (GetShownPage(PAGE_PROJECT_SETTINGS_EDIT) != NULL) {
        m_hWndPages[PAGE_CREATE_PROJECT] = m_hWndPages[PAGE_PROJECT_SETTINGS_EDIT];
        jobPage = true;
    }
    if (jobPage) {
        // Whichever branch set jobPage has just found this window visible, which is why the
        // pointer is used without a NULL test.
        CWnd* pPage = GetShownPage(PAGE_CREATE_PROJECT);
        return Check_Leave_ProjectSettings(GetItemText(pPage, IDC_JOB_NAME), GetItemText(pPage, IDC_JOB_DESCRIPTION));
    }
    if (GetShownPage(PAGE_MEDIA_TYPES) != NULL) {
        // The media type is stored before the sub-page is checked, so it stays changed even if the
        // sub-page is then refused. The result can be dropped because this function returns
        // kPageOk on both of its paths.
        Check_Leave_MediaTypes();
        if (GetShownPage(PAGE_MEDIA_LOCAL) != NULL)
            return Check_Leave_MediaType_Local();
        if (GetShownPage(PAGE_MEDIA_REMOVABLE) != NULL)
            return Check_Leave_MediaType_Removable();
        if (GetShownPage(PAGE_MEDIA_FTP) != NULL)
            return Check_Leave_MediaType_FTP(bShowMessages);
        if (GetShownPage(PAGE_MEDIA_DVD) != NULL)
            return Check_Leave_MediaType_DVD();
    }
    if (GetShownPage(PAGE_BACKUP_SETTINGS) != NULL)
        return Check_Leave_BackupSettings(bShowMessages);
    return 0;
}

int CProjectDataManager::Check_Enter_ProjectSettings()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::Check_Enter_ProjectSettings");
    CWnd* pPage = GetShownPage(PAGE_CREATE_PROJECT);
    if (pPage == NULL)
        return kPageOk;
    pPage->SetDlgItemText(IDC_JOB_NAME, m_csJobName);
    pPage->SetDlgItemText(IDC_JOB_DESCRIPTION, m_csDescription);
    FocusItem(pPage, IDC_JOB_NAME);
    SetCheck(pPage, IDC_JOB_SHORTCUT, m_bDesktopShortcut);
    return kPageOk;
}

int CProjectDataManager::Check_Leave_ProjectSettings(CString name, CString description)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::Check_Leave_ProjectSettings");
    scope << name;
    // Name and description arrive as arguments, so the page may be hidden or gone here. Its window
    // is needed only for the focus and the shortcut box, and a NULL pPage skips both.
    HWND hSubPage = m_hWndPages[PAGE_CREATE_PROJECT];
    CWnd* pPage = hSubPage != NULL && ::IsWindow(hSubPage) ? CWnd::FromHandle(hSubPage) : NULL;
    // Trimming comes before the checks so that the name tested, compared, used for the folder and
    // stored is the same text.
    name.Trim();
    // The result is 0 for an accepted name, otherwise the string ID of the message to show.
    UINT refused = CheckJobName(name);
    if (refused != 0) {
        ShowWizardMessage(refused);
        FocusItem(pPage, IDC_JOB_NAME);
        return kBadJobPage;
    }

    // The description is taken over before the rename below, so it is kept even when the rename is
    // refused.
    m_csDescription = description;
    // The flag is only set here, not cleared. If the generated text is A, typing B sets it, and
    // typing A again later leaves it set.
    if (strcmp(m_csDescription, m_csGeneratedDescription) != 0)
        m_bDescriptionEdited = TRUE;

    // A job that was not loaded has no folder to move and simply takes the name. The comparison is
    // case-sensitive, so changing Docs to docs also goes through the rename.
    if (m_dwLoadedJob && strcmp(name, m_csJobName) != 0) {
        // A saved job takes its new name with its folder.
        if (CheckJobNameAvailable(m_csJobName, name) == 0) {
            ShowWizardMessage(IDS_JOB_NAME_EXISTS);
            FocusItem(pPage, IDC_JOB_NAME);
            return kBadJobPage;
        }
        // Both paths must be built while m_csJobName still holds the old name.
        CString from = GetJobFolderPath(m_csJobName, FALSE);
        CString to = GetJobFolderPath(name, FALSE);
        // The old name is tested first, so a loaded name that is not a proper folder name stops
        // here and MoveFileA is not called.
        if (!IsJobFolderName(m_csJobName) || !::MoveFileA(from, to)) {
            ShowWizardMessage(IDS_JOB_RENAME_FAILED);
            return kBadJobPage;
        }
        // The name changes only after the move has succeeded; a failed move leaves the field
        // matching the folder on disk. SaveJob has to come after the assignment to work with the
        // new name.
        m_csJobName = name;
        SaveJob();
    } else {
        m_csJobName = name;
    }

    // This has to follow the assignment of m_csJobName. With the job name Docs and a default
    // extension of .zip, the output name becomes Docs.zip.
    if (m_bOutputNameFollowsJobName)
        m_csJobFileName = m_csJobName + m_csDefaultExtension;
    if (pPage != NULL)
        m_bDesktopShortcut = IsChecked(pPage, IDC_JOB_SHORTCUT);
    return kPageOk;
}

int CProjectDataManager::Check_Enter_BackupSettings()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::Check_Enter_BackupSettings");
    CWnd* pPage = GetShownPage(PAGE_BACKUP_SETTINGS);
    if (pPage == NULL)
        return kPageOk;
    SetRadioIndex(pPage, IDC_SETTINGS_NORMAL, IDC_SETTINGS_MIRROR, m_nBackupType);
    SetRadioIndex(pPage, IDC_SETTINGS_NO_COMPRESS, IDC_SETTINGS_COMPRESS, m_nCompressionType);
    // The level doubles as the combo box index, so entry 0 must be level 0 and entry 9 level 9. A
    // stored -1 or 12 becomes 6 in the job itself, not just on the page.
    if (m_nCompressionLevel < 0 || m_nCompressionLevel > kMaxCompressionLevel)
        m_nCompressionLevel = kDefaultCompressionLevel;
    SetComboSelection(pPage, IDC_SETTINGS_LEVEL, m_nCompressionLevel);
    SetRadioIndex(pPage, IDC_SETTINGS_NO_SECURITY, IDC_SETTINGS_AES, m_nSecurity);
    // Both boxes receive the stored password, so a user who leaves them alone passes the
    // comparison in Check_Leave_BackupSettings.
    if (!m_csPassword.IsEmpty()) {
        pPage->SetDlgItemText(IDC_SETTINGS_PASSWORD, m_csPassword);
        pPage->SetDlgItemText(IDC_SETTINGS_CONFIRM, m_csPassword);
    }
    SetRadioIndex(pPage, IDC_SETTINGS_REPORT_ALWAYS, IDC_SETTINGS_REPORT_ERRORS, m_nReportCondition);
    SetCheck(pPage, IDC_SETTINGS_MAIL_REPORT, m_bMailReport);
    SetCheck(pPage, IDC_SETTINGS_NEW_ARCHIVE, m_bNewArchiveEachRun);
    return kPageOk;
}

int CProjectDataManager::Check_Leave_BackupSettings(BOOL bShowMessages)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::Check_Leave_BackupSettings");
    CWnd* pPage = GetShownPage(PAGE_BACKUP_SETTINGS);
    if (pPage == NULL)
        return kPageOk;
    int type = GetRadioIndex(pPage, IDC_SETTINGS_NORMAL, IDC_SETTINGS_MIRROR);
    // With no button checked, GetRadioIndex gives -1 and the first choice of the group is stored.
    // Security and report condition below are treated the same way.
    m_nBackupType = type < 0 ? 0 : type;
    m_nCompressionType = IsChecked(pPage, IDC_SETTINGS_COMPRESS) ? 1 : 0;
    int level = GetComboSelection(pPage, IDC_SETTINGS_LEVEL);
    m_nCompressionLevel = level == CB_ERR ? kDefaultCompressionLevel : level;
    int security = GetRadioIndex(pPage, IDC_SETTINGS_NO_SECURITY, IDC_SETTINGS_AES);
    m_nSecurity = security < 0 ? 0 : security;

    // Only values 1 and 2 call for a password. For any other value the boxes are not read and
    // m_csPassword keeps what it had.
    if (m_nSecurity == 1 || m_nSecurity == 2) {
        CString password = GetItemText(pPage, IDC_SETTINGS_PASSWORD);
        CString confirm = GetItemText(pPage, IDC_SETTINGS_CONFIRM);
        UINT refused = 0;
        int focus = 0;
        // The first failing test decides the message. Typing abc and abd reports a mismatch, while
        // abc in both boxes gets past that test and is reported as too short.
        if (password.IsEmpty() || confirm.IsEmpty()) {
            refused = IDS_INVALID_PASSWORD;
            focus = password.IsEmpty() ? IDC_SETTINGS_PASSWORD : IDC_SETTINGS_CONFIRM;
        } else if (strcmp(password, confirm) != 0) {
            refused = IDS_PASSWORD_MISMATCH;
            focus = IDC_SETTINGS_CONFIRM;
        } else if (password.GetLength() < kMinPasswordLength) {
            refused = IDS_PASSWORD_TOO_SHORT;
            focus = IDC_SETTINGS_PASSWORD;
        }
        if (refused != 0) {
            // The focus moves to the offending box even when messages are turned off, so a silent
            // check still has a visible effect.
            FocusItem(pPage, focus);
            if (bShowMessages)
                ShowWizardMessage(refused);
            return kBadPassword;
        }
        // Reached only by an accepted password. A refusal returns earlier, leaving the old
        // password and the report fields untouched, though backup type, compression and security
        // have already been stored.
        m_csPassword = password;
    }

    int condition = GetRadioIndex(pPage, IDC_SETTINGS_REPORT_ALWAYS, IDC_SETTINGS_REPORT_ERRORS);
    m_nReportCondition = condition < 0 ? 0 : condition;
    m_bMailReport = IsChecked(pPage, IDC_SETTINGS_MAIL_REPORT);
    m_bNewArchiveEachRun = IsChecked(pPage, IDC_SETTINGS_NEW_ARCHIVE);
    return kPageOk;
}

int CProjectDataManager::Check_Leave_MediaTypes()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::Check_Leave_MediaTypes");
    CWnd* pPage = GetShownPage(PAGE_MEDIA_TYPES);
    if (pPage == NULL)
        return kPageOk;
    // No radio is checked for a tape job: it stays one.
    int type = GetRadioIndex(pPage, IDC_MEDIA_LOCALLAN, IDC_MEDIA_TAPE);
    if (type >= 0)
        m_nMediaType = type;
    m_bSelfExtracting = IsChecked(pPage, IDC_MEDIA_SFX);
    return kPageOk;
}

int CProjectDataManager::Check_Enter_MediaType_Local()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::Check_Enter_MediaType_Local");
    CWnd* pPage = GetShownPage(PAGE_MEDIA_LOCAL);
    if (pPage != NULL)
        pPage->SetDlgItemText(IDC_LOCAL_FOLDER, m_csLocalLanPath);
    return kPageOk;
}

int CProjectDataManager::Check_Leave_MediaType_Local()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::Check_Enter_MediaType_Loacl");
    CWnd* pPage = GetShownPage(PAGE_MEDIA_LOCAL);
    if (pPage == NULL)
        return kPageOk;
    CString folder = GetItemText(pPage, IDC_LOCAL_FOLDER);
    // Only an empty box is refused; whether the folder exists or can be written to is not tested
    // here. On refusal m_csLocalLanPath keeps its former value.
    if (folder.IsEmpty()) {
        ShowWizardMessage(IDS_INVALID_PATH);
        FocusItem(pPage, IDC_LOCAL_FOLDER);
        return kBadDestination;
    }
    m_csLocalLanPath = folder;
    return kPageOk;
}

int CProjectDataManager::Check_Enter_MediaType_Removable()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::Check_Enter_MediaType_Removable");
    CWnd* pPage = GetShownPage(PAGE_MEDIA_REMOVABLE);
    if (pPage == NULL)
        return kPageOk;
    const CStringArray& drives = theGlobals.m_Drives.m_RemovableDrives;
    if (drives.GetSize() > 0) {
        // The list of drives can differ from the one the index was stored for. An index of 3 with
        // two drives present becomes 0, in the job as well as on the page. With no drives at all
        // the stored index is left alone.
        if (m_nRemovableDriveIndex < 0 || m_nRemovableDriveIndex >= drives.GetSize())
            m_nRemovableDriveIndex = 0;
        SetComboSelection(pPage, IDC_REMOVABLE_DRIVE, m_nRemovableDriveIndex);
    }
    SetCheck(pPage, IDC_REMOVABLE_ERASE, m_bRemovableErase);
    return kPageOk;
}

int CProjectDataManager::Check_Leave_MediaType_Removable()
{
    CWnd* pPage = GetShownPage(PAGE_MEDIA_REMOVABLE);
    if (pPage == NULL)
        return kPageOk;
    const CStringArray& drives = theGlobals.m_Drives.m_RemovableDrives;
    m_nRemovableDriveIndex = GetComboSelection(pPage, IDC_REMOVABLE_DRIVE);
    // The index is stored as it comes, including -1 for no selection, but the drive text changes
    // only for an index inside the list. Without a selection the previous drive text therefore
    // remains, and the next entry to the page turns the -1 into 0.
    if (m_nRemovableDriveIndex >= 0 && m_nRemovableDriveIndex < drives.GetSize())
        m_csRemovableDrive = drives[m_nRemovableDriveIndex];
    m_bRemovableErase = IsChecked(pPage, IDC_REMOVABLE_ERASE);
    return kPageOk;
}

int CProjectDataManager::Check_Enter_MediaType_FTP()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::Check_Enter_MediaType_FTP");
    CWnd* pPage = GetShownPage(PAGE_MEDIA_FTP);
    if (pPage == NULL)
        return kPageOk;
    pPage->SetDlgItemText(IDC_FTP_HOST, m_csFTPHost);
    pPage->SetDlgItemInt(IDC_FTP_PORT, static_cast<UINT>(m_nFTPPort), FALSE);
    pPage->SetDlgItemText(IDC_FTP_USER, m_csFTPUser);
    pPage->SetDlgItemText(IDC_FTP_PASSWORD, m_csFTPPassword);
    pPage->SetDlgItemText(IDC_FTP_FOLDER, m_csFTPFolder);
    return kPageOk;
}

int CProjectDataManager::Check_Leave_MediaType_FTP(BOOL bShowMessages)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectDataManager::Check_Leave_MediaType_FTP");
    CWnd* pPage = GetShownPage(PAGE_MEDIA_FTP);
    if (pPage == NULL)
        return kPageOk;
    m_csFTPHost = GetItemText(pPage, IDC_FTP_HOST);
    // The host is the only required FTP field. When it is empty, the fields below keep their
    // former values.
    if (m_csFTPHost.IsEmpty()) {
        if (bShowMessages)
            ShowWizardMessage(IDS_FTP_NO_HOST);
        return kBadFTPHost;
    }
    // GetDlgItemInt yields 0 for an empty or unreadable box, and the NULL argument means that case
    // is not told apart from a typed 0.
    m_nFTPPort = static_cast<int>(pPage->GetDlgItemInt(IDC_FTP_PORT, NULL, FALSE));
    m_csFTPUser = GetItemText(pPage, IDC_FTP_USER);
    m_csFTPPassword = GetItemText(pPage, IDC_FTP_PASSWORD);
    m_csFTPFolder = GetItemText(pPage, IDC_FTP_FOLDER);
    return kPageOk;
}

int CProjectDataManager::Check_Enter_MediaType_DVD()
{
    CWnd* pPage = GetShownPage(PAGE_MEDIA_DVD);
    if (pPage == NULL)
        return kPageOk;
    const INT_PTR units = theBackupManager.m_arrCDUnits.GetSize();
    // The list is filled only while it is empty, so coming back to the page does not add the units
    // a second time. The stored selection serves as an index into m_arrCDUnits, which holds only
    // if the combo box keeps the order of insertion.
    if (units > 0 && GetComboCount(pPage, IDC_DVD_UNIT) == 0) {
        for (INT_PTR i = 0; i < units; ++i)
            pPage->SendDlgItemMessage(IDC_DVD_UNIT, CB_ADDSTRING, 0,
                                      reinterpret_cast<LPARAM>(theBackupManager.m_arrCDUnits[i]->m_csDisplayText.GetString()));
    }
    // Counted again because the loop above may just have added entries. A stored index of 4 with
    // two entries selects entry 0, but m_nDiscUnitIndex itself is not changed here.
    int entries = GetComboCount(pPage, IDC_DVD_UNIT);
    if (entries > 0)
        SetComboSelection(pPage, IDC_DVD_UNIT, m_nDiscUnitIndex >= 0 && m_nDiscUnitIndex < entries ? m_nDiscUnitIndex : 0);
    SetRadioIndex(pPage, IDC_DVD_SPACE_DISC, IDC_DVD_SPACE_FIXED, m_nDiscSpaceType);
    SetCheck(pPage, IDC_DVD_PACKET, m_bDiscPacketWriting);
    SetCheck(pPage, IDC_DVD_ERASE, m_bDiscErase);
    if (m_csDiscVolumeSize.IsEmpty())
        SetComboSelection(pPage, IDC_DVD_SIZE, kDefaultDiscSizeEntry);
    else
        pPage->SetDlgItemText(IDC_DVD_SIZE, m_csDiscVolumeSize);
    return kPageOk;
}

int CProjectDataManager::Check_Leave_MediaType_DVD()
{
    CWnd* pPage = GetShownPage(PAGE_MEDIA_DVD);
    if (pPage == NULL)
        return kPageOk;
    // Holds -1 when no unit is selected; Check_Enter_MediaType_DVD shows the first unit for such a
    // value.
    m_nDiscUnitIndex = GetComboSelection(pPage, IDC_DVD_UNIT);
    int space = GetRadioIndex(pPage, IDC_DVD_SPACE_DISC, IDC_DVD_SPACE_FIXED);
    m_nDiscSpaceType = space < 0 ? 0 : space;
    m_bDiscPacketWriting = IsChecked(pPage, IDC_DVD_PACKET);
    m_bDiscErase = IsChecked(pPage, IDC_DVD_ERASE);
    // The size box matters only for the fixed-size choice. For the other choices both size fields
    // keep their earlier values and nothing can be refused.
    if (m_nDiscSpaceType == 1) {
        m_csDiscVolumeSize = GetItemText(pPage, IDC_DVD_SIZE);
        m_ullDiscVolumeSize = theGlobals.ParseSize(m_csDiscVolumeSize);
        // A parsed size of 0 is taken as unusable. By then the unit, the check boxes and the size
        // text have already been stored, so the refusal keeps the user on the page but does not
        // restore them.
        if (m_ullDiscVolumeSize == 0) {
            ShowWizardMessage(IDS_DVD_BAD_FIXED_SIZE);
            FocusItem(pPage, IDC_DVD_SIZE);
            return kBadDestination;
        }
    }
    return kPageOk;
}
