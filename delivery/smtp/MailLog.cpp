/*
 * Passes trace lines to the installed sink and drops them while none is set.
 */
#include "MailLog.h"

MailLogSink g_pfnMailLog = NULL;

void MailLog(int level, const CString& line)
{
    if (g_pfnMailLog != NULL)
        g_pfnMailLog(level, line);
}
