/*
 * Builds a time span in seconds from days, hours, minutes and seconds, and formats it by expanding
 * %D, %H, %M and %S itself, without strftime.
 */
#include "afx.h"

#include <stdio.h>

// The 64-bit 24 widens the whole sum, so a large day count does not overflow. 1 day, 2:03:04 gives
// 86400 + 7200 + 180 + 4 = 93784.
CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_timeSpan(nSecs + 60 * (nMins + 60 * (nHours + static_cast<__time64_t>(24) * lDays)))
{
}

CString CTimeSpan::Format(LPCSTR pFormat) const
{
    CString out;
    if (pFormat == NULL)
        return out;
    char num[32];
    for (LPCSTR p = pFormat; *p != '\0'; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        switch (p[1]) {
        case '%':
            out += '%';
            break;
        case 'D':
            snprintf(num, sizeof(num), "%lld", static_cast<long long>(GetDays()));
            out += num;
            break;
        case 'H':
            snprintf(num, sizeof(num), "%02ld", static_cast<long>(GetHours()));
            out += num;
            break;
        case 'M':
            snprintf(num, sizeof(num), "%02ld", static_cast<long>(GetMinutes()));
            out += num;
            break;
        case 'S':
            snprintf(num, sizeof(num), "%02ld", static_cast<long>(GetSeconds()));
            out += num;
            break;
        // A lone % at the end is kept. Returning here stops the increments below from stepping
        // past the terminator.
        case '\0':
            out += '%';
            return out;
        default:
            out += '%';
            out += p[1];
            break;
        }
        // Skips the code letter; the loop's own increment then moves on.
        ++p;
    }
    return out;
}

CString CTimeSpan::Format(UINT nFormatID) const
{
    CString fmt;
    fmt.LoadString(nFormatID);
    return Format(fmt);
}
