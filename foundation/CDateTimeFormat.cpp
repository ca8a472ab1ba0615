/*
 * Turns the regional settings of the keyboard layout's language into strftime-style patterns and
 * formats times with them. Load reads the locale texts and stores two patterns; the Format methods
 * only apply these, so Load has to run first: until then both patterns are empty.
 */
#include "CDateTimeFormat.h"

#include <stdlib.h>

namespace {

const int kLongTextSize = 100;
const int kShortDateSize = 80;

CString GetLocaleText(LCID lcid, LCTYPE type, int cch)
{
    CString s;
    int n = GetLocaleInfoA(lcid, type, s.GetBuffer(cch), cch);
    // GetLocaleInfoA counts the closing null, so the text "0" returns 2 and one character is kept;
    // a failed call returns 0 and gives an empty string.
    s.ReleaseBuffer(n > 0 ? n - 1 : 0);
    return s;
}

}  // namespace

void CDateTimeFormat::Load()
{
    const LANGID lang = LOWORD(reinterpret_cast<ULONG_PTR>(GetKeyboardLayout(GetCurrentThreadId())));
    const LCID lcid = MAKELCID(lang, SORT_DEFAULT);

    m_strTimeFormat = GetLocaleText(lcid, LOCALE_STIMEFORMAT, kLongTextSize);
    m_strLongDate = GetLocaleText(lcid, LOCALE_SLONGDATE, kLongTextSize);
    m_bLeadingZero = atoi(GetLocaleText(lcid, LOCALE_ITLZERO, kLongTextSize)) != 0;
    const BOOL b24Hour = atoi(GetLocaleText(lcid, LOCALE_ITIME, kLongTextSize)) != 0;
    m_strTimePattern = MakeTimePattern(b24Hour, m_bLeadingZero);
    m_strShortDatePattern = MakeShortDatePattern(GetLocaleText(lcid, LOCALE_SSHORTDATE, kShortDateSize));
}

// The locale's leading-zero flag is about the hour; minutes always keep two
// digits (9:05, never 9:5).
CString CDateTimeFormat::MakeTimePattern(BOOL b24Hour, BOOL bLeadingZero)
{
    if (b24Hour)
        return bLeadingZero ? "%H:%M" : "%#H:%M";
    return bLeadingZero ? "%I:%M %p" : "%#I:%M %p";
}

CString CDateTimeFormat::MakeShortDatePattern(const CString& strShortDate)
{
    // Longer codes go first, or "yy" would split "yyyy". A single "d" or "M" is replaced only when
    // no double form was found, since "d" would also hit the letter in a finished "%d".
    // "dd.MM.yyyy" becomes "%d.%m.%Y".
    CString s = strShortDate;
    s.Replace("yyyy", "%Y");
    s.Replace("MMM", "%b");
    const int nMonths = s.Replace("MM", "%m");
    s.Replace("yy", "%y");
    if (s.Replace("dd", "%d") == 0)
        s.Replace("d", "%#d");
    if (nMonths == 0)
        s.Replace("M", "%#m");
    return s;
}

CString CDateTimeFormat::FormatDateTime(CTime time) const
{
    return time.Format(m_strShortDatePattern) + " " + time.Format(m_strTimePattern);
}

CString CDateTimeFormat::FormatDate(CTime time) const
{
    return time.Format(m_strShortDatePattern);
}

CString CDateTimeFormat::FormatTime(CTime time) const
{
    return time.Format(m_strTimePattern);
}
