/*
 * Connects the new-job fields to the job manager: activation registers the window, loads the
 * fields and then updates the summary, and leaving asks the manager to accept them. A refusal here
 * also stops the radio buttons of the parent page from switching to the saved jobs.
 */
#include "CKPage_Project_CreateJob.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "JobPageSupport.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CKPage_Project_CreateJob, CKPageFrame)
    ON_BN_CLICKED(IDC_JOB_PURGE, &CKPage_Project_CreateJob::OnPurgeSettings)
    ON_EN_CHANGE(IDC_JOB_NAME, &CKPage_Project_CreateJob::OnNameChanged)
END_MESSAGE_MAP()

CKPage_Project_CreateJob::CKPage_Project_CreateJob()
    : CKPageFrame(IDD_PROJECT_CREATEJOB, KPageCaption::SubPage, IDS_CREATE_JOB_TITLE, "CKPage_Project_CreateJob")
{
}

void CKPage_Project_CreateJob::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_JOB_PURGE, m_btnPurge);
}

BOOL CKPage_Project_CreateJob::OnInitDialog()
{
    CKPageFrame::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnPurge, -1);
    AddAnchor(GetDlgItem(IDC_JOB_NAME)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(GetDlgItem(IDC_JOB_DESCRIPTION)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(m_btnPurge.m_hWnd, ANCHOR_TOP_RIGHT, ANCHOR_NONE);
    theBackupManager.m_ProjectDataManager.SetCreateProjectWnd(m_hWnd);
    return TRUE;
}

void CKPage_Project_CreateJob::OnSetActive()
{
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    jobpages::EnableNext(TRUE);
    // Registered on each activation as well as in OnInitDialog, because loading a job forgets the
    // pages; it has to precede UpdateWndData.
    job.SetCreateProjectWnd(m_hWnd);
    job.UpdateWndData();
    jobpages::UpdateSummary(this, 0);
}

BOOL CKPage_Project_CreateJob::OnKillActive(int, UINT)
{
    // Zero means accepted. Any other answer returns FALSE and keeps this sub-page showing.
    return theBackupManager.m_ProjectDataManager.UpdateWndData_Leave(TRUE) == 0;
}

void CKPage_Project_CreateJob::OnPurgeSettings()
{
    jobpages::RunPurgeSettings(this);
}

void CKPage_Project_CreateJob::OnNameChanged()
{
    jobpages::UpdateSummary(this, 0);
}
