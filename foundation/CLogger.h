// The trace log: filters lines by level, prefixes them with process, thread,
// time and level, and hands them to its sink. Lines from several threads stay
// whole: formatting and writing happen under one lock.
#pragma once
#include <windows.h>
#include <afx.h>
#include <mutex>
#include <string>
#include "CLogSink.h"

class CLogger
{
public:
    enum LogLevel { LOG_ERROR = 0, LOG_WARNING = 1, LOG_INFO = 2 };
    enum { kFormatBufferSize = 8192 };

    CLogger(CLogSink* pSink, int nThreshold, int nTrace);
    virtual ~CLogger();
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    int Log(int level, const char* text) { return LogLine(level, text ? text : ""); }
    int LogLine(int level, const std::string& text);  // 0
    std::string FormatString(const char* format, ...);
    void WriteRaw(CString text);
    void WriteSeparator();
    void EnableSink(BOOL on);
    BOOL IsSinkEnabled();
    BOOL IsTraceEnabled() const { return m_nTrace; }
    BOOL WriteModuleInfo(CString modulePath);
    virtual std::string GetLevelName(int level);

    CLogSink* m_pSink;
    int m_nThreshold;        // a line passes when its level is at most this
    int m_nTrace;            // scopes write only when this is 1 or more
    BYTE m_bAutoFlush;
    std::string m_strTimeFormat;  // hour, minute, second, millisecond
    std::string m_strLineFormat;  // process, thread, time, level name, message
    BYTE m_bOwnsSink;
    BYTE m_bTimeStamps;

private:
    std::string FormatV(const char* format, va_list args);
    void WriteRawLocked(const std::string& line);

    char m_szFormat[kFormatBufferSize];
    std::string m_strScratch;
    std::recursive_mutex m_lock;
};
