// The user's regional date and time settings as CTime::Format patterns, read
// once at start-up.
#pragma once
#include <windows.h>
#include <afx.h>

class CDateTimeFormat {
public:
    CDateTimeFormat() : m_bLeadingZero(FALSE) {}
    virtual ~CDateTimeFormat() {}

    // Reads the locale of the current thread's keyboard layout.
    void Load();

    CString FormatDateTime(CTime time) const;  // date, one blank, time
    CString FormatDate(CTime time) const;
    CString FormatTime(CTime time) const;

    // "M/d/yyyy" -> "%#m/%#d/%Y".
    static CString MakeShortDatePattern(const CString& strShortDate);
    // One of "%H:%M", "%#H:%M", "%I:%M %p", "%#I:%M %p".
    static CString MakeTimePattern(BOOL b24Hour, BOOL bLeadingZero);

    CString m_strLongDate;         // kept as the locale gives it, not used for formatting
    CString m_strTimeFormat;       // likewise
    CString m_strShortDatePattern;
    CString m_strTimePattern;
    BOOL m_bLeadingZero;
};

extern CDateTimeFormat theDateTimeFormat;
