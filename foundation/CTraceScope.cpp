/*
 * Logs an indented line when a scope opens and another when it is destroyed, with one process-wide
 * counter giving the depth. Enter sets m_pLogger last, and from then on the pointer marks the
 * scope as active: without it Log, the << operators and the destructor write nothing. The logger
 * is not owned and must outlive the scope.
 */
#include "CTraceScope.h"

#include <stdio.h>
#include "CLogger.h"

static volatile LONG g_nTraceDepth = 0;

LONG CTraceScope::GetTraceDepth()
{
    // Exchanging 0 for 0 changes nothing and serves as an atomic read.
    return ::InterlockedCompareExchange(&g_nTraceDepth, 0, 0);
}

CTraceScope::CTraceScope(CLogger* pLogger, const char* name) : m_pLogger(NULL)
{
    m_szFormat[0] = '\0';
    Enter(pLogger, name ? name : "");
}

CTraceScope::CTraceScope(CLogger* pLogger, const std::string& name) : m_pLogger(NULL)
{
    m_szFormat[0] = '\0';
    Enter(pLogger, name);
}

void CTraceScope::Enter(CLogger* pLogger, const std::string& name)
{
    // Tracing is decided once, here. The destructor goes by m_pLogger instead, so the depth stays
    // balanced even if the trace flag changes meanwhile.
    if (!pLogger || !pLogger->IsSinkEnabled() || pLogger->m_nTrace < 1)
        return;
    LONG depth = GetTraceDepth();
    // Two spaces per level: depth 2 and the name "Load" give four spaces, "Load" and a space. A
    // negative depth is taken as 0, since the cast would turn it into a huge count.
    m_strLabel.assign(static_cast<size_t>(depth > 0 ? depth : 0) * 2, ' ');
    m_strLabel += name;
    m_strLabel += ' ';
    pLogger->LogLine(CLogger::LOG_INFO, m_strLabel + " ENTER");
    ::InterlockedIncrement(&g_nTraceDepth);
    m_pLogger = pLogger;
}

CTraceScope::~CTraceScope()
{
    if (!m_pLogger)
        return;
    m_pLogger->LogLine(CLogger::LOG_INFO, m_strLabel + " LEAVE");
    ::InterlockedDecrement(&g_nTraceDepth);
}

int CTraceScope::Log(int level, const std::string& text)
{
    if (!m_pLogger)
        return 0;
    return m_pLogger->LogLine(level, m_strLabel + text);
}

std::string CTraceScope::FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = _vsnprintf(m_szFormat, kFormatBufferSize - 1, format, args);
    va_end(args);
    // A cut text returns a negative count and one that just fits leaves no terminator; both end
    // with the zero in the last byte, at index 8191.
    if (n < 0 || n >= kFormatBufferSize - 1)
        n = kFormatBufferSize - 1;
    m_szFormat[n] = '\0';
    // Returned as a copy, because the next call on this scope reuses m_szFormat.
    return std::string(m_szFormat, n);
}

void CTraceScope::Append(const std::string& text)
{
    if (m_pLogger)
        m_pLogger->WriteRaw(CString(text.c_str(), static_cast<int>(text.size())));
}

CTraceScope& CTraceScope::operator<<(int value)
{
    Append(FormatString("%i", value));
    return *this;
}

CTraceScope& CTraceScope::operator<<(long value)
{
    Append(FormatString("%d", value));
    return *this;
}

CTraceScope& CTraceScope::operator<<(__int64 value)
{
    Append(FormatString("%I64d", value));
    return *this;
}

CTraceScope& CTraceScope::operator<<(double value)
{
    Append(FormatString("%f", value));
    return *this;
}

CTraceScope& CTraceScope::operator<<(const std::string& text)
{
    Append(text);
    return *this;
}

CTraceScope& CTraceScope::operator<<(const char* text)
{
    // A null text still writes a raw line, an empty one, while the scope is active.
    Append(text ? text : "");
    return *this;
}

CTraceScope& CTraceScope::operator<<(const CString& text)
{
    Append(std::string(text.GetString(), text.GetLength()));
    return *this;
}
