// CTime and CTimeSpan: seconds since 1970 (UTC), shown in local time through
// the CRT. COleDateTime and COleDateTimeSpan: days since 30 December 1899 as a
// DATE, for the few places that measure or show wall-clock time that way.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <time.h>
#include "afxstr.h"

// The old 16-bit name for GetTickCount would rename the members below.
#undef GetCurrentTime

class CArchive;

class CTimeSpan
{
public:
    CTimeSpan() : m_timeSpan(0) {}
    CTimeSpan(__time64_t time) : m_timeSpan(time) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
    LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_timeSpan; }
    LONG GetSeconds() const { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }
    __time64_t GetTimeSpan() const { return m_timeSpan; }

    CTimeSpan operator+(CTimeSpan span) const { return CTimeSpan(m_timeSpan + span.m_timeSpan); }
    CTimeSpan operator-(CTimeSpan span) const { return CTimeSpan(m_timeSpan - span.m_timeSpan); }
    CTimeSpan& operator+=(CTimeSpan span) { m_timeSpan += span.m_timeSpan; return *this; }
    CTimeSpan& operator-=(CTimeSpan span) { m_timeSpan -= span.m_timeSpan; return *this; }
    bool operator==(CTimeSpan span) const { return m_timeSpan == span.m_timeSpan; }
    bool operator!=(CTimeSpan span) const { return m_timeSpan != span.m_timeSpan; }
    bool operator<(CTimeSpan span) const { return m_timeSpan < span.m_timeSpan; }
    bool operator>(CTimeSpan span) const { return m_timeSpan > span.m_timeSpan; }
    bool operator<=(CTimeSpan span) const { return m_timeSpan <= span.m_timeSpan; }
    bool operator>=(CTimeSpan span) const { return m_timeSpan >= span.m_timeSpan; }

    // %D days, %H hours (00-23), %M minutes, %S seconds, %% a percent sign;
    // anything else is copied as it stands.
    CString Format(LPCSTR pFormat) const;
    CString Format(UINT nFormatID) const;

private:
    __time64_t m_timeSpan;
};

class CTime
{
public:
    CTime() : m_time(0) {}
    CTime(__time64_t time) : m_time(time) {}
    // Local time; nDST < 0 lets the CRT decide whether daylight saving applies.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(WORD wDosDate, WORD wDosTime, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1);   // local; a year before 1900 gives time 0
    CTime(const FILETIME& ft, int nDST = -1);     // UTC file time, taken to local time first

    static CTime GetCurrentTime();
    static BOOL IsValidFILETIME(const FILETIME& ft);

    time_t GetTime() const { return static_cast<time_t>(m_time); }
    __time64_t GetTime64() const { return m_time; }

    // NULL when the time cannot be shown (before 1970 or past the CRT's range).
    // Without ptm the result lives in the CRT's per-thread buffer.
    struct tm* GetLocalTm(struct tm* ptm = NULL) const;
    struct tm* GetGmtTm(struct tm* ptm = NULL) const;
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;

    // Local-time fields; 0 when the time cannot be shown. Day of week 1 = Sunday.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;

    CTimeSpan operator-(CTime time) const { return CTimeSpan(m_time - time.m_time); }
    CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
    CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
    CTime& operator+=(CTimeSpan span) { m_time += span.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan span) { m_time -= span.GetTimeSpan(); return *this; }
    bool operator==(CTime time) const { return m_time == time.m_time; }
    bool operator!=(CTime time) const { return m_time != time.m_time; }
    bool operator<(CTime time) const { return m_time < time.m_time; }
    bool operator>(CTime time) const { return m_time > time.m_time; }
    bool operator<=(CTime time) const { return m_time <= time.m_time; }
    bool operator>=(CTime time) const { return m_time >= time.m_time; }

