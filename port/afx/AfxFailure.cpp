// Failures no caller can catch: the log seam, the one report of an exception
// stopped at a callback's edge, and the crash report for what ends the program
// (std::terminate, a pure virtual call).
#include "afxwin.h"
#include "afxwndstate.h"

#include <cxxabi.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <exception>
#include <typeinfo>

namespace {

std::atomic<AFX_LOG_SINK> g_pfnLogSink{NULL};

// A report box is up on this thread.
thread_local bool t_bReporting = false;

// What the unhandled-exception filter sees for a failure that ends the program.
const DWORD kFatalFailureCode = 0xE0AF0001;

void DefaultLogSink(LPCSTR lpszLine)
{
    ::OutputDebugStringA(lpszLine);
    ::OutputDebugStringA("\n");
    HANDLE hErr = ::GetStdHandle(STD_ERROR_HANDLE);
    if (hErr != NULL && hErr != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(hErr, lpszLine, (DWORD)lstrlenA(lpszLine), &written, NULL);
        ::WriteFile(hErr, "\r\n", 2, &written, NULL);
    }
}

// The text of the exception being handled; FALSE for a CUserException.
BOOL DescribeCurrentException(CString& text)
{
    if (!std::current_exception()) {
        text = "Internal application error.";
        return TRUE;
    }
    try {
        throw;
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    } catch (CException* e) {
        char buf[512] = "";
        if (!e->GetErrorMessage(buf, sizeof(buf)) || buf[0] == '\0')
            lstrcpynA(buf, "Internal application error.", sizeof(buf));
        e->Delete();
        text = buf;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "Internal application error.";
    }
    return TRUE;
}

// Hands the failure to the program's unhandled-exception filter (its crash
// report), then ends the process.
[[noreturn]] void FatalFailure(LPCSTR lpszWhat)
{
    AfxLog("The program ends: %s", lpszWhat);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = kFatalFailureCode;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = __builtin_return_address(0);
    CONTEXT context = {};
    ::RtlCaptureContext(&context);
    EXCEPTION_POINTERS pointers = {&record, &context};
    LPTOP_LEVEL_EXCEPTION_FILTER pFilter = ::SetUnhandledExceptionFilter(NULL);
    ::SetUnhandledExceptionFilter(pFilter);
    if (pFilter != NULL)
        pFilter(&pointers);
    ::TerminateProcess(::GetCurrentProcess(), kFatalFailureCode);
    abort();
}

void OnTerminate()
{
    CString text = "std::terminate";
    if (std::current_exception()) {
        try {
            CString what;
            DescribeCurrentException(what);
            text = "an exception nothing caught: " + what;
        } catch (...) {
        }
    }
    FatalFailure(text);
}

void __cdecl OnPureCall()
{
    FatalFailure("a pure virtual function was called");
}

// Before any program code runs, in the module every program shares.
struct InstallFatalHandlers
{
    InstallFatalHandlers()
    {
        std::set_terminate(OnTerminate);
        _set_purecall_handler(OnPureCall);
    }
} s_installFatalHandlers;

}  // namespace

AFX_LOG_SINK AfxSetLogSink(AFX_LOG_SINK pfnSink)
{
    return g_pfnLogSink.exchange(pfnSink);
}

void AfxLog(LPCSTR lpszFormat, ...)
{
    char line[1024];
    va_list args;
    va_start(args, lpszFormat);
    vsnprintf(line, sizeof(line), lpszFormat, args);
    va_end(args);
    AFX_LOG_SINK pfnSink = g_pfnLogSink.load();
    (pfnSink != NULL ? pfnSink : DefaultLogSink)(line);
}

void AFXAPI AfxReportCaughtException(LPCSTR lpszWhere)
{
    CString text;
    if (!DescribeCurrentException(text))
        return;
    AfxLog("%s failed: %s", lpszWhere, text.GetString());
    if (t_bReporting)
        return;
    t_bReporting = true;
    CString report;
    report.Format("%s\n\n(%s)", text.GetString(), lpszWhere);
    try {
        AfxMessageBox(report, MB_OK | MB_ICONSTOP);
    } catch (...) {
        AfxLog("The failure could not be shown.");
    }
    t_bReporting = false;
}

CString AfxTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), NULL, NULL, &status);
    CString name = status == 0 && demangled != NULL ? demangled : type.name();
    free(demangled);
    int colons = name.ReverseFind(':');
    return colons >= 0 ? name.Mid(colons + 1) : name;
}

void AfxReportMessageException(HWND hWnd, UINT message, LPCSTR lpszStage)
{
    CString className;
    if (CWnd* pWnd = CWnd::FromHandlePermanent(hWnd)) {
        className = AfxTypeName(typeid(*pWnd));
    } else {
        char name[256] = "";
        ::GetClassNameA(hWnd, name, sizeof(name));
        className = name;
    }
    CString where;
    where.Format("%s, message 0x%04X", className.GetString(), message);
    if (lpszStage != NULL)
        where += CString(", ") + lpszStage;
    AfxReportCaughtException(where);
}
