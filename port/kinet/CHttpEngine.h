// One HTTP or HTTPS download into a local file, run on a worker thread.
//
// The caller fills the public members, names the window that receives the
// progress messages and calls StartDownload. While the download runs the
// running event is set; when it ends the running event is reset, and the
// stop event is then set when the download failed or was stopped. Setting the
// stop event from outside stops a running download.
//
// A download counts only with status 200 and the whole body (as long as its
// Content-Length says, when it says). The body is written under a temporary
// name beside the local file and moved in place only then, so a failed
// download never leaves a part of a file under the real name. Certificate
// errors are failures, a redirect from https to http is refused, and schemes
// other than http and https are not fetched.
#pragma once
#include <windows.h>

#include <afx.h>

#include <thread>

#include "CEventEx.h"

// Messages to the parent window; WPARAM unused. The text of a status message
// lives only for the duration of the (synchronous) send.
#define WM_HTTP_STATUS_HOST (0x5F4)  // LPARAM: const char*, may name the server
#define WM_HTTP_STATUS (0x5F5)       // LPARAM: const char*
#define WM_HTTP_PROGRESS (0x5F6)     // LPARAM: percent 0-100
#define WM_HTTP_RESET (0x5F7)        // progress range back to 0-100

class CHttpEngine
{
public:
    CHttpEngine();
    // Stops a download that still runs and waits for its thread.
    ~CHttpEngine();
    CHttpEngine(const CHttpEngine&) = delete;
    CHttpEngine& operator=(const CHttpEngine&) = delete;

    void SetParentWindow(HWND hWnd) { m_hParent = hWnd; }
    // FALSE when a download of this object already ran or the thread cannot
    // be started (the stop event is then set).
    BOOL StartDownload();

    // Time-outs of every download started afterwards, in milliseconds.
    static void SetTimeouts(DWORD dwConnect, DWORD dwReceive);

    CString m_strUrl;
    CString m_strLocalFile;
    CString m_strName;  // shown in the status texts
    int m_nMode;        // 1: fetch the URL into the local file
    CEventEx m_evStop;
    CEventEx m_evRunning;

private:
    void Run();
    BOOL Download();
    void Status(UINT message, const CString& text);
    void Progress(int percent);
    static void ApplyTimeouts(void* hInternet);

    HWND m_hParent;
    std::thread m_thread;
    BOOL m_bStarted;
    static DWORD s_dwConnectTimeout;
    static DWORD s_dwReceiveTimeout;
};
