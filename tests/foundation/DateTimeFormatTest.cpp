/*
 * Checks how CDateTimeFormat turns Windows locale settings into strftime-style patterns for
 * CTime::Format. The two pattern builders are static and are tested with fixed inputs, both for
 * the pattern text and for what it prints. Load is then tested against the locale of the running
 * system: the expected values are read through GetLocaleInfoA, and the formatted results must
 * equal what Windows itself writes.
 */
#include "CDateTimeFormat.h"

#include <gtest/gtest.h>

#include <time.h>

namespace {

// A fixed locale keeps month names such as "Mar" the same on every machine.
const LCID kEnglishUS = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

SYSTEMTIME MakeSystemTime(WORD year, WORD month, WORD day, WORD hour, WORD minute)
{
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    return st;
}

// The date as Windows itself writes it with the locale picture.
CString WindowsDate(const SYSTEMTIME& st, LPCSTR picture)
{
    char buf[100] = {};
    // The picture alone decides the layout, so the flags must stay 0: GetDateFormatA doesn't take
    // a format flag together with a picture.
    GetDateFormatA(kEnglishUS, 0, &st, picture, buf, sizeof(buf));
    return buf;
}

}  // namespace

TEST(DateTimeFormat, ShortDatePictures)
{
    struct Case {
        const char* picture;
        const char* pattern;
    };
    // A single d or M means no leading zero, which the Microsoft runtime writes with "#": "d/M/yy"
    // becomes "%#d/%#m/%y" and prints 7/3/24 for the date below.
    const Case kCases[] = {
        {"M/d/yyyy", "%#m/%#d/%Y"},
        {"dd.MM.yyyy", "%d.%m.%Y"},
        {"dd-MMM-yy", "%d-%b-%y"},
        {"yyyy-MM-dd", "%Y-%m-%d"},
        {"d/M/yy", "%#d/%#m/%y"},
        {"yy/MM/d", "%y/%m/%#d"},
    };
    // Single-digit day and month, so a leading zero shows.
    const SYSTEMTIME st = MakeSystemTime(2024, 3, 7, 9, 5);
    const CTime t(st);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.picture);
        CString pattern = CDateTimeFormat::MakeShortDatePattern(c.picture);
        EXPECT_STREQ(c.pattern, pattern);
        EXPECT_STREQ(WindowsDate(st, c.picture), t.Format(pattern));
    }
}

TEST(DateTimeFormat, TimePatterns)
{
    struct Case {
        BOOL b24Hour;
        BOOL bLeadingZero;
        const char* pattern;
        const char* at0905;
        const char* at2130;
    };
    // The two flags act independently. For 21:30 the 12-hour forms give "09:30 PM" or "9:30 PM",
    // while minutes keep both digits in all four.
    const Case kCases[] = {
        {TRUE, TRUE, "%H:%M", "09:05", "21:30"},
        {TRUE, FALSE, "%#H:%M", "9:05", "21:30"},
        {FALSE, TRUE, "%I:%M %p", "09:05 AM", "09:30 PM"},
        {FALSE, FALSE, "%#I:%M %p", "9:05 AM", "9:30 PM"},
    };
    const CTime morning(2024, 3, 7, 9, 5, 0);
    const CTime evening(2024, 3, 7, 21, 30, 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pattern);
        CString pattern = CDateTimeFormat::MakeTimePattern(c.b24Hour, c.bLeadingZero);
        EXPECT_STREQ(c.pattern, pattern);
        EXPECT_STREQ(c.at0905, morning.Format(pattern));
        EXPECT_STREQ(c.at2130, evening.Format(pattern));
    }
}

TEST(DateTimeFormat, LoadTakesTheUserLocale)
{
    CDateTimeFormat f;
    EXPECT_TRUE(f.m_strShortDatePattern.IsEmpty());
    EXPECT_FALSE(f.m_bLeadingZero);
    f.Load();

    // The low word of a keyboard layout handle is its language identifier. The expected locale
    // therefore follows the calling thread's input language, not the system default.
    const LCID lcid = MAKELCID(LOWORD(reinterpret_cast<ULONG_PTR>(GetKeyboardLayout(0))), SORT_DEFAULT);
    char shortDate[80], longDate[100], timeFormat[100], itime[8], itlzero[8];
    GetLocaleInfoA(lcid, LOCALE_SSHORTDATE, shortDate, sizeof(shortDate));
    GetLocaleInfoA(lcid, LOCALE_SLONGDATE, longDate, sizeof(longDate));
    GetLocaleInfoA(lcid, LOCALE_STIMEFORMAT, timeFormat, sizeof(timeFormat));
    GetLocaleInfoA(lcid, LOCALE_ITIME, itime, sizeof(itime));
    GetLocaleInfoA(lcid, LOCALE_ITLZERO, itlzero, sizeof(itlzero));

    EXPECT_STREQ(longDate, f.m_strLongDate);
    EXPECT_STREQ(timeFormat, f.m_strTimeFormat);
    // ITLZERO arrives as the text "0" or "1". Both sides are reduced to bool, since a BOOL may
    // hold any nonzero value for true.
    EXPECT_EQ(itlzero[0] != '0', f.m_bLeadingZero != 0);
    EXPECT_STREQ(CDateTimeFormat::MakeShortDatePattern(shortDate), f.m_strShortDatePattern);
    EXPECT_STREQ(CDateTimeFormat::MakeTimePattern(itime[0] != '0', itlzero[0] != '0'), f.m_strTimePattern);

    // Day, hour and minute have one digit, so a wrong choice about leading zeros shows in the
    // text.
    const SYSTEMTIME st = MakeSystemTime(2023, 11, 4, 8, 7);
    const CTime t(st);
    char windowsDate[100];
    GetDateFormatA(lcid, DATE_SHORTDATE, &st, NULL, windowsDate, sizeof(windowsDate));
    EXPECT_STREQ(windowsDate, f.FormatDate(t));
    char windowsTime[100];
    // The time pattern has no seconds, so Windows must leave them out too for the texts to match.
    GetTimeFormatA(lcid, TIME_NOSECONDS, &st, NULL, windowsTime, sizeof(windowsTime));
    EXPECT_STREQ(windowsTime, f.FormatTime(t));
    EXPECT_STREQ(CString(windowsDate) + " " + windowsTime, f.FormatDateTime(t));
}
