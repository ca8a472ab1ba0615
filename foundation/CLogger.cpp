/*
 * Builds log lines and passes them to one sink. LogLine drops lines above the threshold, then
 * composes level name, time and message through FormatString; WriteRaw skips both the threshold
 * and the prefix. FormatString and LogLine share m_szFormat and m_strScratch, so they work under
 * m_lock, which is recursive because LogLine already holds it when it calls FormatString.
 * WriteModuleInfo reads a module's version resource and reports it through WriteRaw.
 */
#include "CLogger.h"

#include <stdio.h>
#include <vector>

// The logger starts out owning pSink and deletes it in the destructor; a caller that keeps
// ownership has to clear m_bOwnsSink.
CLogger::CLogger(CLogSink* pSink, int nThreshold, int nTrace)
    : m_pSink(pSink),
      m_nThreshold(nThreshold),
      m_nTrace(nTrace),
      m_bAutoFlush(1),
      m_strTimeFormat("%02u:%02u:%02u ms:%03u"),
      m_strLineFormat("Process : %#06x : Thread : %#04x : Time : %s : Level : %12s : Message : %s\n"),
      m_bOwnsSink(1),
      m_bTimeStamps(1)
{
    m_szFormat[0] = '\0';
}

CLogger::~CLogger()
{
    if (m_pSink) {
        m_pSink->Flush();
        if (m_bOwnsSink)
            delete m_pSink;
    }
}

// The CRT's formatter, so that "%I64d" and "%#06x" come out as the program
// has always written them; cut at the buffer (8191 characters and the NUL).
std::string CLogger::FormatV(const char* format, va_list args)
{
    // The caller must hold m_lock, as the buffer is shared. _vsnprintf returns a negative number
    // when the text does not fit: 9000 characters give n < 0, so n becomes 8191 and the NUL goes
    // into the last element.
    int n = _vsnprintf(m_szFormat, kFormatBufferSize - 1, format, args);
    if (n < 0 || n >= kFormatBufferSize - 1)
        n = kFormatBufferSize - 1;
    m_szFormat[n] = '\0';
    return std::string(m_szFormat, n);
}

std::string CLogger::FormatString(const char* format, ...)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    va_list args;
    va_start(args, format);
    // The text is copied out of the shared buffer while the lock is held, before another call can
    // overwrite it.
    std::string result = FormatV(format, args);
    va_end(args);
    return result;
}

// Reached for levels other than the three LogLine names itself; a derived class overrides it to
// name its own.
std::string CLogger::GetLevelName(int)
{
    return " LOG NOT IMPLEMENTED CATEGORY : ";
}

int CLogger::LogLine(int level, const std::string& text)
{
    // Lower numbers are more severe: a threshold of 1 passes errors (0) and warnings (1) and drops
    // information (2).
    if (level > m_nThreshold)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::string levelName;
    switch (level) {
    case LOG_ERROR: levelName = "LOG ERROR"; break;
    case LOG_WARNING: levelName = "LOG WARNING"; break;
    case LOG_INFO: levelName = "LOG INFO"; break;
    default:
        // The name is copied to levelName because m_strScratch is reused for the time just below.
        m_strScratch = GetLevelName(level);
        levelName = m_strScratch;
        break;
    }
    if (m_bTimeStamps) {
        SYSTEMTIME st;
        ::GetLocalTime(&st);
        // The arguments must match m_strTimeFormat in number and type. With the initial format,
        // 9:05:07 and 42 milliseconds give "09:05:07 ms:042".
        m_strScratch = FormatString(m_strTimeFormat.c_str(), (unsigned)st.wHour, (unsigned)st.wMinute,
                                    (unsigned)st.wSecond, (unsigned)st.wMilliseconds);
    } else {
        m_strScratch.clear();
    }
    // The message is an argument, not part of the format, so percent signs in it come out
    // unchanged. With the initial format, process 300 prints as 0x012c and "LOG ERROR" gets three
    // leading blanks to fill 12 places.
    std::string line = FormatString(m_strLineFormat.c_str(), (unsigned)::GetCurrentProcessId(),
                                    (unsigned)::GetCurrentThreadId(), m_strScratch.c_str(),
                                    levelName.c_str(), text.c_str());
    if (m_pSink) {
        m_pSink->Write(line);
        if (m_bAutoFlush)
            m_pSink->Flush();
    }
    return 0;
}

// The caller must hold m_lock, so that the write and its flush are not split by another thread's
// line.
void CLogger::WriteRawLocked(const std::string& line)
{
    if (!m_pSink)
        return;
    m_pSink->Write(line);
    if (m_bAutoFlush)
        m_pSink->Flush();
}

void CLogger::WriteRaw(CString text)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Built from the stored length without FormatV, so the buffer's size does not limit a raw
    // line.
    std::string line(text.GetString(), text.GetLength());
    line += '\n';
    WriteRawLocked(line);
}

void CLogger::WriteSeparator()
{
    WriteRaw("-----------------------------------");
}

void CLogger::EnableSink(BOOL on)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_pSink)
        m_pSink->SetEnabled(on);
}

BOOL CLogger::IsSinkEnabled()
{
    return m_pSink ? m_pSink->IsEnabled() : FALSE;
}

// The FALSE returns all come before the first line is written. Each line takes the lock on its
// own, so lines of other threads may fall between the four.
BOOL CLogger::WriteModuleInfo(CString modulePath)
{
    DWORD dummy = 0;
    DWORD size = ::GetFileVersionInfoSizeA(modulePath, &dummy);
    if (size == 0)
        return FALSE;
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoA(modulePath, 0, size, block.data()))
        return FALSE;
    DWORD* pTranslation = NULL;
    UINT len = 0;
    if (!::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pTranslation),
                          &len) ||
        len < sizeof(DWORD))
        return FALSE;
    // The resource stores the language word first, but the key wants it in the upper half.
    // Language 0x0409 with code page 0x04B0 reads as 0x04B00409 and becomes 040904b0. Only the
    // first translation is used.
    DWORD translation = MAKELONG(HIWORD(*pTranslation), LOWORD(*pTranslation));

    auto versionString = [&](const char* name) {
        // The fixed part of the key takes 25 characters, which leaves 38 for the name; the two
        // names used have 11 each.
        char key[64];
        sprintf(key, "\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(translation), name);
        char* value = NULL;
        UINT valueLen = 0;
        // The returned pointer lies inside block, so the text is copied into a CString. A missing
        // string gives an empty one, and its line is still written.
        if (::VerQueryValueA(block.data(), key, reinterpret_cast<void**>(&value), &valueLen) && value)
            return CString(value);
        return CString();
    };
    CString fixedText;
    VS_FIXEDFILEINFO* pFixed = NULL;
    // Each half holds two 16-bit parts: 0x00020001 and 0x00000003 give "2,1,0,3". Without this
    // block the text stays empty.
    if (::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&pFixed), &len) && pFixed &&
        len >= sizeof(VS_FIXEDFILEINFO))
        fixedText.Format("%u,%u,%u,%u", HIWORD(pFixed->dwFileVersionMS), LOWORD(pFixed->dwFileVersionMS),
                         HIWORD(pFixed->dwFileVersionLS), LOWORD(pFixed->dwFileVersionLS));

    CString line;
    line.Format("Module name: %s", modulePath.GetString());
    WriteRaw(line);
    line.Format("Module Version: %s", versionString("FileVersion").GetString());
    WriteRaw(line);
    line.Format("Product Name: %s", versionString("ProductName").GetString());
    WriteRaw(line);
    line.Format("Fixed Module Version: %s", fixedText.GetString());
    WriteRaw(line);
    return TRUE;
}
