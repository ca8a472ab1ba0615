/*
 * Keeps the backup settings controls, the dialog data and the job in step. OnInitDialog gives the
 * job the page's window handle; on each activation the job's UpdateWndData runs, then the controls
 * are read into the members and ApplyDependencies corrects, enables and writes them back. Clicks
 * on buttons that others depend on take the same path. Leaving first passes the settings to the
 * job through LeaveWithJobData, and only then, on the way to the start page, asks whether to run
 * or save.
 */
#include "CKPage_Settings.h"

#include "CBackupManager.h"
#include "CDlg_AdvancedBackupSettings.h"
#include "CDlg_RunNowOrSave.h"
#include "CGlobals.h"
#include "CKPropertiesPages.h"
#include "CTraceScope.h"
#include "CWizardHost.h"
#include "LaterDialogs.h"
#include "resource.h"

#include <shlobj.h>

namespace {

const UINT kHomePage = 2001;
const UINT kSettingsPage = IDD_BACKUP_SETTINGS;
const UINT kStartPage = 2039;
const UINT kDataViewPage = 2022;
const UINT kMyFoldersPage = 2031;
const UINT kMyProgramsPage = 2186;
const int kBackupGroup = 1;  // side-bar group of the backup wizard
const int kLevelCount = 10;
const int kPreferencesBackupPage = 6;

// Button images of the program image list.
const int kImageTip = 13;
const int kImageAdvanced = 42;
const int kImagePreferences = 8;

const char kEncryptionHelp[] = "help/Backup/Backup%20Settings/Security%20and%20Encryption/encryption.htm";
const char kTipCompression[] = "bsettings_dim_comp.html";
const char kTipRollback[] = "bsettings_dim_rollback.html";

// Same order as m_titles, since DoDataExchange pairs them by index. With fewer ids than
// kTitleCount the rest would be zero and match no title control.
const UINT kTitleIds[CKPage_Settings::kTitleCount] = {
    IDC_SETTINGS_TITLE_TYPE,     IDC_SETTINGS_TITLE_COMPRESSION, IDC_SETTINGS_TITLE_SECURITY,
    IDC_SETTINGS_TITLE_ROLLBACK, IDC_SETTINGS_TITLE_REPORT,
};

CProjectDataManager& Job()
{
    return theBackupManager.m_ProjectDataManager;
}

// The data page the user came from; the data view when none other was shown.
UINT CurrentDataPage()
{
    // Page 2031 or 2186 is returned as it is; any other value, such as 0, gives 2022.
    const int page = theBackupManager.m_nCurrentDataPage;
    return page == kMyFoldersPage || page == kMyProgramsPage ? static_cast<UINT>(page) : kDataViewPage;
}

}  // namespace

// ON_CONTROL_RANGE takes every id between its two ends, so each group's ids must stay contiguous
// in the resources. The single check boxes are entered as ranges of one because
// OnDependencyClicked takes the id as its argument.
BEGIN_MESSAGE_MAP(CKPage_Settings, CKPageFrame)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SETTINGS_NORMAL, IDC_SETTINGS_COMPRESS, &CKPage_Settings::OnDependencyClicked)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SETTINGS_NO_SECURITY, IDC_SETTINGS_AES, &CKPage_Settings::OnDependencyClicked)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SETTINGS_NEW_ARCHIVE, IDC_SETTINGS_NEW_ARCHIVE,
                     &CKPage_Settings::OnDependencyClicked)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SETTINGS_MAIL_REPORT, IDC_SETTINGS_MAIL_REPORT,
                     &CKPage_Settings::OnDependencyClicked)
    ON_BN_CLICKED(IDC_SETTINGS_TIP_COMPRESSION, &CKPage_Settings::OnTipCompression)
    ON_BN_CLICKED(IDC_SETTINGS_TIP_ROLLBACK, &CKPage_Settings::OnTipRollback)
    ON_BN_CLICKED(IDC_SETTINGS_PREFERENCES, &CKPage_Settings::OnPreferences)
    ON_BN_CLICKED(IDC_SETTINGS_ADVANCED, &CKPage_Settings::OnAdvanced)
    ON_BN_CLICKED(IDC_SETTINGS_AES_HELP, &CKPage_Settings::OnAesHelp)
END_MESSAGE_MAP()

CKPage_Settings::CKPage_Settings()
    : CKPageFrame(IDD_BACKUP_SETTINGS, KPageCaption::TopLevel, IDS_PAGE_BACKUP_SETTINGS, "CKPage_Settings"),
      m_nBackupType(-1),
      m_nCompression(-1),
      m_nSecurity(-1),
      m_bRollback(FALSE),
      m_bMailReport(FALSE),
      m_nReportCondition(-1)
{
    // Only addresses are handed over here; the titles get their windows later, in DoDataExchange.
    for (CStaticTitle& title : m_titles)
        AddStaticTitle(&title);
}

