/*
 * Edits a job's output file name, time stamp and purge settings on copies held in the dialog's
 * members. The constructor fills them from theBackupManager, DoDataExchange moves them to and from
 * the controls, and OnOK writes them back once the input has been accepted. EnableControls greys
 * out what the two check boxes make irrelevant, both at the start and after each click on them.
 */
#include "CDlg_PurgeSettings.h"

#include <afxcmn.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "resource.h"

namespace {

const int kMaxRuns = 30;
const int kMaxDays = 90;

// A name of dots alone would name the destination folder or its parent.
bool IsDotsOnly(const CString& name)
{
    // SpanIncluding returns the leading run of dots. For ".." that is 2 of 2 characters, so the
    // name is refused; for "..a" it is 2 of 3 and the name passes.
    return !name.IsEmpty() && name.SpanIncluding(".").GetLength() == name.GetLength();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_PurgeSettings, CDialog)
    ON_BN_CLICKED(IDC_PURGE_FOLLOW_JOB, &CDlg_PurgeSettings::OnChoiceClicked)
    ON_BN_CLICKED(IDC_PURGE_TIME_STAMP, &CDlg_PurgeSettings::OnChoiceClicked)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDlg_PurgeSettings::CDlg_PurgeSettings(CWnd* pParent) : CDialog(IDD_PURGE_SETTINGS, pParent)
{
    const CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    m_bFollowJobName = job.m_bOutputNameFollowsJobName;
    m_csFileName = job.m_csJobFileName;
    m_bTimeStamp = job.m_bTimeStamp;
    m_nTimeStampFormat = job.m_nTimeStampFormat;
    m_nPurgeMode = job.m_nPurgeMode;
    m_nPurgeDays = job.m_nPurgeDays;
    m_nPurgeRuns = job.m_nPurgeRuns;
}

void CDlg_PurgeSettings::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PURGE_FOLLOW_JOB, m_bFollowJobName);
    DDX_Text(pDX, IDC_PURGE_FILE_NAME, m_csFileName);
    DDX_Check(pDX, IDC_PURGE_TIME_STAMP, m_bTimeStamp);
    DDX_CBIndex(pDX, IDC_PURGE_STAMP_FORMAT, m_nTimeStampFormat);
    DDX_Radio(pDX, IDC_PURGE_NONE, m_nPurgeMode);
    // DDX_Text turns the field into an int and makes UpdateData fail, with a message, when it
    // holds no number. Disabled fields are read as well, so this applies even with the time stamp
    // off.
    DDX_Text(pDX, IDC_PURGE_DAYS, m_nPurgeDays);
    DDX_Text(pDX, IDC_PURGE_RUNS, m_nPurgeRuns);
}

BOOL CDlg_PurgeSettings::OnInitDialog()
{
    // The combo and the spin ranges are ready before the values go in.
    theBackupManager.m_ProjectDataManager.FillTimeStampCombo(GetDlgItem(IDC_PURGE_STAMP_FORMAT)->m_hWnd);
    ::SendDlgItemMessageA(m_hWnd, IDC_PURGE_RUNS_SPIN, UDM_SETRANGE32, 1, kMaxRuns);
    ::SendDlgItemMessageA(m_hWnd, IDC_PURGE_DAYS_SPIN, UDM_SETRANGE32, 1, kMaxDays);
    CDialog::OnInitDialog();
    // Has to follow the base call, which puts the check marks into the boxes that EnableControls
    // reads.
    EnableControls();
    return TRUE;
}

void CDlg_PurgeSettings::EnableControls()
{
    // Asks the buttons and not the members, which are not updated when a box is clicked.
    const BOOL bOwnName = IsDlgButtonChecked(IDC_PURGE_FOLLOW_JOB) != BST_CHECKED;
    const BOOL bStamp = IsDlgButtonChecked(IDC_PURGE_TIME_STAMP) == BST_CHECKED;
    GetDlgItem(IDC_PURGE_FILE_NAME)->EnableWindow(bOwnName);
    static const UINT kStampControls[] = {
        IDC_PURGE_STAMP_FORMAT, IDC_PURGE_NONE,       IDC_PURGE_KEEP_RUNS,  IDC_PURGE_OLDER_THAN,
        IDC_PURGE_RUNS,         IDC_PURGE_DAYS,       IDC_PURGE_RUNS_LABEL, IDC_PURGE_DAYS_LABEL,
        IDC_PURGE_RUNS_SPIN,    IDC_PURGE_DAYS_SPIN,
    };
    // The format and purge settings are available only with the time stamp on.
    for (UINT nID : kStampControls)
        if (CWnd* pControl = GetDlgItem(nID))
            pControl->EnableWindow(bStamp);
}

void CDlg_PurgeSettings::OnChoiceClicked()
{
    EnableControls();
}

void CDlg_PurgeSettings::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    // The name is checked before anything is written, so a refused one leaves the job unchanged
    // and the dialog open. When the name follows the job, the text in the field is neither checked
    // nor stored.
    if (!m_bFollowJobName) {
        if (!theGlobals.IsValidFileName(m_csFileName) || IsDotsOnly(m_csFileName)) {
            job.ShowWizardMessage(IDS_OUTPUT_NAME_INVALID);
            GetDlgItem(IDC_PURGE_FILE_NAME)->SetFocus();
            return;
        }
        job.SetJobFileName(m_csFileName);
    }
    job.m_bTimeStamp = m_bTimeStamp;
    job.m_nTimeStampFormat = m_nTimeStampFormat;
    job.m_nPurgeMode = m_nPurgeMode;
    job.m_nPurgeDays = m_nPurgeDays;
    job.m_nPurgeRuns = m_nPurgeRuns;
    job.m_bOutputNameFollowsJobName = m_bFollowJobName;
    EndDialog(IDOK);
}

BOOL CDlg_PurgeSettings::OnHelpInfo(HELPINFO*)
{
    return TRUE;
}
