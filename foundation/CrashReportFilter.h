// The unhandled-exception filter: on the first fault of any thread it writes
// a plain-text report (KERRORLOG.TXT) and a minidump (KCRASH.DMP) into the
// user's crash folder (see CrashReportFolder.h), then starts KCrash.exe from
// the program folder with the program's file name as its argument.
// Install once at start-up: SetUnhandledExceptionFilter(CrashReportFilter).
//
// Everything on the report path uses raw file calls and fixed buffers: the
// heap or the class library may be what just broke.
#pragma once
#include <windows.h>

// 0: search on (the system or a debugger handles the exception); 1: handled,
// the process ends.
LONG WINAPI CrashReportFilter(EXCEPTION_POINTERS* pExceptionInfo);

// Formats into the static report buffer (at most 1,024 characters per call),
// writing the pending text first when the buffer is nearly full.
void ReportPrintf(HANDLE hFile, LPCSTR lpszFormat, ...);
void ReportFlush(HANDLE hFile);

// "an Access Violation" and so on; "an Unknown exception type" otherwise.
LPCSTR GetExceptionText(DWORD dwCode);

// The Windows name ("unknown Windows version" when not recognised) and
// "major.minor.build". FALSE for a NULL argument or when the version cannot be
// read. Buffers of at least 64 characters.
BOOL GetWindowsName(LPSTR lpszName, LPSTR lpszVersion);
// The same from given version information.
BOOL GetWindowsNameFromVersion(const OSVERSIONINFOA* pInfo, LPSTR lpszName, LPSTR lpszVersion);

// "month/day/year hh:mm:ss" in local time, seconds rounded down to even as a
// DOS time keeps them; empty when the time cannot be converted.
void FormatFileTime(LPSTR lpszOut, FILETIME ft);

// A normal minidump of this process. Without exception pointers it raises a
// breakpoint and dumps from that exception, so the dump still has a context.
BOOL WriteMiniDump(HANDLE hFile, EXCEPTION_POINTERS* pExceptionInfo);

// The 32-bit words from dwStack up to dwStackTop (at most 3,072 of them), four
// a line with their characters.
void ReportStack(HANDLE hFile, DWORD_PTR dwStack, DWORD_PTR dwStackTop);
// Every executable image mapped into the process, in address order.
void ReportModules(HANDLE hFile);

// Tests replace the debugger check (IsDebuggerPresent by default); returns the
// previous one. NULL restores the default.
typedef BOOL(WINAPI* CrashDebuggerProbe)();
CrashDebuggerProbe SetCrashDebuggerProbe(CrashDebuggerProbe pfnProbe);
