/*
 * Holds a date and time as an OLE DATE in m_dt, with m_status telling valid, invalid and null
 * apart. The constructors here start out invalid and pass separate fields to SetDateTime, which
 * sets valid only after its checks and the conversion succeed. Reading goes back through
 * GetAsSystemTime, so the field getters answer -1 for a value that isn't valid.
 */
#include "afx.h"

#include <time.h>

namespace {

bool IsLeapYear(int y)
{
    // 2000 is a leap year by the 400 rule, while 1900 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

const char kInvalidText[] = "Invalid DateTime";

}  // namespace

COleDateTime::COleDateTime(__time64_t timeSrc) : m_dt(0), m_status(invalid)
{
    // Times before 1970 stay invalid. The result is local time, and struct tm counts years from
    // 1900 and months from 0, hence the additions below.
    struct tm* t = timeSrc < 0 ? NULL : _localtime64(&timeSrc);
    if (t != NULL)
        SetDateTime(t->tm_year + 1900, t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec);
}

COleDateTime::COleDateTime(const SYSTEMTIME& st) : m_dt(0), m_status(invalid)
{
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

// Local time by the daylight-saving rule of the file's own date.
COleDateTime::COleDateTime(const FILETIME& ft) : m_dt(0), m_status(invalid)
{
    SYSTEMTIME utc, st;
    if (::FileTimeToSystemTime(&ft, &utc) && ::SystemTimeToTzSpecificLocalTime(NULL, &utc, &st))
        SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
    : m_dt(0), m_status(invalid)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return COleDateTime(_time64(NULL));
}

// The range a DATE can be built from: years 100 to 9999.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    // Reset first, so a refused date leaves no trace of the earlier value.
    m_dt = 0;
    m_status = invalid;
    // The month is tested before DaysInMonth, which uses it as an array index. February 29 passes
    // for 2024 and fails for 2023.
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 ||
        nDay > DaysInMonth(nYear, nMonth) || nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 ||
        nSec < 0 || nSec > 59)
        return m_status;
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(nYear);
    st.wMonth = static_cast<WORD>(nMonth);
    st.wDay = static_cast<WORD>(nDay);
    st.wHour = static_cast<WORD>(nHour);
    st.wMinute = static_cast<WORD>(nMin);
    st.wSecond = static_cast<WORD>(nSec);
    if (::SystemTimeToVariantTime(&st, &m_dt))
        m_status = valid;
    else
        m_dt = 0;
    return m_status;
}

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    // st is not filled when the status isn't valid, so callers must test the result before reading
    // it.
    return m_status == valid && ::VariantTimeToSystemTime(m_dt, &st);
}

int COleDateTime::GetYear() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wYear : -1;
}

int COleDateTime::GetMonth() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wMonth : -1;
}

int COleDateTime::GetDay() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wDay : -1;
}

int COleDateTime::GetHour() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wHour : -1;
}

int COleDateTime::GetMinute() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wMinute : -1;
}

int COleDateTime::GetSecond() const
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wSecond : -1;
}

int COleDateTime::GetDayOfWeek() const
{
    SYSTEMTIME st;
    // SYSTEMTIME counts from Sunday as 0; the answer runs from 1 for Sunday to 7 for Saturday.
    return GetAsSystemTime(st) ? st.wDayOfWeek + 1 : -1;
}

CString COleDateTime::Format(DWORD dwFlags, LCID lcid) const
{
    // A null date formats as empty text, an invalid one as kInvalidText.
    if (m_status == null)
        return CString();
    if (m_status != valid)
        return kInvalidText;
    BSTR text = NULL;
    if (FAILED(::VarBstrFromDate(m_dt, lcid, dwFlags, &text)))
        return kInvalidText;
    // The BSTR belongs to this method, so it is copied into out before it is freed.
    CString out(static_cast<LPCWSTR>(text));
    ::SysFreeString(text);
    return out;
}

CString COleDateTime::Format(LPCSTR pFormat) const
{
    if (m_status == null)
        return CString();
    SYSTEMTIME st;
    if (!GetAsSystemTime(st))
        return kInvalidText;
    struct tm t = {};
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    t.tm_wday = st.wDayOfWeek;
    // Adds up the full months before this one. For March 1, 2024 that is 31 + 29 = 60, the day
    // adds 0, and %j prints 061 because tm_yday counts from 0.
    for (int m = 1; m < st.wMonth; ++m)
        t.tm_yday += DaysInMonth(st.wYear, m);
    t.tm_yday += st.wDay - 1;  // for %j
    if (pFormat == NULL || *pFormat == '\0')
        return CString();
    char buf[512];
    // strftime answers 0 when the text and its terminator don't fit in buf, and the result is then
    // empty.
    size_t n = strftime(buf, sizeof(buf), pFormat, &t);
    return CString(buf, static_cast<int>(n));
}
