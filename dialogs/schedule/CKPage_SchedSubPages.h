// The sub-pages of the schedule page, one per kind of schedule: daily,
// weekly, monthly, once, and a page without settings. The schedule page reads
// them through accessors that first run their data exchange.
#pragma once
#include "CImageButton.h"
#include "SchedulePageBase.h"

class CKPage_SchedDaily : public CKPage_SchedSub
{
public:
    CKPage_SchedDaily();
    // -1 when the data exchange fails.
    BOOL GetRunTime(CTime& time);
    int GetInterval();

    CTime m_tRunTime;
    int m_nEvery;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CKPage_SchedWeekly : public CKPage_SchedSub
{
public:
    CKPage_SchedWeekly();
    BOOL Read();  // the data exchange; FALSE when it fails
    WORD GetDayMask() const;

    BOOL m_bTuesday, m_bWednesday, m_bFriday, m_bMonday, m_bSaturday, m_bSunday, m_bThursday;
    CTime m_tRunTime;
    int m_nEvery;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CKPage_SchedMonthly : public CKPage_SchedSub
{
public:
    CKPage_SchedMonthly();
    BOOL OnKillActive(int, UINT) override { return UpdateData(TRUE); }
    BOOL Read();
    int GetKind() const { return m_nWay == 1 ? 5 : 4; }
    WORD GetWeekdayBit() const;
    int GetWhichWeek() const;

    DWORD m_dwMonths;
    CTime m_tRunTime;
    int m_nWay;
    int m_nDay;
    int m_nWeek;
    int m_nWeekday;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnMonths();
    DECLARE_MESSAGE_MAP()
};

class CKPage_SchedOnce : public CKPage_SchedSub
{
public:
    CKPage_SchedOnce();
    BOOL Read();

    CTime m_tRunTime;
    CTime m_tRunDate;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CKPage_SchedRandom : public CKPage_SchedSub
{
public:
    CKPage_SchedRandom();
};
