/*
 * Holds the page for each kind of schedule and turns its controls into schedule values. The
 * weekly, monthly and once pages are read in two steps: Read runs the data exchange, and only then
 * are the members, and the masks and numbers derived from them, current. The daily page runs the
 * exchange inside each getter instead.
 */
#include "CKPage_SchedSubPages.h"

#include "CDlg_MonthlyOptions.h"
#include "resource.h"

namespace {

CTime DefaultRunTime()
{
    // One o'clock in the morning. The once page keeps its date in a separate member, so the date
    // given here does not become the run date.
    return CTime(2002, 1, 1, 1, 0, 0);
}

}  // namespace

CKPage_SchedDaily::CKPage_SchedDaily()
    : CKPage_SchedSub(IDD_SCHED_DAILY, IDS_SCHED_DAILY_TITLE, TRUE), m_tRunTime(DefaultRunTime()), m_nEvery(1)
{
}

void CKPage_SchedDaily::DoDataExchange(CDataExchange* pDX)
{
    CKPage_SchedSub::DoDataExchange(pDX);
    DDX_SchedTime(pDX, IDC_SCHED_TIME, m_tRunTime);
    DDX_Text(pDX, IDC_SCHED_EVERY, m_nEvery);
    // Has to follow the exchange of its own control directly, since a failed check returns the
    // focus to the control exchanged last.
    DDV_MinMaxInt(pDX, m_nEvery, 1, 999);
}

BOOL CKPage_SchedDaily::GetRunTime(CTime& time)
{
    // On failure the caller's time is left untouched.
    if (!UpdateData(TRUE))
        return FALSE;
    time = m_tRunTime;
    return TRUE;
}

int CKPage_SchedDaily::GetInterval()
{
    // -1 cannot be mistaken for an interval, as valid ones start at 1.
    return UpdateData(TRUE) ? m_nEvery : -1;
}

CKPage_SchedWeekly::CKPage_SchedWeekly()
    : CKPage_SchedSub(IDD_SCHED_WEEKLY, IDS_SCHED_WEEKLY_TITLE, TRUE),
      m_bTuesday(FALSE), m_bWednesday(FALSE), m_bFriday(FALSE), m_bMonday(FALSE), m_bSaturday(FALSE),
      m_bSunday(FALSE), m_bThursday(FALSE), m_tRunTime(CTime::GetCurrentTime()), m_nEvery(1)
{
}

void CKPage_SchedWeekly::DoDataExchange(CDataExchange* pDX)
{
    CKPage_SchedSub::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SCHED_TUESDAY, m_bTuesday);
    DDX_Check(pDX, IDC_SCHED_WEDNESDAY, m_bWednesday);
    DDX_Check(pDX, IDC_SCHED_FRIDAY, m_bFriday);
    DDX_Check(pDX, IDC_SCHED_MONDAY, m_bMonday);
    DDX_Check(pDX, IDC_SCHED_SATURDAY, m_bSaturday);
    DDX_Check(pDX, IDC_SCHED_SUNDAY, m_bSunday);
    DDX_Check(pDX, IDC_SCHED_THURSDAY, m_bThursday);
    DDX_SchedTime(pDX, IDC_SCHED_TIME, m_tRunTime);
    DDX_Text(pDX, IDC_SCHED_EVERY, m_nEvery);
    DDV_MinMaxInt(pDX, m_nEvery, 1, 999);
}

BOOL CKPage_SchedWeekly::Read()
{
    return UpdateData(TRUE);
}

// Builds the mask from the members as last exchanged, so Read must have succeeded first. Monday
// and Friday give 0x02 | 0x20 = 0x22; no ticked day gives 0.
WORD CKPage_SchedWeekly::GetDayMask() const
{
    WORD mask = 0;
    if (m_bSunday) mask |= 0x01;
    if (m_bMonday) mask |= 0x02;
    if (m_bTuesday) mask |= 0x04;
    if (m_bWednesday) mask |= 0x08;
    if (m_bThursday) mask |= 0x10;
    if (m_bFriday) mask |= 0x20;
    if (m_bSaturday) mask |= 0x40;
    return mask;
}

