/*
 * Keeps the name shown at the start and, on OK, looks on disk for a job folder only when the
 * edited name differs from it; nothing is renamed here.
 */
#include "CDlg_RenameJob.h"

#include "CProjectDataManager.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_RenameJob, CDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDlg_RenameJob::CDlg_RenameJob(CWnd* pParent) : CDialog(IDD_RENAME_JOB, pParent) {}

void CDlg_RenameJob::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_RENAME_NAME, m_csNewName);
}

BOOL CDlg_RenameJob::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Has to follow the base call, which fills the control from m_csNewName.
    GetDlgItemText(IDC_RENAME_NAME, m_csOldName);
    return TRUE;
}

void CDlg_RenameJob::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_csNewName != m_csOldName) {
        DWORD attr = ::GetFileAttributesA(CProjectDataManager::GetJobFolderPath(m_csNewName, FALSE));
        // Only a folder of that name counts as a job; a plain file does not.
        if (!m_csNewName.IsEmpty() && attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) {
            AfxMessageBox(IDS_RENAME_JOB_EXISTS, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    EndDialog(IDOK);
}

BOOL CDlg_RenameJob::OnHelpInfo(HELPINFO*)
{
    return TRUE;
}
