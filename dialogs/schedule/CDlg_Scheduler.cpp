/*
 * Runs the scheduling wizard as a modal dialog. RunSchedulerWizard prepares COM and passes the job
 * name in; OnInitDialog then sets the shared schedule record to its defaults and has CreatePages
 * fill the page host. The pages share that record rather than talking to each other.
 */
#include "CDlg_Scheduler.h"

#include <objbase.h>

#include "CColorScheme.h"
#include "CDlg_ScheduleOptions.h"
#include "CGlobals.h"
#include "CKPage_SchedAccount.h"
#include "CKPage_SchedJob.h"
#include "CKPage_SchedTasks.h"
#include "CKPage_SchedWhen.h"
#include "CMemoryDC.h"
#include "CScheduleSettings.h"
#include "resource.h"

namespace {

// Width left free beside the page host; OnPaint draws the strip picture from the left edge.
const int kStripWidth = 100;

HBITMAP LoadPicture(UINT nID)
{
    // LR_CREATEDIBSECTION keeps the bitmap's own colours instead of converting them to the
    // display's. The caller owns the handle.
    return static_cast<HBITMAP>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_Scheduler, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_HELP, &CDlg_Scheduler::OnHelpMsg)
END_MESSAGE_MAP()

CDlg_Scheduler::CDlg_Scheduler(CWnd* pParent) : CDialog(IDD_SCHEDULER, pParent)
{
}

CDlg_Scheduler::~CDlg_Scheduler()
{
}

BOOL CDlg_Scheduler::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Comes before CreatePages, which may store the caller's job name in the record.
    theScheduleSettings.SetDefaults();
    CreatePages();
    return TRUE;
}

BOOL CDlg_Scheduler::CreatePages()
{
    if (HBITMAP hPrevious = LoadPicture(IDB_PAGES_PREVIOUS)) {
        m_Pages.SetPreviousImage(hPrevious);
        ::DeleteObject(hPrevious);
        if (HBITMAP hNext = LoadPicture(IDB_PAGES_NEXT)) {
            m_Pages.SetNextImage(hNext);
            ::DeleteObject(hNext);
        }
    }
    CString next, previous;
    next.LoadString(IDS_KPAGES_NEXT);
    previous.LoadString(IDS_KPAGES_PREVIOUS);
    m_Pages.SetTextNext(next);
    m_Pages.SetTextPrevious(previous);
    m_Pages.SetBtnColors(theColors.GetColor(4), theColors.GetColor(5));
    CRect rc;
    GetClientRect(&rc);
    rc.left += kStripWidth;
    if (!m_Pages.Create(this, rc, KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF))
        return FALSE;
    m_Pages.SetControlColorBg(theColors.GetColor(46));
    m_Pages.SetControlVisible(FALSE);
    if (m_strJobName.IsEmpty()) {
        m_Pages.InsertPage(IDD_SCHED_TASKS, new CKPage_SchedTasks, KPAGE_HIDEBAR, FALSE);
        m_Pages.InsertPage(IDD_SCHED_JOB, new CKPage_SchedJob, KPAGE_SHOWBAR, FALSE);
    }
    m_Pages.InsertPage(IDD_SCHED_WHEN, new CKPage_SchedWhen, KPAGE_SHOWBAR, FALSE);
    m_Pages.InsertPage(IDD_SCHED_ACCOUNT, new CKPage_SchedAccount, KPAGE_SHOWBAR, FALSE);
    // With a job given, the job page that would store its name is not inserted, so the name is set
    // here and page 0 is the schedule page.
    if (!m_strJobName.IsEmpty())
        theScheduleSettings.m_strJobName = m_strJobName;
    m_Pages.SetPage(0);
    return TRUE;
}

void CDlg_Scheduler::OnPaint()
{
    CPaintDC dc(this);
    CMemoryDC mem(&dc);
    CRect rc;
    GetClientRect(&rc);
    mem.FillSolidRect(&rc, theColors.GetColor(2));
    if (!theColors.GetColor(23))
        theGlobals.DrawBitmap(IDB_SCHED_STRIP, &mem, 0, 0);
}

// Reports the background as done, since OnPaint fills the whole client area; erasing first would
// only add flicker.
BOOL CDlg_Scheduler::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

LRESULT CDlg_Scheduler::OnHelpMsg(WPARAM, LPARAM)
{
    theGlobals.ShowHelp(kSchedulingHelpTopic);
    return TRUE;
}

int RunSchedulerWizard(const CString& jobName)
{
    // The Task Scheduler's objects need COM on this thread.
    const HRESULT hr = ::CoInitialize(NULL);
    CDlg_Scheduler dialog(AfxGetMainWnd());
    dialog.m_strJobName = jobName;
    const int result = static_cast<int>(dialog.DoModal());
    // S_FALSE, for a thread that already had COM, is a success too and needs its own
    // CoUninitialize. A failed call must not be balanced.
    if (SUCCEEDED(hr))
        ::CoUninitialize();
    return result;
}
