/*
 * Stores one trigger's times and masks for the code that builds the scheduler's own structure. The
 * CTime setters convert and pass on to the SYSTEMTIME setters, so the trimming of a time is done
 * in one place.
 */
#include "CScheduleTrigger.h"

#include <string.h>

namespace {

SYSTEMTIME ToSystemTime(const CTime& time)
{
    SYSTEMTIME st;
    memset(&st, 0, sizeof(st));
    time.GetAsSystemTime(st);
    return st;
}

}  // namespace

CScheduleTrigger::CScheduleTrigger()
{
    memset(&m_stStart, 0, sizeof(m_stStart));
    memset(&m_stEnd, 0, sizeof(m_stEnd));
    m_wSpare = 0;
    m_wWeekdays = 0;
    m_wWhichWeek = 0;
    m_wMonths = 0;
    m_wInterval = 0;
    m_nKind = 0;
}

void CScheduleTrigger::AddWeekday(int nDay)
{
    // Day 7 sets bit 6, value 64; a day outside 1 to 7 is ignored.
    if (nDay >= 1 && nDay <= 7)
        m_wWeekdays |= static_cast<WORD>(1 << (nDay - 1));
}

void CScheduleTrigger::SetStartTime(const CTime& time)
{
    SetStartTime(ToSystemTime(time));
}

void CScheduleTrigger::SetStartTime(const SYSTEMTIME& st)
{
    m_stStart = st;
    // The scheduler's trigger starts on a whole minute and has no field for seconds.
    m_stStart.wSecond = 0;
    m_stStart.wMilliseconds = 0;
}

void CScheduleTrigger::SetEndDate(const CTime& time)
{
    SetEndDate(ToSystemTime(time));
}

void CScheduleTrigger::SetEndDate(const SYSTEMTIME& st)
{
    // Clearing first leaves the time at midnight, so GetEndTime returns the beginning of the end
    // day.
    memset(&m_stEnd, 0, sizeof(m_stEnd));
    m_stEnd.wYear = st.wYear;
    m_stEnd.wMonth = st.wMonth;
    m_stEnd.wDay = st.wDay;
}

BOOL CScheduleTrigger::GetStartTime(CTime& time) const
{
    if (m_stStart.wYear == 0)
        return FALSE;
    time = CTime(m_stStart);
    return TRUE;
}

BOOL CScheduleTrigger::GetEndTime(CTime& time) const
{
    if (m_stEnd.wYear == 0)
        return FALSE;
    time = CTime(m_stEnd);
    return TRUE;
}
