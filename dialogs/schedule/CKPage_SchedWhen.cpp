/*
 * Asks when a job should run and stores the answer in the shared theScheduleSettings record. The
 * first activation builds a nested page host with one sub-page for each kind of schedule that
 * needs details, and the combo box then decides which of them is shown. When the page is left,
 * OnKillActive fetches the typed sub-page through SubPage, lets it read its controls and copies
 * the values into the record, or returns FALSE if they are not usable. The run type dialog writes
 * to the same record straight away, on its own OK.
 */
#include "CKPage_SchedWhen.h"

#include <afxcmn.h>

#include "CBackupManager.h"
#include "CDlg_ScheduleRunType.h"
#include "CDlg_Scheduler.h"
#include "CGlobals.h"
#include "CKPage_SchedSubPages.h"
#include "CScheduleSettings.h"
#include "resource.h"

namespace {

// The order is that of the combo box entries, since m_nKind is compared with these values. The
// first four also equal their sub-page index; kAtLogon (4) has no sub-page, so kRandom (5) sits at
// index 4.
enum { kDaily, kWeekly, kMonthly, kOnce, kAtLogon, kRandom };

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_SchedWhen, CKPage_SchedBase)
    ON_CBN_SELCHANGE(IDC_SCHED_KIND, &CKPage_SchedWhen::OnKindChanged)
    ON_BN_CLICKED(IDC_SCHED_RUN_TYPE, &CKPage_SchedWhen::OnRunType)
END_MESSAGE_MAP()

CKPage_SchedWhen::CKPage_SchedWhen() : CKPage_SchedBase(IDD_SCHED_WHEN), m_nKind(0)
{
}

void CKPage_SchedWhen::DoDataExchange(CDataExchange* pDX)
{
    CKPage_SchedBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCHED_RUN_TYPE, m_btnRunType);
    DDX_CBIndex(pDX, IDC_SCHED_KIND, m_nKind);
}

BOOL CKPage_SchedWhen::OnInitDialog()
{
    CKPage_SchedBase::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnRunType, -1);
    return TRUE;
}

// Gives NULL while the nested host or the window of that sub-page does not exist, and also when
// the page is of another type. Callers must test the result before reading from it.
template <class T>
T* CKPage_SchedWhen::SubPage(int nIndex)
{
    if (m_Pages.m_hWnd == NULL || m_Pages.GetPageHandleWnd(nIndex) == NULL)
        return NULL;
    return dynamic_cast<T*>(m_Pages.GetPage(nIndex));
}

void CKPage_SchedWhen::OnSetActive()
{
    // The window test keeps a later activation from building the host again, so what was entered
    // in the sub-pages stays.
    if (m_bFirstActivation && m_Pages.m_hWnd == NULL) {
        AfxInitCommonControls(ICC_DATE_CLASSES);
        CString next, previous;
        next.LoadString(IDS_KPAGES_NEXT);
        previous.LoadString(IDS_KPAGES_PREVIOUS);
        m_Pages.SetTextNext(next);
        m_Pages.SetTextPrevious(previous);
        m_Pages.SetBtnColors(SchedSlot(4), SchedSlot(5));
        CRect rc(0, 0, 0, 0);
        // The placeholder control in the template sets where the sub-pages go; its screen
        // rectangle has to be turned into client coordinates before Create.
        if (CWnd* pPlace = GetDlgItem(IDC_SCHED_SUBPAGE_PLACE)) {
            pPlace->GetWindowRect(&rc);
            ScreenToClient(&rc);
        }
        if (m_Pages.Create(this, rc, KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF)) {
            m_Pages.SetControlColorBg(SchedSlot(46));
            m_Pages.SetControlVisible(FALSE);
            // The order of insertion fixes the indexes used by SetPage and SubPage: 0 daily, 1
            // weekly, 2 monthly, 3 once, 4 random.
            m_Pages.InsertPage(IDD_SCHED_DAILY, new CKPage_SchedDaily, KPAGE_HIDEBAR, FALSE);
            m_Pages.InsertPage(IDD_SCHED_WEEKLY, new CKPage_SchedWeekly, KPAGE_HIDEBAR, FALSE);
            m_Pages.InsertPage(IDD_SCHED_MONTHLY, new CKPage_SchedMonthly, KPAGE_HIDEBAR, FALSE);
            m_Pages.InsertPage(IDD_SCHED_ONCE, new CKPage_SchedOnce, KPAGE_HIDEBAR, FALSE);
            m_Pages.InsertPage(IDD_SCHED_RANDOM, new CKPage_SchedRandom, KPAGE_HIDEBAR, FALSE);
            m_Pages.SetPage(0);
        }
    }
    SetDlgItemText(IDC_SCHED_JOB_NAME, theScheduleSettings.m_strJobName);
    CDlg_Scheduler* pWizard = dynamic_cast<CDlg_Scheduler*>(GetHost() != NULL ? GetHost()->GetParent() : NULL);
    if (pWizard != NULL && !pWizard->m_strJobName.IsEmpty())
        GetHost()->EnablePreviousButton(FALSE);
}

