// Output of the trace log: a file or a window takes whole lines of text.
#pragma once
#include <windows.h>
#include <string>

class CLogSink
{
public:
    virtual ~CLogSink() {}
    virtual int Flush() = 0;                          // 0
    virtual int Write(const std::string& text) = 0;  // the text carries its own line end
    virtual int SetBufferSize(int size) = 0;         // 0
    virtual void SetEnabled(BOOL on) = 0;
    virtual BOOL IsEnabled() = 0;
};