BEGIN_MESSAGE_MAP(CKPage_SchedMonthly, CKPage_SchedSub)
    ON_BN_CLICKED(IDC_SCHED_MONTHS, &CKPage_SchedMonthly::OnMonths)
END_MESSAGE_MAP()

CKPage_SchedMonthly::CKPage_SchedMonthly()
    : CKPage_SchedSub(IDD_SCHED_MONTHLY, IDS_SCHED_MONTHLY_TITLE, FALSE),
      m_dwMonths(0xFFF), m_tRunTime(DefaultRunTime()), m_nWay(0), m_nDay(1), m_nWeek(0), m_nWeekday(0)
{
}

void CKPage_SchedMonthly::DoDataExchange(CDataExchange* pDX)
{
    CKPage_SchedSub::DoDataExchange(pDX);
    DDX_SchedTime(pDX, IDC_SCHED_TIME, m_tRunTime);
    DDX_Radio(pDX, IDC_SCHED_MONTHLY_WAY, m_nWay);
    // The control that holds an interval on the other pages holds the day of the month here. It
    // must be 1 to 31 even when the other way is chosen.
    DDX_Text(pDX, IDC_SCHED_EVERY, m_nDay);
    DDV_MinMaxInt(pDX, m_nDay, 1, 31);
    DDX_CBIndex(pDX, IDC_SCHED_MONTHLY_WEEK, m_nWeek);
    DDX_CBIndex(pDX, IDC_SCHED_MONTHLY_WEEKDAY, m_nWeekday);
}

BOOL CKPage_SchedMonthly::Read()
{
    return UpdateData(TRUE);
}

// The weekday list starts with Monday but the bits start with Sunday, hence the table: index 0
// gives 0x02 and index 6 gives 0x01. An index out of range, such as -1 for no selection, counts as
// Monday.
WORD CKPage_SchedMonthly::GetWeekdayBit() const
{
    static const WORD kBits[7] = {0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x01};
    return m_nWeekday >= 0 && m_nWeekday < 7 ? kBits[m_nWeekday] : 0x02;
}

// List positions 0 to 4 become weeks 1 to 5; no selection counts as the first week.
int CKPage_SchedMonthly::GetWhichWeek() const
{
    return m_nWeek >= 0 && m_nWeek <= 4 ? m_nWeek + 1 : 1;
}

void CKPage_SchedMonthly::OnMonths()
{
    CDlg_MonthlyOptions dialog(this);
    dialog.m_dwMonths = m_dwMonths;
    // The dialog edits its own copy, so cancelling keeps the mask. After IDOK at least one month
    // is set.
    if (dialog.DoModal() == IDOK)
        m_dwMonths = dialog.m_dwMonths;
}

CKPage_SchedOnce::CKPage_SchedOnce()
    : CKPage_SchedSub(IDD_SCHED_ONCE, IDS_SCHED_ONCE_TITLE, TRUE), m_tRunTime(DefaultRunTime()),
      m_tRunDate(CTime::GetCurrentTime())
{
}

// Day and time of day come from two controls and stay in two members.
void CKPage_SchedOnce::DoDataExchange(CDataExchange* pDX)
{
    CKPage_SchedSub::DoDataExchange(pDX);
    DDX_SchedTime(pDX, IDC_SCHED_TIME, m_tRunTime);
    DDX_SchedTime(pDX, IDC_SCHED_DATE, m_tRunDate);
}

BOOL CKPage_SchedOnce::Read()
{
    return UpdateData(TRUE);
}

CKPage_SchedRandom::CKPage_SchedRandom() : CKPage_SchedSub(IDD_SCHED_RANDOM, IDS_SCHED_RANDOM_TITLE, TRUE)
{
}