void CKPage_SchedWhen::OnKindChanged()
{
    UpdateData(TRUE);
    if (m_Pages.m_hWnd == NULL)
        return;
    // A start at logon needs no details, so the nested host is hidden instead of switched.
    if (m_nKind == kAtLogon) {
        m_Pages.ShowWindow(SW_HIDE);
        return;
    }
    m_Pages.ShowWindow(SW_SHOW);
    m_Pages.SetPage(m_nKind == kRandom ? 4 : m_nKind);
}

BOOL CKPage_SchedWhen::OnKillActive(int, UINT)
{
    UpdateData(TRUE);
    // Without its sub-pages the page has no answer to give.
    if (m_Pages.m_hWnd == NULL)
        return TRUE;
    CScheduleSettings& record = theScheduleSettings;
    switch (m_nKind) {
    case kDaily: {
        CKPage_SchedDaily* pPage = SubPage<CKPage_SchedDaily>(0);
        CTime time;
        if (pPage == NULL || !pPage->GetRunTime(time))
            return FALSE;
        // Zero and negative intervals are refused before anything is written to the record.
        const int interval = pPage->GetInterval();
        if (interval <= 0)
            return FALSE;
        record.m_nKind = 2;
        record.m_tStart = time;
        record.m_nInterval = interval;
        break;
    }
    case kWeekly: {
        CKPage_SchedWeekly* pPage = SubPage<CKPage_SchedWeekly>(1);
        if (pPage == NULL || !pPage->Read())
            return FALSE;
        record.m_nKind = 3;
        record.m_tStart = pPage->m_tRunTime;
        record.m_nInterval = pPage->m_nEvery;
        record.m_wWeeklyDays = pPage->GetDayMask();
        // A mask of 0 means no weekday is ticked, and such a schedule would never run.
        if (record.m_wWeeklyDays == 0) {
            theBackupManager.ShowMessage(IDS_SCHED_NO_WEEKDAYS);
            return FALSE;
        }
        break;
    }
    case kMonthly: {
        CKPage_SchedMonthly* pPage = SubPage<CKPage_SchedMonthly>(2);
        if (pPage == NULL || !pPage->Read())
            return FALSE;
        record.m_nKind = pPage->GetKind();
        const CTime run = pPage->m_tRunTime;
        if (record.m_nKind == 4) {
            // Only the day and the time matter for kind 4. January 2004 serves as carrier because
            // it has 31 days: day 31 at 08:30:00 becomes 31 January 2004 08:30:00, where a shorter
            // month could not hold it.
            record.m_tStart = CTime(2004, 1, pPage->m_nDay, run.GetHour(), run.GetMinute(), run.GetSecond());
        } else {
            record.m_tStart = run;
            record.m_nMonthlyWeekday = pPage->GetWeekdayBit();
            record.m_nWhichWeek = pPage->GetWhichWeek();
        }
        record.m_nMonths = static_cast<int>(pPage->m_dwMonths);
        break;
    }
    case kOnce: {
        CKPage_SchedOnce* pPage = SubPage<CKPage_SchedOnce>(3);
        if (pPage == NULL || !pPage->Read())
            return FALSE;
        const CTime date = pPage->m_tRunDate;
        const CTime time = pPage->m_tRunTime;
        record.m_nKind = 1;
        // Date and time come from separate controls, so the start takes year, month and day from
        // one and the clock time from the other.
        record.m_tStart = CTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(), time.GetMinute(),
                                time.GetSecond());
        break;
    }
    case kAtLogon:
        record.m_nKind = 6;
        break;
    default:
        break;
    }
    return TRUE;
}

void CKPage_SchedWhen::OnRunType()
{
    CDlg_ScheduleRunType dialog(this);
    if (dialog.DoModal() == IDOK) {
        theScheduleSettings.m_nBackupType = dialog.m_nType;
        theScheduleSettings.m_bShutdown = dialog.m_bShutdown;
    }
}
