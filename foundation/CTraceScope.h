// Opened at the start of a traced method: an indented " ENTER" line now and a
// " LEAVE" line at the end, when the logger's trace flag is on. The indentation
// follows one depth shared by all threads.
#pragma once
#include <windows.h>
#include <afx.h>
#include <string>

class CLogger;

class CTraceScope
{
public:
    enum { kFormatBufferSize = 8192 };

    CTraceScope(CLogger* pLogger, const char* name);
    CTraceScope(CLogger* pLogger, const std::string& name);
    ~CTraceScope();
    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;

    int Log(int level, const std::string& text);
    std::string FormatString(const char* format, ...);

    // Each value becomes a raw line of its own while the scope is active.
    CTraceScope& operator<<(int value);
    CTraceScope& operator<<(long value);
    CTraceScope& operator<<(__int64 value);
    CTraceScope& operator<<(double value);
    CTraceScope& operator<<(const std::string& text);
    CTraceScope& operator<<(const char* text);
    CTraceScope& operator<<(const CString& text);

    static LONG GetTraceDepth();

private:
    void Enter(CLogger* pLogger, const std::string& name);
    void Append(const std::string& text);

    std::string m_strLabel;
    CLogger* m_pLogger;
    char m_szFormat[kFormatBufferSize];
};
