/*
 * Runs FTP connection tests and uploads on a worker thread while the calling thread serves a
 * progress dialog. CheckConnection and UploadFiles create the dialog, set the running event and
 * start the worker, which opens session and connection, leaves its results in members and clears
 * the event last. The connect itself runs on a further thread so that it can be timed out. Logoff
 * waits for the worker, then frees handles and dialogs; it has to come before another start, which
 * would overwrite the thread pointer. The log has its own lock.
 */
#include "CFTPEngine.h"

#include <afxthread.h>

#include "FTPModule.h"

namespace {

// WinINet's status codes that become status lines.
struct StatusLine
{
    DWORD dwStatus;
    UINT nID;
};
const StatusLine kStatusLines[] = {
    {INTERNET_STATUS_RESOLVING_NAME, 104},
    {INTERNET_STATUS_NAME_RESOLVED, 105},
    {INTERNET_STATUS_CONNECTING_TO_SERVER, 106},
    {INTERNET_STATUS_CONNECTED_TO_SERVER, 103},
};

const DWORD kTimeoutError = 1460;  // ERROR_TIMEOUT

// Waits for a thread while the calling thread's windows stay served: the
// worker sets their texts by messages.
void WaitPumping(HANDLE hThread)
{
    for (;;) {
        // With one handle, WAIT_OBJECT_0 + 1 means that messages are waiting; any other result,
        // the thread's end or a failed wait, ends the loop.
        DWORD rc = ::MsgWaitForMultipleObjects(1, &hThread, FALSE, INFINITE, QS_ALLINPUT);
        if (rc != WAIT_OBJECT_0 + 1)
            return;
        MSG msg;
        while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                ::WaitForSingleObject(hThread, INFINITE);
                return;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

}  // namespace

CFTPEngine::CFTPEngine()
    : m_bConnectionOK(FALSE),
      m_bFailed(FALSE),
      m_hSession(NULL),
      m_hConnection(NULL),
      m_hFile(NULL),
      m_pfnPrevCallback(NULL),
      m_pThread(NULL),
      m_dwConnectError(0),
      m_bDownload(FALSE),
      m_hPrevResource(AfxGetResourceHandle()),
      m_nLastResult(0),
      m_nRunTotal(0),
      m_nRunSent(0),
      m_nSampleBytes(0),
      m_dwRunStartTick(0),
      m_dwSampleTick(0),
      m_dwUpdateTick(0),
      m_dwAttemptStartTick(0),
      m_dwPercentTick(0),
      m_nThreadPriority(THREAD_PRIORITY_BELOW_NORMAL),
      m_nRetryCountdown(60),
      m_nCountdownTick(1000),
      m_dwDisplayPeriod(1000),
      m_nWorstResult(0),
      m_bOverwriteUnanswered(FALSE)
{
    m_log.SetMaxLength(8000);
    m_log.Empty();
    _Initialize();
}

CFTPEngine::~CFTPEngine()
{
    Logoff();
}

HINSTANCE CFTPEngine::ResourceModule()
{
    return FTPModule();
}

CString CFTPEngine::LoadFTPString(UINT nID)
{
    return FTPString(nID);
}

// Only overwrites the handles and the thread pointer, so Logoff must have released them before.
// Settings, direction and m_bConnectionOK are lost as well: read the test's result before Logoff
// and set the settings again after it. The last error, the last result and the log survive.
void CFTPEngine::_Initialize()
{
    m_hSession = NULL;
    m_hConnection = NULL;
    m_hFile = NULL;
    m_pThread = NULL;
    m_pfnPrevCallback = NULL;
    m_bDownload = FALSE;
    m_bConnectionOK = FALSE;
    m_dwConnectError = 0;
    m_csConnectResponse.Empty();
    m_settings._Initialize();
    m_evRunning.Reset();
    m_evCancel.Reset();
    m_nThreadPriority = THREAD_PRIORITY_BELOW_NORMAL;
}

void CFTPEngine::SetSettings(CFTPSettings& settings)
{
    m_settings = settings;
}

void CFTPEngine::SetDownload(int bDownload)
{
    m_bDownload = bDownload;
}

// TRUE only says that the test has started. The outcome is in m_bConnectionOK once m_evRunning is
// clear; until then the caller has to keep serving messages, because the worker sets the dialog's
// text.
int CFTPEngine::CheckConnection()
{
    if (!m_dlgConnecting.Create(NULL, &m_evCancel))
        return FALSE;
    m_dlgConnecting.CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
    m_dlgConnecting.ShowWindow(SW_SHOW);
    // Set before the start, as the worker clears it: a fast worker could otherwise finish first
    // and leave the event set for good.
    m_evRunning.Set();
    if (!StartWorker(_CheckThread)) {
        m_evRunning.Reset();
        return FALSE;
    }
    return TRUE;
}

int CFTPEngine::UploadFiles(HWND hWndParent)
{
    if (!m_dlgUpload.Create(NULL, &m_evCancel))
        return FALSE;
    m_dlgUpload.CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
    m_dlgUpload.ShowWindow(SW_SHOW);
    m_evRunning.Set();
    m_bFailed = FALSE;
    m_nLastResult = 0;
    if (!StartWorker(_TransferThread)) {
        m_evRunning.Reset();
        return FALSE;
    }
    // When the worker has cleared the event, m_bFailed is already final. The dialog stays open
    // until Logoff.
    RunModelLoop(hWndParent, m_dlgUpload.GetSafeHwnd());
    return !m_bFailed;
}

int CFTPEngine::Login(int, int)
{
    return StartWorker(_TransferThread);
}

BOOL CFTPEngine::StartWorker(AFX_THREADPROC pfnProc)
{
    // Started suspended so that auto-delete is off and m_pThread is stored before the thread can
    // run. An auto-deleted thread object would take away the handle that the waits use.
    CWinThread* pThread = AfxBeginThread(pfnProc, this, m_nThreadPriority, 0, CREATE_SUSPENDED);
    if (pThread == NULL)
        return FALSE;
    pThread->m_bAutoDelete = FALSE;
    m_pThread = pThread;
    pThread->ResumeThread();
    return TRUE;
}

// Does not set the cancel event: it waits until the worker ends by itself. The wait comes first
// because the worker uses the handles and dialogs released below. With nothing open it does no
// harm, so the destructor can call it at any time.
void CFTPEngine::Logoff()
{
    if (m_pThread != NULL) {
        WaitPumping(m_pThread->m_hThread);
        delete m_pThread;
        m_pThread = NULL;
    }
    // Handles are closed from the inside out: file, connection, session.
    if (m_hFile != NULL)
        ::InternetCloseHandle(m_hFile);
    CloseConnection();
    m_hFile = NULL;
    if (m_dlgConnecting.GetSafeHwnd() != NULL) {
        m_evCancel.Reset();
        m_dlgConnecting.DestroyWindow();
    }
    if (m_dlgUpload.GetSafeHwnd() != NULL) {
        m_evCancel.Reset();
        m_dlgUpload.DestroyWindow();
    }
    _Initialize();
}

CString CFTPEngine::GetLastFTPError()
{
    return m_csLastError;
}

CString CFTPEngine::GetFTPLog()
{
    // The worker adds lines while the UI thread may be reading, so the text is copied under the
    // lock.
    CSingleLock lock(&m_logLock, TRUE);
    return m_log.GetText();
}

CString CFTPEngine::GetFTPError(int nResult)
{
    // Results 0 to 6 are the strings 149 to 155, so 3 gives string 152; 7 stands for the recorded
    // message and other values give an empty text.
    if (nResult >= 0 && nResult <= 6)
        return FTPString(149 + nResult);
    if (nResult == 7)
        return m_csLastError;
    return CString();
}

void CFTPEngine::RemoveFirstBS(CString& csPath)
{
    // Takes off one separator only: "//pub" becomes "/pub".
    if (!csPath.IsEmpty() && (csPath[0] == '\\' || csPath[0] == '/'))
        csPath = csPath.Mid(1);
}

UINT CFTPEngine::_TransferThread(LPVOID pParam)
{
    CFTPEngine* pThis = static_cast<CFTPEngine*>(pParam);
    pThis->TransferThread(FALSE);
    // A cancel counts as a failure even if no error was recorded. This is written before the event
    // is cleared, because the waiting thread reads it right afterwards.
    pThis->m_bFailed = pThis->m_evCancel.IsSet() || pThis->m_nLastResult != 0;
    pThis->m_evRunning.Reset();
    return 0;
}

UINT CFTPEngine::_CheckThread(LPVOID pParam)
{
    CFTPEngine* pThis = static_cast<CFTPEngine*>(pParam);
    pThis->TransferThread(TRUE);
    pThis->m_bConnectionOK = pThis->m_hConnection != NULL;
    pThis->m_evRunning.Reset();
    return 0;
}

// Passes its result back through members without a lock; OpenConnection reads them only after this
// thread has ended.
UINT CFTPEngine::_MakeConnectionThread(LPVOID pParam)
{
    CFTPEngine* pThis = static_cast<CFTPEngine*>(pParam);
    const CFTPSettings& s = pThis->m_settings;
    // Without a user name both login values are NULL, which WinINet takes as an anonymous login.
    BOOL bNamed = !s.m_csUsername.IsEmpty();
    // The engine goes along as the context value and comes back in the status callback.
    HINTERNET hConnection = ::InternetConnectA(
        pThis->m_hSession, s.m_csHost, s.m_nPort, bNamed ? (LPCSTR)s.m_csUsername : NULL,
        bNamed ? (LPCSTR)s.m_csPassword : NULL, INTERNET_SERVICE_FTP,
        s.m_bPassiveMode ? INTERNET_FLAG_PASSIVE : 0, reinterpret_cast<DWORD_PTR>(pThis));
    if (hConnection == NULL) {
        // Read first, as the calls inside LastResponse may overwrite the thread's error code.
        pThis->m_dwConnectError = ::GetLastError();
        // The server's reply is kept per thread: take it while it is there.
        pThis->m_csConnectResponse = pThis->LastResponse();
    }
    pThis->m_hConnection = hConnection;
    return 0;
}

void CALLBACK CFTPEngine::_OnStatusCallBack(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwStatus, LPVOID lpvInfo,
                                            DWORD dwInfoLength)
{
    CFTPEngine* pThis = reinterpret_cast<CFTPEngine*>(dwContext);
    // A zero context carries no engine to report to.
    if (pThis != NULL)
        pThis->OnStatusCallBack(hInternet, dwStatus, lpvInfo, dwInfoLength);
}

void CFTPEngine::OnStatusCallBack(HINTERNET, DWORD dwStatus, LPVOID lpvInfo, DWORD dwInfoLength)
{
    // Status codes outside the table are ignored.
    for (const StatusLine& line : kStatusLines) {
        if (line.dwStatus != dwStatus)
            continue;
        CString info;
        if (lpvInfo != NULL && dwInfoLength > 0) {
            const char* p = static_cast<const char*>(lpvInfo);
            DWORD n = 0;
            // Stops at the terminator or at the given length, whichever comes first, so
            // unterminated text is not overrun.
            while (n < dwInfoLength && p[n] != 0)
                n++;
            info = CString(p, static_cast<int>(n));
        }
        SetStatus(line.nID, info);
        return;
    }
}

void CFTPEngine::TransferThread(int bCheckOnly)
{
    if (!OpenConnection())
        return;
    // The connection is left open: _CheckThread takes the handle as the test's result and Logoff
    // closes it.
    if (bCheckOnly)
        return;
    if (m_bDownload) {
        AfxMessageBox("Not supported");
        return;
    }
    _DoUploadFiles();
}

// Expects no open session, as it overwrites the handle. FALSE means that an error was recorded or
// that the user cancelled, in which case none is. Cancel is looked at between the steps only.
// Apart from the timeout, failures leave the session open for CloseConnection.
BOOL CFTPEngine::OpenConnection()
{
    const CFTPSettings& s = m_settings;
    DWORD dwAccess = INTERNET_OPEN_TYPE_DIRECT;
    LPCSTR lpszProxy = NULL;
    // The system's own configuration takes precedence over the proxy from the settings.
    if (s.m_bUsePreConfig) {
        dwAccess = INTERNET_OPEN_TYPE_PRECONFIG;
    } else if (s.m_bUseFTPProxy) {
        dwAccess = INTERNET_OPEN_TYPE_PROXY;
        lpszProxy = s.m_csFTPProxy;
    }
    LPCSTR lpszAgent = AfxGetAppName();
    m_hSession = ::InternetOpenA(lpszAgent != NULL && *lpszAgent ? lpszAgent : "KelvaneFTP", dwAccess, lpszProxy,
                                 NULL, 0);
    if (m_hSession == NULL) {
        HandleThreadErrorWithLastError(110, ::GetLastError());
        return FALSE;
    }
    if (m_evCancel.IsSet())
        return FALSE;
    if (s.m_bUseFTPProxy && !s.m_csFTPProxyUsername.IsEmpty() && s.m_bFTPProxyAuth) {
        ::InternetSetOptionA(m_hSession, INTERNET_OPTION_PROXY_USERNAME, (LPVOID)(LPCSTR)s.m_csFTPProxyUsername,
                             s.m_csFTPProxyUsername.GetLength() + 1);
        ::InternetSetOptionA(m_hSession, INTERNET_OPTION_PROXY_PASSWORD, (LPVOID)(LPCSTR)s.m_csFTPProxyPass,
                             s.m_csFTPProxyPass.GetLength() + 1);
    }
    INTERNET_STATUS_CALLBACK pfnPrev = ::InternetSetStatusCallbackA(m_hSession, _OnStatusCallBack);
    if (pfnPrev == INTERNET_INVALID_STATUS_CALLBACK) {
        HandleThreadErrorWithLastError(110, ::GetLastError());
        return FALSE;
    }
    m_pfnPrevCallback = pfnPrev;
    if (m_evCancel.IsSet()) {
        RestoreCallback();
        return FALSE;
    }

    // Cleared so that values of an earlier attempt are not taken for this one's.
    m_hConnection = NULL;
    m_dwConnectError = 0;
    m_csConnectResponse.Empty();
    CWinThread* pConnect = AfxBeginThread(_MakeConnectionThread, this, m_nThreadPriority, 0, CREATE_SUSPENDED);
    if (pConnect == NULL) {
        DWORD dwError = ::GetLastError();
        RestoreCallback();
        HandleThreadErrorWithLastError(140, dwError);
        return FALSE;
    }
    pConnect->m_bAutoDelete = FALSE;
    pConnect->ResumeThread();
    // The timeout is in milliseconds. Only the connect thread is waited for, so a cancel during
    // the connect takes effect when it ends or times out.
    if (::WaitForSingleObject(pConnect->m_hThread, s.m_dwTimeout) == WAIT_TIMEOUT) {
        // Closing the session aborts the pending connect.
        ::InternetCloseHandle(m_hSession);
        m_hSession = NULL;
        ::WaitForSingleObject(pConnect->m_hThread, INFINITE);
        // The thread has ended by now and no longer touches the engine's members.
        delete pConnect;
        // The connect may have succeeded just after the timeout; the handle it left is closed
        // here.
        if (m_hConnection != NULL) {
            ::InternetCloseHandle(m_hConnection);
            m_hConnection = NULL;
        }
        m_pfnPrevCallback = NULL;
        m_csConnectResponse.Empty();
        HandleThreadErrorWithLastError(111, kTimeoutError);
        return FALSE;
    }
    delete pConnect;
    if (m_hConnection == NULL) {
        RestoreCallback();
        // The error arose on the connect thread, so this thread's GetLastError and server reply
        // would not describe it. The saved code and reply are used, with a general connect error
        // when the code is 0.
        RecordError(111, m_dwConnectError != 0 ? m_dwConnectError : ERROR_INTERNET_CANNOT_CONNECT,
                    m_csConnectResponse);
        return FALSE;
    }
    if (m_evCancel.IsSet()) {
        RestoreCallback();
        return FALSE;
    }
    return TRUE;
}

// The connection goes before the session it was opened in. Clearing the members makes a second
// call harmless.
void CFTPEngine::CloseConnection()
{
    if (m_hConnection != NULL)
        ::InternetCloseHandle(m_hConnection);
    if (m_hSession != NULL)
        ::InternetCloseHandle(m_hSession);
    m_hConnection = NULL;
    m_hSession = NULL;
    m_pfnPrevCallback = NULL;
}

// Drops the session too, since OpenConnection creates a new one. Unlike Logoff it keeps settings,
// events and dialogs, so a running worker can go on.
BOOL CFTPEngine::Reconnect()
{
    if (m_hFile != NULL) {
        ::InternetCloseHandle(m_hFile);
        m_hFile = NULL;
    }
    CloseConnection();
    return OpenConnection();
}

void CFTPEngine::RestoreCallback()
{
    if (m_pfnPrevCallback != NULL && m_hSession != NULL)
        ::InternetSetStatusCallbackA(m_hSession, m_pfnPrevCallback);
}

// Must run on the thread whose WinINet call failed. The first call, without a buffer, only asks
// for the length.
CString CFTPEngine::LastResponse()
{
    DWORD dwError = 0;
    DWORD dwLength = 0;
    ::InternetGetLastResponseInfoA(&dwError, NULL, &dwLength);
    if (dwLength == 0)
        return CString();
    CString text;
    DWORD dwSize = dwLength + 1;
    LPSTR buffer = text.GetBuffer(static_cast<int>(dwSize));
    if (!::InternetGetLastResponseInfoA(&dwError, buffer, &dwSize))
        dwSize = 0;
    // Keeps at most dwLength characters: for a reply of 20 the buffer holds 21, and a returned
    // size of 20 or 21 both keep 20. A failed call gives an empty text.
    text.ReleaseBuffer(static_cast<int>(dwSize < dwLength + 1 ? dwSize : dwLength));
    text.TrimRight("\r\n");
    return text;
}

// Pass 0 to use the thread's last error. The server's reply is fetched only for codes in WinINet's
// range; others, such as the timeout code 1460, have none to offer.
DWORD CFTPEngine::HandleThreadErrorWithLastError(UINT nID, DWORD dwError)
{
    if (dwError == 0)
        dwError = ::GetLastError();
    CString response;
    if (dwError >= INTERNET_ERROR_BASE && dwError <= INTERNET_ERROR_LAST)
        response = LastResponse();
    return RecordError(nID, dwError, response);
}

DWORD CFTPEngine::RecordError(UINT nID, DWORD dwError, const CString& response)
{
    DWORD dwServerError = 0;
    CString argument;
    if (dwError == ERROR_INTERNET_EXTENDED_ERROR) {
        // An FTP reply begins with its number: "530 Not logged in" gives 530, which is returned.
        // For all other errors the return value is 0 and the message shows the Windows code.
        dwServerError = static_cast<DWORD>(atoi(response));
        argument = "\r\n" + response;
    } else {
        // A refused login and the like keep the server's words beside the code.
        argument.Format("%lu", dwError);
        if (!response.IsEmpty())
            argument += "\r\n" + response;
    }
    m_csLastError = FTPFormat(nID, argument);
    // A result other than 0 makes _TransferThread report the run as failed.
    m_nLastResult = 1;
    return dwServerError;
}

void CFTPEngine::HandleThreadError(UINT nID)
{
    // Replaces the message only; unlike RecordError it leaves m_nLastResult alone.
    m_csLastError = FTPString(nID);
}

void CFTPEngine::HandleThreadError(const CString& csText)
{
    m_csLastError = csText;
}

void CFTPEngine::SetStatus(const CString& csText)
{
    {
        // The lock ends with this block, before the dialog is touched: setting its text sends a
        // message to the UI thread, and that thread may be waiting for the same lock in GetFTPLog.
        CSingleLock lock(&m_logLock, TRUE);
        m_log.AddLine(csText);
    }
    // An open connecting dialog takes the text alone; the upload dialog gets the status line and
    // the refreshed log.
    if (m_dlgConnecting.GetSafeHwnd() != NULL) {
        m_dlgConnecting.SetStatus(csText);
        return;
    }
    if (m_dlgUpload.GetSafeHwnd() != NULL) {
        m_dlgUpload.SetStatus(csText);
        RefreshLog();
    }
}

void CFTPEngine::SetStatus(UINT nID)
{
    SetStatus(FTPString(nID));
}

void CFTPEngine::SetStatus(UINT nID, const CString& csArg)
{
    SetStatus(FTPFormat(nID, csArg));
}

void CFTPEngine::AddLogText(const CString& csText)
{
    {
        CSingleLock lock(&m_logLock, TRUE);
        m_log.AddLine(csText);
    }
    RefreshLog();
}

void CFTPEngine::AddLogText(UINT nID)
{
    AddLogText(FTPString(nID));
}

void CFTPEngine::RefreshLog()
{
    if (m_dlgUpload.GetSafeHwnd() == NULL)
        return;
    // Fetches a copy, so the lock is free again when the window is updated.
    CString text = GetFTPLog();
    m_dlgUpload.SetLog(text);
}

// Makes the modeless dialog behave like a modal one: the parent is disabled while messages are
// served and enabled again however the loop ends.
int CFTPEngine::RunModelLoop(HWND hWndParent, HWND hWndDialog)
{
    if (hWndParent != NULL)
        ::EnableWindow(hWndParent, FALSE);
    HANDLE hThread = m_pThread != NULL ? m_pThread->m_hThread : NULL;
    while (m_evRunning.IsSet()) {
        MSG msg;
        // Takes one message at a time, so the running event is checked again after each.
        if (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(0);
                // Leaves while the worker may still be running; the reposted WM_QUIT reaches the
                // outer message loop.
                break;
            }
            // Lets the dialog handle its keys, such as Tab and Escape, before normal dispatch.
            if (hWndDialog == NULL || !::IsDialogMessageA(hWndDialog, &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
            continue;
        }
        // The worker clears the event as its last step and then ends.
        if (hThread != NULL)
            ::MsgWaitForMultipleObjects(1, &hThread, FALSE, INFINITE, QS_ALLINPUT);
        else
            ::MsgWaitForMultipleObjects(0, NULL, FALSE, 100, QS_ALLINPUT);
    }
    if (hWndParent != NULL)
        ::EnableWindow(hWndParent, TRUE);
    return 0;
}
