// The trace log's file: opened write-through and emptied when created; text
// is gathered in a buffer until it is flushed.
#pragma once
#include <windows.h>
#include <string>
#include "CLogSink.h"

class CLogFileSink : public CLogSink
{
public:
    // Throws std::string("Error Opening file") when the file cannot be created.
    CLogFileSink(const std::string& path, int bufferSize);
    ~CLogFileSink() override;  // does not flush: the owner flushes first
    CLogFileSink(const CLogFileSink&) = delete;
    CLogFileSink& operator=(const CLogFileSink&) = delete;

    int Flush() override;
    int Write(const std::string& text) override;
    int SetBufferSize(int size) override;
    void SetEnabled(BOOL on) override { m_bEnabled = on; }
    BOOL IsEnabled() override { return m_bEnabled; }

private:
    HANDLE m_hFile;
    int m_nBufferSize;
    char* m_pBuffer;
    int m_nUsed;
    BOOL m_bEnabled;
};
