// The trace log shown in a window of its own, one tree item per line, for
// watching a run as it happens. Any thread may write; the lines reach the tree
// on the thread that built the sink, which must run a message loop.
#pragma once
#include <windows.h>
#include <list>
#include <string>
#include "CLogSink.h"

class CLogWindowSink : public CLogSink
{
public:
    explicit CLogWindowSink(int lineLimit);
    ~CLogWindowSink() override;
    CLogWindowSink(const CLogWindowSink&) = delete;
    CLogWindowSink& operator=(const CLogWindowSink&) = delete;

    int Flush() override { return 0; }
    int Write(const std::string& text) override;  // 0; never waits for the window
    int SetBufferSize(int size) override;         // the most lines the tree keeps
    void SetEnabled(BOOL on) override { m_bEnabled = on; }
    BOOL IsEnabled() override { return m_bEnabled; }

private:
    enum { WM_LOG_LINES = WM_USER + 1 };

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void ShowQueuedLines();

    BOOL m_bFirstWrite;
    int m_nLineLimit;
    std::list<std::string> m_queue;
    CRITICAL_SECTION m_lock;
    HWND m_hWnd;
    HWND m_hTree;
    BOOL m_bEnabled;
};
