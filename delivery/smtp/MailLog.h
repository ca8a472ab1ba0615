#pragma once
#include <afx.h>

// The mail classes' trace lines; the program points this at its trace log.
enum { MAIL_LOG_ERROR = 0, MAIL_LOG_WARNING = 1, MAIL_LOG_INFO = 2 };
using MailLogSink = void (*)(int level, const CString& line);
extern MailLogSink g_pfnMailLog;
void MailLog(int level, const CString& line);
