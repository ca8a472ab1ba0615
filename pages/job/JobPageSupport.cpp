/*
 * Gives the job pages one route to the wizard's buttons, the job manager's check and the summary.
 * Without a wizard host the button helpers do nothing, while the leave check still runs.
 */
#include "JobPageSupport.h"

#include "CBackupManager.h"
#include "CDlg_PurgeSettings.h"
#include "CKPropertiesPages.h"
#include "CWizardHost.h"
#include "resource.h"

namespace jobpages {

CKPropertiesPages* WizardPages()
{
    CWizardHost* pHost = GetWizardHost();
    return pHost != NULL ? pHost->GetWizardPages() : NULL;
}

void ArmTargets()
{
    if (CKPropertiesPages* pPages = WizardPages()) {
        pPages->SetBtnPrivousPage(kHomePage);
        pPages->SetBtnNextPage(kMediaTypePage);
    }
}

void EnableNext(BOOL bEnable)
{
    if (CKPropertiesPages* pPages = WizardPages())
        pPages->EnableNextButton(bEnable);
}

BOOL LeaveJobStep(UINT nNewTemplateID)
{
    BOOL bGo;
    // Going to 2001 asks the user and skips the field check, so an unacceptable name does not
    // block the way home; going to 2174 needs a zero answer from the manager.
    if (nNewTemplateID == kHomePage)
        bGo = AfxMessageBox(IDS_CONFIRM_HOME, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    else
        bGo = theBackupManager.m_ProjectDataManager.UpdateWndData_Leave(TRUE) == 0;
    if (!bGo)
        ArmTargets();
    return bGo;
}

void RunPurgeSettings(CWnd* pPage)
{
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    // A nonzero answer means the fields were refused, so the dialog does not open over them.
    if (job.UpdateWndData_Leave(TRUE) != 0)
        return;
    CDlg_PurgeSettings dialog(pPage);
    if (dialog.DoModal() != IDOK)
        return;
    job.UpdateWndData_Leave(TRUE);
    UpdateSummary(pPage, 0);
}

void UpdateSummary(CWnd* pPage, int item)
{
    theBackupManager.m_ProjectDataManager.UpdateSummary(item, pPage->GetSafeHwnd());
}

}  // namespace jobpages
