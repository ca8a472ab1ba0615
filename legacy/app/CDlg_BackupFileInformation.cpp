/*
 * Shows the open backup's job details. They are read once, when the dialog opens, and copied
 * straight into its controls, so no member holds them afterwards.
 */
#include "CDlg_BackupFileInformation.h"

#include "AppResource.h"
#include "JobInformation.h"

namespace extractor {

CDlg_BackupFileInformation::CDlg_BackupFileInformation(CWnd* pParent) : CDialog(IDD_X_BACKUP_INFO, pParent) {}

BOOL CDlg_BackupFileInformation::OnInitDialog()
{
    CDialog::OnInitDialog();
    JobInformation info;
    ReadJobInformation(info);
    SetDlgItemText(IDC_X_JOB_NAME, info.name);
    SetDlgItemText(IDC_X_JOB_DATE, info.date);
    SetDlgItemText(IDC_X_JOB_TIME, info.time);
    SetDlgItemText(IDC_X_JOB_DESCRIPTION, info.description);
    return TRUE;
}

}  // namespace extractor