void CKPage_Settings::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    for (int i = 0; i < kTitleCount; ++i)
        DDX_Control(pDX, kTitleIds[i], m_titles[i]);
    DDX_Control(pDX, IDC_SETTINGS_TIP_COMPRESSION, m_btnTipCompression);
    DDX_Control(pDX, IDC_SETTINGS_TIP_ROLLBACK, m_btnTipRollback);
    DDX_Control(pDX, IDC_SETTINGS_AES_HELP, m_btnAesHelp);
    DDX_Control(pDX, IDC_SETTINGS_ADVANCED, m_btnAdvanced);
    DDX_Control(pDX, IDC_SETTINGS_PREFERENCES, m_btnPreferences);
    // DDX_Radio counts from the named button, the first of its group. The rules in
    // ApplyDependencies rest on that order: compression 0 is none and 1 is compressed; security 0
    // is none, 1 the ZIP password and 2 AES.
    DDX_Radio(pDX, IDC_SETTINGS_NORMAL, m_nBackupType);
    DDX_Radio(pDX, IDC_SETTINGS_NO_COMPRESS, m_nCompression);
    DDX_Radio(pDX, IDC_SETTINGS_NO_SECURITY, m_nSecurity);
    DDX_Check(pDX, IDC_SETTINGS_NEW_ARCHIVE, m_bRollback);
    DDX_Check(pDX, IDC_SETTINGS_MAIL_REPORT, m_bMailReport);
    DDX_Radio(pDX, IDC_SETTINGS_REPORT_ALWAYS, m_nReportCondition);
}

BOOL CKPage_Settings::OnInitDialog()
{
    CKPageFrame::OnInitDialog();
    theGlobals.StylePanelButton2(&m_btnTipCompression, kImageTip);
    theGlobals.StylePanelButton2(&m_btnTipRollback, kImageTip);
    theGlobals.StyleToolButton(&m_btnAesHelp, kImageTip, (COLORREF)-1, GetPageBackground());
    theGlobals.StylePanelButton3(&m_btnAdvanced, kImageAdvanced);
    theGlobals.StylePanelButton3(&m_btnPreferences, kImagePreferences);
    for (CStaticTitle& title : m_titles)
        AddAnchor(title.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);

    // The job manager selects the level by its index: the items are the
    // levels 0 to 9 in order.
    CComboBox* pLevel = static_cast<CComboBox*>(GetDlgItem(IDC_SETTINGS_LEVEL));
    pLevel->ResetContent();
    for (int level = 0; level < kLevelCount; ++level) {
        CString text;
        // The ten level strings need consecutive ids, level 7 being IDS_SETTINGS_LEVEL_0 + 7. The
        // combo box must stay unsorted, or AddString would break the match between index and
        // level.
        text.LoadString(IDS_SETTINGS_LEVEL_0 + level);
        pLevel->AddString(text);
    }
    Job().SetBackupSettingsWnd(m_hWnd);
    return TRUE;
}

void CKPage_Settings::ArmButtons()
{
    CKPropertiesPages* pHost = dynamic_cast<CKPropertiesPages*>(GetParent());
    // Under any other kind of parent there are no Previous and Next targets to set.
    if (pHost == NULL)
        return;
    pHost->SetBtnPrivousPage(CurrentDataPage());
    pHost->SetBtnNextPage(kStartPage);
}

void CKPage_Settings::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    ArmButtons();
    if (CWizardHost* pWizard = GetWizardHost())
        pWizard->UpdateSideBarPage(kBackupGroup, kSettingsPage);
    Job().UpdateWndData();
    UpdateData(TRUE);
    ApplyDependencies();
}

