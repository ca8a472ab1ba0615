// One trigger of a scheduled task: when it first runs, how it repeats, and
// the day masks of the repeating kinds. A plain value copied member by member.
#pragma once
#include <afx.h>

class CScheduleTrigger
{
public:
    enum Kind { kOnce = 1, kDaily = 2, kWeekly = 3, kMonthlyDate = 4, kMonthlyDow = 5, kAtLogon = 6 };

    CScheduleTrigger();

    void SetKind(int nKind) { m_nKind = nKind; }
    int GetKind() const { return m_nKind; }
    void SetInterval(WORD wInterval) { m_wInterval = wInterval; }
    void SetWeekdays(WORD wMask) { m_wWeekdays = wMask; }
    // Day n counted from 1 = Sunday to 7 = Saturday; 0 adds nothing.
    void AddWeekday(int nDay);
    void SetWhichWeek(WORD wWeek) { m_wWhichWeek = wWeek; }
    // 0 stands for every month.
    void SetMonths(WORD wMonths) { m_wMonths = wMonths != 0 ? wMonths : 0xFFF; }
    void SetStartTime(const CTime& time);
    void SetStartTime(const SYSTEMTIME& st);
    void SetEndDate(const CTime& time);
    void SetEndDate(const SYSTEMTIME& st);
    // FALSE (output untouched) when the field's year is 0.
    BOOL GetStartTime(CTime& time) const;
    BOOL GetEndTime(CTime& time) const;

    SYSTEMTIME m_stStart;
    SYSTEMTIME m_stEnd;  // only year, month and day; year 0 = no end date
    WORD m_wSpare;
    WORD m_wWeekdays;
    WORD m_wWhichWeek;
    WORD m_wMonths;
    WORD m_wInterval;
    int m_nKind;
};
