/*
 * Keeps a moment as whole UTC seconds since 1970 and converts it to and from calendar fields.
 * Local calendar input ends up in the constructor that calls _mktime64, while a FILETIME is
 * converted by plain arithmetic. Reading goes through GetLocalTm or GetGmtTm, which give NULL for
 * a negative time; the field getters then return 0 and the formatters an empty string. In an
 * archive the time takes 32 bits, so a wider value is refused on writing.
 */
#include "afx.h"

#include <string.h>
#include <time.h>

namespace {

// The CRT's strftime returns 0 both for "did not fit" and for an empty
// result, so the buffer grows a few times before giving up.
CString FormatTm(LPCSTR pFormat, const struct tm& t)
{
    if (pFormat == NULL || *pFormat == '\0')
        return CString();
    // Sizes run 256, 512 and so on up to 16384, seven tries in all. A format whose result is
    // really empty goes through all of them before the empty string comes back.
    for (size_t size = 256; size <= 16384; size *= 2) {
        CString out;
        LPSTR buf = out.GetBuffer(static_cast<int>(size));
        size_t n = strftime(buf, size, pFormat, &t);
        if (n > 0) {
            out.ReleaseBuffer(static_cast<int>(n));
            return out;
        }
    }
    return CString();
}

CString LoadFormat(UINT nFormatID)
{
    CString fmt;
    fmt.LoadString(nFormatID);
    return fmt;
}

}  // namespace

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t = {};
    t.tm_sec = nSec;
    t.tm_min = nMin;
    t.tm_hour = nHour;
    t.tm_mday = nDay;
    // struct tm counts months from 0 and years from 1900, so March 2024 is stored as 2 and 124.
    // _mktime64 normalizes fields that are out of range: 32 January becomes 1 February.
    t.tm_mon = nMonth - 1;
    t.tm_year = nYear - 1900;
    t.tm_isdst = nDST;
    m_time = _mktime64(&t);  // -1 when the CRT cannot represent it
}

// DOS date: bits 15-9 year since 1980, 8-5 month, 4-0 day.
// DOS time: bits 15-11 hour, 10-5 minute, 4-0 seconds / 2.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : CTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0x0F, wDosDate & 0x1F,
            wDosTime >> 11, (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2, nDST)
{
}

// A year below 1900, as in a zeroed structure, leaves the time at 0. Milliseconds are dropped.
CTime::CTime(const SYSTEMTIME& st, int nDST) : m_time(0)
{
    if (st.wYear >= 1900)
        *this = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST);
}

// A file time is UTC, as the time kept here: converted directly, never through
// local time, whose daylight-saving rule for today and for the file's date may
// differ by an hour. Times before 1970 cannot be held: they give 0.
CTime::CTime(const FILETIME& ft, int nDST) : m_time(0)
{
    (void)nDST;
    const ULONGLONG kUnixEpochAsFileTime = 116444736000000000ULL;
    // Both halves are joined before the comparison, which also keeps the unsigned subtraction from
    // wrapping. Ticks are 100 ns, and the division truncates: 25,000,000 ticks past the epoch give
    // 2 seconds.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    if (ticks >= kUnixEpochAsFileTime)
        m_time = static_cast<__time64_t>((ticks - kUnixEpochAsFileTime) / 10000000ULL);
}

CTime CTime::GetCurrentTime()
{
    return CTime(_time64(NULL));
}

BOOL CTime::IsValidFILETIME(const FILETIME& ft)
{
    FILETIME local;
    SYSTEMTIME st;
    return ::FileTimeToLocalFileTime(&ft, &local) && ::FileTimeToSystemTime(&local, &st);
}

// With a NULL ptm the result points to the CRT's own buffer, which a later conversion overwrites.
// Callers that keep the fields pass their own structure.
struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    struct tm* p = m_time < 0 ? NULL : _localtime64(&m_time);
    if (p == NULL || ptm == NULL)
        return p;
    *ptm = *p;
    return ptm;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
    struct tm* p = m_time < 0 ? NULL : _gmtime64(&m_time);
    if (p == NULL || ptm == NULL)
        return p;
    *ptm = *p;
    return ptm;
}

// Gives local time, not UTC. On failure st is left untouched.
BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t;
    if (GetLocalTm(&t) == NULL)
        return FALSE;
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    st.wMilliseconds = 0;
    return TRUE;
}

int CTime::GetYear() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_year + 1900 : 0;
}

int CTime::GetMonth() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_mon + 1 : 0;
}

int CTime::GetDay() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_mday : 0;
}

// 0 stands for midnight as well as for a time that cannot be converted.
int CTime::GetHour() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_hour : 0;
}

int CTime::GetMinute() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_min : 0;
}

int CTime::GetSecond() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_sec : 0;
}

// Sunday is 1 and Saturday 7, one more than tm_wday, which leaves 0 free to mean failure.
int CTime::GetDayOfWeek() const
{
    struct tm t;
    return GetLocalTm(&t) ? t.tm_wday + 1 : 0;
}

CString CTime::Format(LPCSTR pFormat) const
{
    struct tm t;
    return GetLocalTm(&t) ? FormatTm(pFormat, t) : CString();
}

CString CTime::Format(UINT nFormatID) const
{
    return Format(LoadFormat(nFormatID));
}

CString CTime::FormatGmt(LPCSTR pFormat) const
{
    struct tm t;
    return GetGmtTm(&t) ? FormatTm(pFormat, t) : CString();
}

CString CTime::FormatGmt(UINT nFormatID) const
{
    return FormatGmt(LoadFormat(nFormatID));
}

CArchive& operator<<(CArchive& ar, CTime time)
{
    __time64_t t = time.GetTime64();
    // The archive holds an unsigned 32-bit count, which reaches into 2106. Both -1 and larger
    // values throw before anything is written.
    if (t < 0 || t > 0xFFFFFFFF)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    return ar << static_cast<DWORD>(t);
}

CArchive& operator>>(CArchive& ar, CTime& rtime)
{
    // Read as unsigned, so a stored 0x80000000 widens to a positive time in 2038 and not to a
    // negative one.
    DWORD t = 0;
    ar >> t;
    rtime = CTime(static_cast<__time64_t>(t));
    return ar;
}
