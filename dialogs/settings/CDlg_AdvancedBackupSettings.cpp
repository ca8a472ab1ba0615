/*
 * Edits a few options of the current job on copies taken in the constructor. The fields travel
 * between members and controls by data exchange, and only OnOK writes them back to the job, so
 * Cancel leaves it untouched. The label field is usable only while its check box is ticked.
 */
#include "CDlg_AdvancedBackupSettings.h"

#include <string.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "resource.h"

namespace {

const char kSecurityHelp[] = "help/Backup/Backup%20Settings/Security%20and%20Encryption/encryption.htm";
const char kAdvancedHelp[] = "help/Backup/Backup%20Settings/advanced.htm";

// Returns a reference to the live job data, so assignments through it change the job at once.
CProjectDataManager& Job()
{
    return theBackupManager.m_ProjectDataManager;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_AdvancedBackupSettings, CDialog)
    ON_BN_CLICKED(IDC_ADVANCED_OWN_LABEL, &CDlg_AdvancedBackupSettings::OnOwnLabel)
    ON_BN_CLICKED(IDC_ADVANCED_HELP_SECURITY, &CDlg_AdvancedBackupSettings::OnHelpSecurity)
    ON_BN_CLICKED(IDC_ADVANCED_HELP, &CDlg_AdvancedBackupSettings::OnHelp)
END_MESSAGE_MAP()

CDlg_AdvancedBackupSettings::CDlg_AdvancedBackupSettings(CWnd* pParent)
    : CDialog(IDD_ADVANCED_BACKUP_SETTINGS, pParent),
      m_bExitAfterBackup(Job().m_bExitAfterRun),
      m_bShutdownAfterBackup(Job().m_bShutdownAfterRun),
      m_bCustomMediaLabel(Job().m_bAdvancedOption),
      m_csMediaLabel(Job().m_csMediaLabel)
{
}

void CDlg_AdvancedBackupSettings::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_ADVANCED_EXIT, m_bExitAfterBackup);
    DDX_Check(pDX, IDC_ADVANCED_SHUTDOWN, m_bShutdownAfterBackup);
    DDX_Check(pDX, IDC_ADVANCED_OWN_LABEL, m_bCustomMediaLabel);
    DDX_Text(pDX, IDC_ADVANCED_LABEL, m_csMediaLabel);
}

BOOL CDlg_AdvancedBackupSettings::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without a label of its own the job's name serves; show it.
    if (m_csMediaLabel.IsEmpty()) {
        m_csMediaLabel = Job().GetJobName();
        // The control must get the text before EnableLabel runs, because its UpdateData(TRUE)
        // reads the control back and would empty the member again.
        SetDlgItemText(IDC_ADVANCED_LABEL, m_csMediaLabel);
    }
    EnableLabel();
    return TRUE;
}

void CDlg_AdvancedBackupSettings::EnableLabel()
{
    // Fetches the current state of the check box first; m_bCustomMediaLabel would otherwise still
    // hold the value from before the click.
    UpdateData(TRUE);
    GetDlgItem(IDC_ADVANCED_LABEL)->EnableWindow(m_bCustomMediaLabel);
    GetDlgItem(IDC_ADVANCED_LABEL_TEXT)->EnableWindow(m_bCustomMediaLabel);
}

void CDlg_AdvancedBackupSettings::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CProjectDataManager& job = Job();
    job.m_bExitAfterRun = m_bExitAfterBackup;
    job.m_bShutdownAfterRun = m_bShutdownAfterBackup;
    job.m_bAdvancedOption = m_bCustomMediaLabel;
    // The job's name shown in place of an empty label is not a label: the
    // job keeps what it had.
    if (strcmp(m_csMediaLabel, job.GetJobName()) != 0)
        job.m_csMediaLabel = m_csMediaLabel;
    // The fields were already read at the top, so the dialog is closed directly rather than
    // through CDialog::OnOK, which would read them a second time.
    EndDialog(IDOK);
}

void CDlg_AdvancedBackupSettings::OnOwnLabel()
{
    EnableLabel();
}

void CDlg_AdvancedBackupSettings::OnHelpSecurity()
{
    theGlobals.ShowHelp(kSecurityHelp);
}

void CDlg_AdvancedBackupSettings::OnHelp()
{
    theGlobals.ShowHelp(kAdvancedHelp);
}
