/*
 * Checks CTime, CTimeSpan and COleDateTime: formatting, reading parts, arithmetic, conversion from
 * the system's time structures and the four-byte archive form. Parts and texts are local time
 * except where a Gmt call is used. Where the system has a conversion of its own, its result is the
 * yardstick. Friday 5 March 2004, 14:07:09 recurs because its one-digit fields show missing or
 * unwanted padding and its hour tells the 12-hour clock from the 24-hour one.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <time.h>
#include <vector>

#include "TestSupport.h"
#include "test_afx_res.h"

TEST(Time, FormatSpellsEachPattern)
{
    const CTime t(2004, 3, 5, 14, 7, 9);

    // '#' drops leading zeros from a number, but with %x and %c it selects the long form. Hour 14
    // is 02 under %I, and %j gives 31 + 29 + 5 = 065 in a leap year.
    struct Case { const char* fmt; const char* want; } const kCases[] = {
        {"%#d", "5"},
        {"%#m/%#d/%Y", "3/5/2004"},
        {"%#H:%#M", "14:7"},
        // The C locale's forms: the program never switches the CRT's locale.
        {"%#x", "Friday, March 05, 2004"},
        {"%#c", "Friday, March 05, 2004 14:07:09"},
        {"%x %X", "03/05/04 14:07:09"},
        {"%Y-%m-%d %H:%M:%S", "2004-03-05 14:07:09"},
        {"%A %B", "Friday March"},
        {"%A, %B %d, %Y", "Friday, March 05, 2004"},
        {"%B %d, %Y@%I.%M.%S %p", "March 05, 2004@02.07.09 PM"},
        {"%m-%d-%Y@%I-%M %p", "03-05-2004@02-07 PM"},
        {"%B %y", "March 04"},
        {"100%% %j", "100% 065"},
        {"no fields", "no fields"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fmt);
        EXPECT_STREQ(c.want, t.Format(c.fmt));
    }
}

TEST(Time, LongResultIsNotCut)
{
    const CTime t(2004, 3, 5, 14, 7, 9);
    CString fmt;
    // Each round adds "Friday March|", 13 characters, so the result is 520 long and outgrows a
    // small first buffer.
    for (int i = 0; i < 40; ++i)
        fmt += "%A %B|";
    CString got = t.Format(fmt);
    EXPECT_EQ(40 * static_cast<int>(strlen("Friday March|")), got.GetLength());
    EXPECT_STREQ("Hello from the resources", t.Format(IDS_TEST_HELLO));
    // strftime returns 0 for an empty result as well as for a buffer that is too small, so the
    // empty format is a case of its own.
    EXPECT_STREQ("", t.Format(""));
}

TEST(Time, TimesTheCrtCannotShowFormatEmpty)
{
    // Time 0 is shown or not depending on the time zone; either way no crash.
    CString zero = CTime(0).Format("%Y-%m-%d");
    // West of Greenwich the local date of time 0 is still 31 December 1969.
    EXPECT_TRUE(zero.IsEmpty() || zero == "1970-01-01" || zero == "1969-12-31") << (LPCSTR)zero;
    // Times before 1970 yield empty text, a zero year and FALSE instead of an error the caller
    // must catch.
    EXPECT_STREQ("", CTime(-1).Format("%Y"));
    EXPECT_STREQ("", CTime(-1).FormatGmt("%Y"));
    EXPECT_EQ(0, CTime(-1).GetYear());
    SYSTEMTIME st;
    EXPECT_FALSE(CTime(-1).GetAsSystemTime(st));
    // UTC involves no time zone, so here time 0 has one exact text.
    EXPECT_STREQ("1970-01-01 00:00:00", CTime(0).FormatGmt("%Y-%m-%d %H:%M:%S"));
}

TEST(Time, ComponentsReadBack)
{
    const CTime t(2004, 3, 5, 14, 7, 9);
    EXPECT_EQ(2004, t.GetYear());
    EXPECT_EQ(3, t.GetMonth());
    EXPECT_EQ(5, t.GetDay());
    EXPECT_EQ(14, t.GetHour());
    EXPECT_EQ(7, t.GetMinute());
    EXPECT_EQ(9, t.GetSecond());
    EXPECT_EQ(6, t.GetDayOfWeek());  // Friday; 1 = Sunday

    // Out-of-range parts are carried over the way the CRT's mktime does it.
    EXPECT_EQ(CTime(2004, 3, 1, 0, 0, 0), CTime(2004, 2, 30, 0, 0, 0));
    // Minute 60 becomes 15:00, just as 30 February 2004 becomes 1 March, the month having 29 days
    // that year.
    EXPECT_EQ(CTime(2004, 3, 5, 15, 0, 0), CTime(2004, 3, 5, 14, 60, 0));
}

TEST(Time, SystemTimeRoundTrip)
{
    // Nearly every field is at its upper limit, so a carry or an offset by one would change the
    // date.
    const CTime t(2010, 12, 31, 23, 59, 58);
    SYSTEMTIME st;
    ASSERT_TRUE(t.GetAsSystemTime(st));
    EXPECT_EQ(2010, st.wYear);
    EXPECT_EQ(12, st.wMonth);
    EXPECT_EQ(31, st.wDay);
    EXPECT_EQ(5, st.wDayOfWeek);  // Friday; 0 = Sunday
    EXPECT_EQ(23, st.wHour);
    EXPECT_EQ(59, st.wMinute);
    EXPECT_EQ(58, st.wSecond);
    EXPECT_EQ(0, st.wMilliseconds);
    EXPECT_EQ(t, CTime(st));

    // A year CTime cannot take gives time 0, not an exception.
    SYSTEMTIME old = st;
    old.wYear = 1899;
    EXPECT_EQ(0, CTime(old).GetTime());
}

TEST(Time, FileTimeIsTakenToLocalTime)
{
    // The system's own conversion: the local time of a file written now.
    std::string path = qxtest::TestFolder() + "\\stamp.txt";
    // CREATE_ALWAYS also empties a file left by an earlier run, so the write time is that of this
    // run.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    FILETIME written;
    ASSERT_TRUE(::GetFileTime(h, NULL, NULL, &written));
    ::CloseHandle(h);
    // The file time and the clock are read separately and CTime holds whole seconds, hence the two
    // seconds of leeway either way.
    CTimeSpan off = CTime(written) - CTime::GetCurrentTime();
    EXPECT_LE(off.GetTotalSeconds(), 2);
    EXPECT_GE(off.GetTotalSeconds(), -2);

    // And back: the UTC file time of a local time gives that local time.
    const CTime t(2004, 3, 5, 14, 7, 8);
    struct tm gmt;
    // The parts are UTC. struct tm counts years from 1900 and months from 0, while SYSTEMTIME
    // holds the full year and months from 1, hence the two additions below.
    ASSERT_TRUE(t.GetGmtTm(&gmt) != NULL);
    SYSTEMTIME utc = {};
    utc.wYear = static_cast<WORD>(gmt.tm_year + 1900);
    utc.wMonth = static_cast<WORD>(gmt.tm_mon + 1);
    utc.wDay = static_cast<WORD>(gmt.tm_mday);
    utc.wHour = static_cast<WORD>(gmt.tm_hour);
    utc.wMinute = static_cast<WORD>(gmt.tm_min);
    utc.wSecond = static_cast<WORD>(gmt.tm_sec);
    FILETIME ft;
    ASSERT_TRUE(::SystemTimeToFileTime(&utc, &ft));
    EXPECT_TRUE(CTime::IsValidFILETIME(ft));
    // The constructor takes a UTC file time back to local time, so the trip ends at t whatever the
    // time zone.
    EXPECT_EQ(t, CTime(ft));
    EXPECT_EQ(COleDateTime(2004, 3, 5, 14, 7, 8), COleDateTime(ft));
}

TEST(Time, DosDateAndTime)
{
    // For the first row the date is 12288 + 96 + 5 = 12389 and the time 28672 + 224 + 4 = 28900.
    // Seconds are stored in steps of two, so the rows use even ones.
    struct Case { const char* name; WORD date; WORD time; CTime want; } const kCases[] = {
        // date: year-1980 << 9 | month << 5 | day; time: hour << 11 | minute << 5 | seconds / 2
        {"2004-03-05 14:07:08", 24 << 9 | 3 << 5 | 5, 14 << 11 | 7 << 5 | 4, CTime(2004, 3, 5, 14, 7, 8)},
        {"1999-12-31 23:59:58", 19 << 9 | 12 << 5 | 31, 23 << 11 | 59 << 5 | 29, CTime(1999, 12, 31, 23, 59, 58)},
        {"1980-01-02 00:00:00", 0 << 9 | 1 << 5 | 2, 0, CTime(1980, 1, 2, 0, 0, 0)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, CTime(c.date, c.time));
        // The system reads the same fields: DOS time is local time.
        FILETIME local, utc;
        // The second route: the system unpacks the words to a local file time, turns that into
        // UTC, and CTime brings it back to local time.
        ASSERT_TRUE(::DosDateTimeToFileTime(c.date, c.time, &local));
        ASSERT_TRUE(::LocalFileTimeToFileTime(&local, &utc));
        EXPECT_EQ(c.want, CTime(utc));
    }
}

TEST(Time, SpanPartsFormatAndArithmetic)
{
    const CTimeSpan span(3, 4, 5, 6);
    EXPECT_EQ(3, span.GetDays());
    EXPECT_EQ(4, span.GetHours());
    EXPECT_EQ(5, span.GetMinutes());
    EXPECT_EQ(6, span.GetSeconds());
    // The total getters count the whole span, 76 hours here, while GetHours gives only the 4 left
    // over after full days.
    EXPECT_EQ(3 * 24 + 4, span.GetTotalHours());
    EXPECT_EQ((3 * 24 + 4) * 60 + 5, span.GetTotalMinutes());
    EXPECT_EQ(((3 * 24 + 4) * 60 + 5) * 60 + 6, span.GetTotalSeconds());

    // A field the span does not know and a lone percent sign at the end are copied as they stand.
    struct Case { const char* fmt; const char* want; } const kCases[] = {
        {"%D days %H:%M:%S", "3 days 04:05:06"},
        {"100%%", "100%"},
        {"%X stays", "%X stays"},
        {"trailing %", "trailing %"},
        {"", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fmt);
        EXPECT_STREQ(c.want, span.Format(c.fmt));
    }
    EXPECT_STREQ("0 00:01:30", CTimeSpan(90).Format("%D %H:%M:%S"));

    // Parts are cut toward zero and each keeps the sign: -90 seconds is -1 minute and -30 seconds,
    // not -2 and 30.
    const CTimeSpan back(-90);
    EXPECT_EQ(-1, back.GetMinutes());
    EXPECT_EQ(-30, back.GetSeconds());

    const CTime t(2004, 3, 5, 14, 7, 9);
    CTime later = t + span;
    EXPECT_EQ(span, later - t);
    EXPECT_EQ(t, later - span);
    EXPECT_TRUE(t < later && later > t && t <= t && t >= t && t != later);
    later -= span;
    EXPECT_EQ(t, later);
    // The span was taken off again above, so one day more leads from the 5th to the 6th.
    later += CTimeSpan(1, 0, 0, 0);
    EXPECT_EQ(6, later.GetDay());
    EXPECT_EQ(CTimeSpan(0, 0, 1, 0), CTimeSpan(30) + CTimeSpan(30));
    EXPECT_TRUE(CTimeSpan(30) < CTimeSpan(31));
}

TEST(Time, OleDateTime)
{
    const COleDateTime d(2004, 3, 5, 14, 7, 9);
    ASSERT_EQ(COleDateTime::valid, d.GetStatus());
    EXPECT_EQ(2004, d.GetYear());
    EXPECT_EQ(3, d.GetMonth());
    EXPECT_EQ(5, d.GetDay());
    EXPECT_EQ(14, d.GetHour());
    EXPECT_EQ(7, d.GetMinute());
    EXPECT_EQ(9, d.GetSecond());
    EXPECT_EQ(6, d.GetDayOfWeek());
    EXPECT_STREQ("2004-03-05 14:07:09 065 Friday", d.Format("%Y-%m-%d %H:%M:%S %j %A"));

    // The system's rendering of the same DATE.
    BSTR b = NULL;
    // Flags of 0 ask for date and time in the user's locale; Format() without a pattern has to
    // give the same text.
    ASSERT_EQ(S_OK, ::VarBstrFromDate(d.m_dt, LANG_USER_DEFAULT, 0, &b));
    EXPECT_STREQ(CString(static_cast<LPCWSTR>(b)), d.Format());
    ::SysFreeString(b);

    // Days since 30 December 1899.
    EXPECT_DOUBLE_EQ(2.0, COleDateTime(1900, 1, 1, 0, 0, 0).m_dt);
    SYSTEMTIME st = {};
    st.wYear = 2004;
    st.wMonth = 3;
    st.wDay = 5;
    st.wHour = 14;
    st.wMinute = 7;
    st.wSecond = 9;
    EXPECT_EQ(d, COleDateTime(st));
    // The constructor turns the UTC seconds into local time, which is what d was built from.
    EXPECT_EQ(COleDateTime(CTime(2004, 3, 5, 14, 7, 9).GetTime()), d);

    COleDateTimeSpan span = COleDateTime(2004, 3, 6, 16, 8, 10) - d;
    // One day, 2 hours, 1 minute and 1 second are 86400 + 7200 + 60 + 1 seconds. A DATE is a
    // double counting days, so the total is compared with a tolerance.
    EXPECT_NEAR(93661.0, span.GetTotalSeconds(), 0.001);
    EXPECT_EQ(1, span.GetDays());
    EXPECT_EQ(2, span.GetHours());
    EXPECT_EQ(1, span.GetMinutes());
    EXPECT_EQ(1, span.GetSeconds());
    EXPECT_EQ(d + span, COleDateTime(2004, 3, 6, 16, 8, 10));

    // Unlike CTime, which carries 30 February into March, this class marks the value invalid, and
    // its getters then return -1.
    const COleDateTime bad(2004, 2, 30, 0, 0, 0);
    EXPECT_EQ(COleDateTime::invalid, bad.GetStatus());
    EXPECT_EQ(-1, bad.GetYear());

    COleDateTimeSpan since = COleDateTime::GetCurrentTime() - COleDateTime(CTime::GetCurrentTime().GetTime());
    EXPECT_LE(since.GetTotalSeconds(), 2.0);
}

TEST(Time, StoredAsFourBytes)
{
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        ar << CTime(1078495629) << CTime(0) << CTime(0xFFFFFFFFLL);
        // Flushes the archive's buffer into the file; the length and bytes below are complete only
        // after that.
        ar.Close();
    }
    const BYTE kWant[] = {
        0x8D, 0x89, 0x48, 0x40,  // 2004-03-05 14:07:09 UTC, little-endian
        0x00, 0x00, 0x00, 0x00,  // 0
        0xFF, 0xFF, 0xFF, 0xFF,  // the last second a u32 holds (2106)
    };
    // Three times of four bytes each, with nothing stored around them.
    ASSERT_EQ(sizeof(kWant), out.GetLength());
    // Detach hands the memory over to the caller, who releases it with free.
    BYTE* stored = out.Detach();
    std::vector<BYTE> bytes(stored, stored + sizeof(kWant));
    free(stored);
    EXPECT_EQ(std::vector<BYTE>(kWant, kWant + sizeof(kWant)), bytes);

    // The file reads straight from the vector's memory, so bytes must stay alive and unchanged
    // while it is in use.
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CTime a, b, c;
    ar >> a >> b >> c;
    EXPECT_EQ(1078495629, a.GetTime64());
    EXPECT_EQ(0, b.GetTime64());
    // The stored value is read as unsigned; taken as signed it would come back as -1.
    EXPECT_EQ(0xFFFFFFFFLL, c.GetTime64());
    EXPECT_STREQ("2004-03-05 14:07:09", a.FormatGmt("%Y-%m-%d %H:%M:%S"));

    // One step outside the range at each end. Cut to 32 bits they would be stored as 0xFFFFFFFF
    // and 0, both valid times, so storing has to throw instead.
    const __time64_t kUnstorable[] = {-1, 0x100000000LL};
    for (__time64_t t : kUnstorable) {
        SCOPED_TRACE(t);
        CMemFile f;
        CArchive store(&f, CArchive::store);
        // Stays -1 if nothing is thrown, so a silent store fails the check below.
        int cause = -1;
        try {
            store << CTime(t);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(CArchiveException::genericException, cause);
        // Closes the archive without flushing, so its destructor has nothing left to write after
        // the failed store.
        store.Abort();
    }
}
