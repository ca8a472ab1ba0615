/*
 * Formats each status line into one member buffer and appends it to the file set beforehand.
 * StatusOut returns early for a missing path, a switched-off log or an unreadable format; after
 * that the lock covers the shared buffer and the whole open, write and close, so lines from
 * several threads do not mix.
 */
#include "CSAStatusLog.h"

#include <stdarg.h>
#include <stdio.h>
#include <time.h>

namespace {

// A format the caller got from somewhere else may point nowhere; its end
// must be readable before vsnprintf walks it.
bool IsReadableText(const char* text)
{
    if (text == NULL)
        return false;
    MEMORY_BASIC_INFORMATION info;
    const char* p = text;
    for (;;) {
        // Guard pages are refused too: touching one would raise an exception.
        if (::VirtualQuery(p, &info, sizeof(info)) == 0 || info.State != MEM_COMMIT ||
            (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0)
            return false;
        // One query describes a run of pages alike in state and protection, so the bytes up to end
        // can be read; text running past it takes p into the next region and a new query.
        const char* end = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        for (; p < end; ++p) {
            if (*p == '\0')
                return true;
        }
    }
}

}  // namespace

CSAStatusLog::CSAStatusLog() : m_bEnabled(FALSE), m_bTimeStamp(FALSE), m_bPrefix(FALSE)
{
    m_szLine[0] = '\0';
    ::InitializeCriticalSection(&m_Lock);
}

CSAStatusLog::~CSAStatusLog()
{
    ::DeleteCriticalSection(&m_Lock);
}

void CSAStatusLog::InitFullPath(const char* path)
{
    m_strFilePath = path != NULL ? path : "";
}

void CSAStatusLog::Enable(BOOL bEnable)
{
    m_bEnabled = bEnable;
}

int CSAStatusLog::StatusOut(const char* format, ...)
{
    if (m_strFilePath.IsEmpty())
        return 0;
    // Comes after the path check, so a log without a path returns 0 even when switched off.
    if (!m_bEnabled)
        return 1;
    if (!IsReadableText(format))
        return 0;

    int result = 0;
    ::EnterCriticalSection(&m_Lock);
    va_list args;
    va_start(args, format);
    // Cut to fit with its terminator; vsnprintf always ends the buffer.
    vsnprintf(m_szLine, sizeof(m_szLine), format, args);
    va_end(args);
    m_szLine[sizeof(m_szLine) - 1] = '\0';

    FILE* file = fopen(m_strFilePath, "a");
    if (file != NULL) {
        if (m_bPrefix)
            fprintf(file, "%s : ", m_strPrefix.GetString());
        if (m_bTimeStamp) {
            char stamp[64] = "";
            time_t now = time(NULL);
            struct tm* local = localtime(&now);
            if (local != NULL)
                strftime(stamp, sizeof(stamp), "%m/%d/%Y %H:%M:%S", local);
            fprintf(file, "%s : ", stamp);
        }
        fprintf(file, "%s\n", m_szLine);
        fclose(file);
        result = 1;
    }
    ::LeaveCriticalSection(&m_Lock);
    return result;
}
