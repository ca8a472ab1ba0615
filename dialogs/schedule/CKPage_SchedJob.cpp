/*
 * Lets the user pick the saved job to schedule and open the run options. The list is built on
 * activation, and UpdateNext enables the Next button when a row is selected. On leaving, the
 * selected name goes into the shared schedule record. The page owns the list and frees it when its
 * window is destroyed.
 */
#include "CKPage_SchedJob.h"

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDlg_ScheduleOptions.h"
#include "CGlobals.h"
#include "CScheduleSettings.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CKPage_SchedJob, CKPage_SchedBase)
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_SCHED_OPTIONS, &CKPage_SchedJob::OnOptions)
END_MESSAGE_MAP()

CKPage_SchedJob::CKPage_SchedJob() : CKPage_SchedBase(IDD_SCHED_JOB), m_pList(NULL)
{
}

CKPage_SchedJob::~CKPage_SchedJob()
{
    // Does nothing after OnDestroy, which has already set the pointer to NULL.
    delete m_pList;
}

void CKPage_SchedJob::DoDataExchange(CDataExchange* pDX)
{
    CKPage_SchedBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCHED_OPTIONS, m_btnOptions);
}

BOOL CKPage_SchedJob::OnInitDialog()
{
    CKPage_SchedBase::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnOptions, -1);
    return TRUE;
}

void CKPage_SchedJob::OnSetActive()
{
    if (m_bFirstActivation && m_pList == NULL) {
        CRect rc(0, 0, 0, 0);
        // The placeholder control marks where the list goes. Its rectangle arrives in screen
        // coordinates, while Create needs those of the page.
        if (CWnd* pPlace = GetDlgItem(IDC_SCHED_JOB_PLACE)) {
            pPlace->GetWindowRect(&rc);
            ScreenToClient(&rc);
        }
        m_pList = new CCheckListCtrl;
        if (m_pList->Create(this, rc, 0x5083044D, IDC_SCHED_JOB_LIST)) {
            if (theGlobals.m_hImageList != NULL)
                ListView_SetImageList(m_pList->m_hWnd, theGlobals.m_hImageList, LVSIL_SMALL);
            CString column;
            column.LoadString(IDS_MANAGE_JOBS_COLUMN);
            m_pList->AddColumn(column, 270);
            theBackupManager.m_ProjectDataManager.FillJobFolderList(m_pList->m_hWnd);
        } else {
            // Back to NULL, so the other methods see that there is no list and Next stays
            // disabled.
            delete m_pList;
            m_pList = NULL;
        }
    }
    UpdateNext();
}

void CKPage_SchedJob::UpdateNext()
{
    if (CKPropertiesPages* pHost = GetHost())
        pHost->EnableNextButton(m_pList != NULL && m_pList->GetSelectedItem() >= 0);
}

BOOL CKPage_SchedJob::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    // The cast below is valid only for this notification; others carry different structures.
    if (pHeader != NULL && pHeader->idFrom == IDC_SCHED_JOB_LIST && pHeader->code == LVN_ITEMCHANGED) {
        const NMLISTVIEW* pView = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // Moving the selection reports both the row losing it and the row gaining it; only the
        // latter counts.
        if (pView->iItem >= 0 && (pView->uNewState & LVIS_SELECTED))
            UpdateNext();
    }
    return CKPage_SchedBase::OnNotify(wParam, lParam, pResult);
}

BOOL CKPage_SchedJob::OnKillActive(int, UINT)
{
    if (m_pList != NULL) {
        const int row = m_pList->GetSelectedItem();
        // Without a selection the record keeps the name it had.
        if (row >= 0)
            theScheduleSettings.m_strJobName = m_pList->GetItemText(row, 0);
    }
    return TRUE;
}

void CKPage_SchedJob::OnOptions()
{
    CDlg_ScheduleOptions dialog(this);
    // The result is not needed, because the dialog writes to the schedule record itself on OK.
    dialog.DoModal();
}

void CKPage_SchedJob::OnDestroy()
{
    if (m_pList != NULL) {
        // The window goes first, while its object still exists.
        m_pList->DestroyWindow();
        delete m_pList;
        m_pList = NULL;
    }
    CKPage_SchedBase::OnDestroy();
}
