/*
 * Two radio buttons choose between two sub-pages of an inner page host, and the radio value
 * doubles as the sub-page index. A click is read into m_nJobChoice and passed to the inner host,
 * which may refuse the change. On activation the page registers its window, arms the wizard
 * buttons and only then has the job manager refresh the registered pages. Leaving the step goes
 * through jobpages::LeaveJobStep.
 */
#include "CKPage_ProjectSettings.h"

#include "CBackupManager.h"
#include "CKPage_Project_CreateJob.h"
#include "CKPage_Project_EditJob.h"
#include "CWizardHost.h"
#include "JobPageSupport.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CKPage_ProjectSettings, CKPageFrame)
    ON_BN_CLICKED(IDC_JOB_NEW, &CKPage_ProjectSettings::OnJobChoice)
    ON_BN_CLICKED(IDC_JOB_SAVED, &CKPage_ProjectSettings::OnJobChoice)
END_MESSAGE_MAP()

CKPage_ProjectSettings::CKPage_ProjectSettings()
    : CKPageFrame(IDD_PROJECT_SETTINGS, KPageCaption::TopLevel, IDS_JOB_PAGE_TITLE, "CKPage_ProjectSettings"),
      m_nJobChoice(kNewJob),
      m_pCreateJob(NULL),
      m_pEditJob(NULL)
{
    AddStaticTitle(&m_title);
}

void CKPage_ProjectSettings::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_JOB_TITLE, m_title);
    // DDX_Radio numbers the buttons of the group from 0, which must match kNewJob and kSavedJobs.
    DDX_Radio(pDX, IDC_JOB_NEW, m_nJobChoice);
}

void CKPage_ProjectSettings::InsertSubPages(CKPropertiesPages& host)
{
    // The order of these two calls gives the indexes that SetPage and GetCurrentIndex work with,
    // so the new-job page has to stay first.
    host.InsertPage(IDD_PROJECT_CREATEJOB, m_pCreateJob = new CKPage_Project_CreateJob, KPAGE_HIDEBAR, FALSE);
    host.InsertPage(IDD_PROJECT_EDITJOB, m_pEditJob = new CKPage_Project_EditJob, KPAGE_HIDEBAR, FALSE);
}

BOOL CKPage_ProjectSettings::OnInitDialog()
{
    CKPageFrame::OnInitDialog();
    AddAnchor(GetDlgItem(IDC_KPAGE_HOST_PLACEHOLDER)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_title.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    theBackupManager.m_ProjectDataManager.SetProjectSettingsWnd(m_hWnd);
    // Agrees with the initial m_nJobChoice, so button and sub-page start out matched.
    GetInnerHost()->SetPage(kNewJob);
    return TRUE;
}

void CKPage_ProjectSettings::OnJobChoice()
{
    UpdateData(TRUE);
    CKPropertiesPages* pInner = GetInnerHost();
    // A sub-page that refuses to be left keeps its radio button.
    if (pInner != NULL && !pInner->SetPage(m_nJobChoice)) {
        // Suppose Saved is clicked while the new-job page refuses to be left: m_nJobChoice was
        // read as 1, the host still reports 0, and the exchange back checks New again.
        m_nJobChoice = pInner->GetCurrentIndex();
        UpdateData(FALSE);
    }
}

void CKPage_ProjectSettings::OnSetActive()
{
    // Loading a job forgets the registered pages; this one stays built.
    theBackupManager.m_ProjectDataManager.SetProjectSettingsWnd(m_hWnd);
    jobpages::ArmTargets();
    if (CWizardHost* pHost = GetWizardHost())
        pHost->UpdateSideBarPage(1, jobpages::kJobPage);
    // The host has just enabled Next; the saved-jobs list wants a loaded job.
    CKPropertiesPages* pInner = GetInnerHost();
    jobpages::EnableNext(pInner == NULL || pInner->GetCurrentIndex() != kSavedJobs);
    theBackupManager.m_ProjectDataManager.UpdateWndData();
}

BOOL CKPage_ProjectSettings::OnKillActive(int, UINT nNewTemplateID)
{
    return jobpages::LeaveJobStep(nNewTemplateID);
}
