// Appends printf-style lines to a plain-text status file, each optionally
// behind a fixed prefix and a time stamp. The file is opened and closed for
// every line, so it is complete after each call and can be read meanwhile.
// Any thread may write; set the path and switch the log on before they do.
#pragma once
#include <windows.h>
#include <afx.h>

class CSAStatusLog
{
public:
    CSAStatusLog();
    ~CSAStatusLog();

    // 1 when the line was written or the log is switched off; 0 when there is
    // no file, the format is not a readable text, or the file cannot be opened.
    int StatusOut(const char* format, ...);
    void InitFullPath(const char* path);
    void Enable(BOOL bEnable);

    enum { kLineSize = 3000 };

    char m_szLine[kLineSize];  // the line being written
    CString m_strPrefix;       // written first, then " : ", when m_bPrefix
    CString m_strFilePath;     // empty: no file
    CRITICAL_SECTION m_Lock;
    BOOL m_bEnabled;
    BOOL m_bTimeStamp;  // the local date and time, then " : ", before the text
    BOOL m_bPrefix;

private:
    CSAStatusLog(const CSAStatusLog&) = delete;
    CSAStatusLog& operator=(const CSAStatusLog&) = delete;
};