// Reads the controls first, so that the closing UpdateData(FALSE) does not overwrite the user's
// latest click with old member values. In between, the members are corrected and the controls
// enabled to match; the summary comes last and so sees the final state.
void CKPage_Settings::ApplyDependencies()
{
    UpdateData(TRUE);
    CProjectDataManager& job = Job();
    const int media = job.GetMediaType();

    // A tape takes plain copies only.
    const BOOL tape = media == CProjectData::MEDIA_TAPE;
    // This has to precede the ZIP password rule below. With a tape, compression 1 and security 1,
    // compression drops to 0 here, security then drops to 0 there, and the password fields end up
    // disabled.
    if (tape && m_nCompression == 1)
        m_nCompression = 0;
    GetDlgItem(IDC_SETTINGS_COMPRESS)->EnableWindow(!tape);
    GetDlgItem(IDC_SETTINGS_LEVEL_LABEL)->EnableWindow(!tape);
    GetDlgItem(IDC_SETTINGS_LEVEL)->EnableWindow(!tape);
    m_btnTipCompression.ShowWindow(tape ? SW_SHOW : SW_HIDE);

    // Media that cannot change an archive in place get a new one each run.
    const BOOL rollbackLocked = media == CProjectData::MEDIA_FTP || tape ||
                                (media == CProjectData::MEDIA_DVDCD && !job.m_bDiscPacketWriting);
    // The job's flag is set along with the check box, so both agree at once. A disc written with
    // packet writing is not locked and keeps the user's choice.
    if (rollbackLocked) {
        job.m_bNewArchiveEachRun = TRUE;
        m_bRollback = TRUE;
    }
    GetDlgItem(IDC_SETTINGS_NEW_ARCHIVE)->EnableWindow(!rollbackLocked);
    m_btnTipRollback.ShowWindow(rollbackLocked ? SW_SHOW : SW_HIDE);

    // A ZIP password needs a zip archive.
    if (m_nCompression == 0 && m_nSecurity == 1)
        m_nSecurity = 0;
    GetDlgItem(IDC_SETTINGS_ZIP_PASSWORD)->EnableWindow(m_nCompression != 0);

    const BOOL password = m_nSecurity != 0;
    GetDlgItem(IDC_SETTINGS_PASSWORD)->EnableWindow(password);
    GetDlgItem(IDC_SETTINGS_CONFIRM)->EnableWindow(password);
    m_btnAesHelp.ShowWindow(m_nSecurity == 2 ? SW_SHOW : SW_HIDE);

    const BOOL mail = theGlobals.m_Registry.SMTPEnable != 0;
    GetDlgItem(IDC_SETTINGS_MAIL_REPORT)->EnableWindow(mail);
    GetDlgItem(IDC_SETTINGS_REPORT_ALWAYS)->EnableWindow(mail && m_bMailReport);
    GetDlgItem(IDC_SETTINGS_REPORT_ERRORS)->EnableWindow(mail && m_bMailReport);

    UpdateData(FALSE);
    job.UpdateSummary(kSummaryItem, m_hWnd);
}

// Each path that stays on the page arms the buttons again, because the host may have dropped their
// targets during the attempted move. The exception is a saved job, where the home page takes over.
BOOL CKPage_Settings::OnKillActive(int nNewIndex, UINT nNewTemplateID)
{
    (void)nNewIndex;
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnKillActive"));
    if (!LeaveWithJobData()) {
        ArmButtons();
        return FALSE;
    }
    if (nNewTemplateID != kStartPage)
        return TRUE;

    CDlg_RunNowOrSave question(this);
    const INT_PTR answer = question.DoModal();
    if (answer == IDOK)
        return TRUE;
    if (answer == CDlg_RunNowOrSave::kSaveJob)
        SaveJobAndGoHome();
    else
        ArmButtons();
    return FALSE;
}

void CKPage_Settings::SaveJobAndGoHome()
{
    CProjectDataManager& job = Job();
    // Zero means saved. On failure the page stays, with no shortcut made.
    if (theBackupManager.SaveSelections() != 0) {
        AfxMessageBox(IDS_JOB_NOT_SAVED, MB_OK | MB_ICONERROR);
        ArmButtons();
        return;
    }
    if (job.m_bDesktopShortcut)
        theBackupManager.CreateJobShortCut(job.GetJobName(), theGlobals.GetSpecialFolder(CSIDL_DESKTOPDIRECTORY));
    // The host is still leaving this page: the home page replaces it from
    // inside that move, and this page stays out of the way (FALSE).
    if (CWizardHost* pWizard = GetWizardHost())
        pWizard->GoToPage(kHomePage);
}

void CKPage_Settings::OnDependencyClicked(UINT nID)
{
    (void)nID;
    ApplyDependencies();
}

void CKPage_Settings::OnTipCompression()
{
    ShowHtmlTip(IDC_SETTINGS_TIP_COMPRESSION, kTipCompression);
}

void CKPage_Settings::OnTipRollback()
{
    ShowHtmlTip(IDC_SETTINGS_TIP_ROLLBACK, kTipRollback);
}

void CKPage_Settings::OnPreferences()
{
    CString page;
    // The dialog takes the number of the page to open as text.
    page.Format("%d", kPreferencesBackupPage);
    // Only a confirmed dialog can have changed what the page depends on.
    if (RunLaterDialog(LaterDialog::Preferences, page) == IDOK)
        ApplyDependencies();
}

void CKPage_Settings::OnAdvanced()
{
    CDlg_AdvancedBackupSettings dialog(this);
    dialog.DoModal();
}

void CKPage_Settings::OnAesHelp()
{
    ShowHelpTopic(kEncryptionHelp);
}
