/*
 * Shows a loaded job's fields and passes their checking to the job manager. Each activation
 * registers the window again before UpdateWndData, so the manager knows the page when it exchanges
 * data. The leave decision is the one shared with the new-or-saved job page, while name edits and
 * the purge button lead to the side-bar summary.
 */
#include "CKPage_ProjectSettings_Edit.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CWizardHost.h"
#include "JobPageSupport.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CKPage_ProjectSettings_Edit, CKPageFrame)
    ON_BN_CLICKED(IDC_JOB_PURGE, &CKPage_ProjectSettings_Edit::OnPurgeSettings)
    ON_EN_CHANGE(IDC_JOB_NAME, &CKPage_ProjectSettings_Edit::OnNameChanged)
END_MESSAGE_MAP()

CKPage_ProjectSettings_Edit::CKPage_ProjectSettings_Edit()
    : CKPageFrame(IDD_PROJECT_SETTINGS_EDIT, KPageCaption::TopLevel, IDS_EDIT_JOB_TITLE,
                  "CKPage_ProjectSettings_Edit")
{
}

void CKPage_ProjectSettings_Edit::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_JOB_PURGE, m_btnPurge);
}

BOOL CKPage_ProjectSettings_Edit::OnInitDialog()
{
    // Must run first: its data exchange attaches m_btnPurge to its window, which the styling and
    // anchoring below need.
    CKPageFrame::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnPurge, -1);
    AddAnchor(GetDlgItem(IDC_JOB_NAME)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(GetDlgItem(IDC_JOB_DESCRIPTION)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    // Anchored only at the top right, the button keeps its size and moves with the right edge
    // while the two fields stretch.
    AddAnchor(m_btnPurge.m_hWnd, ANCHOR_TOP_RIGHT, ANCHOR_NONE);
    theBackupManager.m_ProjectDataManager.SetProjectSettingsEditWnd(m_hWnd);
    return TRUE;
}

void CKPage_ProjectSettings_Edit::OnSetActive()
{
    // A job loaded while this page was built (from the side bar, say) has
    // forgotten it; unregistered, a changed name would be neither checked nor used.
    theBackupManager.m_ProjectDataManager.SetProjectSettingsEditWnd(m_hWnd);
    jobpages::ArmTargets();
    if (CWizardHost* pHost = GetWizardHost())
        pHost->UpdateSideBarPage(1, jobpages::kLoadedJobPage);
    jobpages::EnableNext(TRUE);
    theBackupManager.m_ProjectDataManager.UpdateWndData();
    // Comes after UpdateWndData so that the summary is updated once the page holds the job's
    // values.
    jobpages::UpdateSummary(this, 0);
}

BOOL CKPage_ProjectSettings_Edit::OnKillActive(int, UINT nNewTemplateID)
{
    return jobpages::LeaveJobStep(nNewTemplateID);
}

void CKPage_ProjectSettings_Edit::OnPurgeSettings()
{
    jobpages::RunPurgeSettings(this);
}

void CKPage_ProjectSettings_Edit::OnNameChanged()
{
    jobpages::UpdateSummary(this, 0);
}