    // strftime patterns of the CRT (with its %#x flag); empty when the time
    // cannot be shown.
    CString Format(LPCSTR pFormat) const;
    CString Format(UINT nFormatID) const;
    CString FormatGmt(LPCSTR pFormat) const;
    CString FormatGmt(UINT nFormatID) const;

private:
    __time64_t m_time;
};

// Stored as a u32 of seconds since 1970, the width of the stored files' time
// values; a time outside that range cannot be stored (CArchiveException).
CArchive& operator<<(CArchive& ar, CTime time);
CArchive& operator>>(CArchive& ar, CTime& rtime);

class COleDateTimeSpan
{
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() : m_span(0), m_status(valid) {}
    COleDateTimeSpan(double dblSpanSrc) : m_span(dblSpanSrc), m_status(valid) {}
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
        : m_span(lDays + nHours / 24.0 + nMins / 1440.0 + nSecs / 86400.0), m_status(valid) {}

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24; }
    double GetTotalMinutes() const { return m_span * 1440; }
    double GetTotalSeconds() const { return m_span * 86400; }
    LONG GetDays() const { return static_cast<LONG>(Rounded() / 86400); }
    LONG GetHours() const { return static_cast<LONG>(Rounded() / 3600 % 24); }
    LONG GetMinutes() const { return static_cast<LONG>(Rounded() / 60 % 60); }
    LONG GetSeconds() const { return static_cast<LONG>(Rounded() % 60); }
    DateTimeSpanStatus GetStatus() const { return m_status; }

    COleDateTimeSpan operator+(const COleDateTimeSpan& s) const { return m_span + s.m_span; }
    COleDateTimeSpan operator-(const COleDateTimeSpan& s) const { return m_span - s.m_span; }
    bool operator<(const COleDateTimeSpan& s) const { return m_span < s.m_span; }
    bool operator>(const COleDateTimeSpan& s) const { return m_span > s.m_span; }

    double m_span;
    DateTimeSpanStatus m_status;

private:
    // Whole seconds, rounded so that 1.0 / 24 reads back as one hour; the
    // parts of a negative span are negative.
    LONGLONG Rounded() const
    {
        double s = GetTotalSeconds();
        return static_cast<LONGLONG>(s < 0 ? s - 0.5 : s + 0.5);
    }
};

class COleDateTime
{
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() : m_dt(0), m_status(valid) {}
    COleDateTime(DATE dtSrc) : m_dt(dtSrc), m_status(valid) {}
    COleDateTime(__time64_t timeSrc);
    COleDateTime(__time32_t timeSrc) : COleDateTime(static_cast<__time64_t>(timeSrc)) {}
    COleDateTime(const SYSTEMTIME& st);
    COleDateTime(const FILETIME& ft);  // UTC file time, taken to local time first
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);

    static COleDateTime GetCurrentTime();

    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);  // 0 = done
    DateTimeStatus GetStatus() const { return m_status; }
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;

    // Fields of the date; -1 when it is not valid. Day of week 1 = Sunday.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;

    COleDateTimeSpan operator-(const COleDateTime& d) const { return COleDateTimeSpan(m_dt - d.m_dt); }
    COleDateTime operator+(const COleDateTimeSpan& s) const { return COleDateTime(m_dt + s.m_span); }
    COleDateTime operator-(const COleDateTimeSpan& s) const { return COleDateTime(m_dt - s.m_span); }
    bool operator==(const COleDateTime& d) const { return m_dt == d.m_dt; }
    bool operator!=(const COleDateTime& d) const { return m_dt != d.m_dt; }
    bool operator<(const COleDateTime& d) const { return m_dt < d.m_dt; }
    bool operator>(const COleDateTime& d) const { return m_dt > d.m_dt; }

    // With flags: the system's own rendering (VarBstrFromDate); with a pattern:
    // the CRT's strftime.
    CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;
    CString Format(LPCSTR pFormat) const;

    DATE m_dt;
    DateTimeStatus m_status;
};
