// Uploads a list of files to an FTP server over WinINet on a worker thread,
// with its own progress dialogs, resume after a broken transfer and retries.
#pragma once
#include <windows.h>
#include <wininet.h>

#include <afxwin.h>
#include <afxmt.h>
#include <afxthread.h>

#include "CEventEx.h"
#include "CFTPConnectingDlg.h"
#include "CFTPLogText.h"
#include "CFTPSettings.h"
#include "CFTPUploadDlg.h"
#include "CZipFile64.h"
#include "KelvaneFTP.h"

class KFTP_API CFTPEngine
{
public:
    CFTPEngine();
    CFTPEngine(const CFTPEngine&) = delete;
    CFTPEngine& operator=(const CFTPEngine&) = delete;
    virtual ~CFTPEngine();

    void _Initialize();
    void SetSettings(CFTPSettings& settings);
    void SetDownload(int bDownload);
    int CheckConnection();
    int UploadFiles(HWND hWndParent);
    int Login(int, int);
    void Logoff();
    CString GetLastFTPError();
    CString GetFTPLog();
    CString GetFTPError(int nResult);
    int CreateMultiFolder(const CString& csFolder);
    static void RemoveFirstBS(CString& csPath);

    static UINT _TransferThread(LPVOID pParam);
    static UINT _CheckThread(LPVOID pParam);
    static UINT _MakeConnectionThread(LPVOID pParam);
    static void CALLBACK _OnStatusCallBack(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwStatus,
                                           LPVOID lpvInfo, DWORD dwInfoLength);

    // The library's own module, where its dialogs, strings and icon live.
    static HINSTANCE ResourceModule();
    static CString LoadFTPString(UINT nID);

    CEventEx m_evRunning;
    CEventEx m_evCancel;
    BOOL m_bConnectionOK;
    BOOL m_bFailed;
    CString m_csLastError;
    HINTERNET m_hSession;
    HINTERNET m_hConnection;
    HINTERNET m_hFile;
    INTERNET_STATUS_CALLBACK m_pfnPrevCallback;
    CZipFile64 m_localFile;
    CWinThread* m_pThread;
    DWORD m_dwConnectError;
    CString m_csServerDir;
    BOOL m_bDownload;
    CFTPSettings m_settings;
    CFTPConnectingDlg m_dlgConnecting;
    CFTPUploadDlg m_dlgUpload;
    HINSTANCE m_hPrevResource;
    CFTPLogText m_log;
    int m_nLastResult;
    unsigned __int64 m_nRunTotal;
    unsigned __int64 m_nRunSent;
    unsigned __int64 m_nSampleBytes;
    DWORD m_dwRunStartTick;
    DWORD m_dwSampleTick;
    DWORD m_dwUpdateTick;
    DWORD m_dwAttemptStartTick;
    DWORD m_dwPercentTick;  // when the progress bars last moved
    int m_nThreadPriority;
    CString m_csLastFolder;
    // The error dialog's countdown and its tick, and the period at which rate
    // and time left are shown; tests shorten them.
    int m_nRetryCountdown;
    UINT m_nCountdownTick;
    DWORD m_dwDisplayPeriod;
    // The worst file result of the run: a failed file is not hidden by a
    // later good one.
    int m_nWorstResult;
    // The server's reply to a failed connect, taken on the connecting thread.
    CString m_csConnectResponse;
    // The last overwrite question was answered by the unattended run's
    // handler, not by a person.
    BOOL m_bOverwriteUnanswered;

protected:
    void TransferThread(int bCheckOnly);
    // Session, callback and connection with the time-out; FALSE with the
    // error recorded.
    BOOL OpenConnection();
    void CloseConnection();
    BOOL Reconnect();
    void _DoUploadFiles();
    int _DoUploadSingleFile(CFTPFileObj* pEntry);
    BOOL ResumeTransfer(CFTPFileObj* pEntry, CString& csError);
    BOOL AskOverwrite(CString csRemotePath);
    void UpdateControlsDuringTransfer(unsigned __int64 nDone, DWORD& dwLastPercent, BOOL bPercentages,
                                      unsigned __int64 nSize);
    void SetPercentage(int nFilePercent, int nTotalPercent);
    void SetTransferRate(double dRate);
    void SetTimeLeft(int nSeconds, unsigned __int64 nCopied, unsigned __int64 nTotal);
    void SetFileStatus(const CString& csText);
    DWORD HandleThreadErrorWithLastError(UINT nID, DWORD dwError);
    // The error text with the server's reply, when there is one, beside the code.
    DWORD RecordError(UINT nID, DWORD dwError, const CString& response);
    void HandleThreadError(UINT nID);
    void HandleThreadError(const CString& csText);
    void OnStatusCallBack(HINTERNET hInternet, DWORD dwStatus, LPVOID lpvInfo, DWORD dwInfoLength);
    void SetStatus(const CString& csText);
    void SetStatus(UINT nID);
    void SetStatus(UINT nID, const CString& csArg);
    void AddLogText(const CString& csText);
    void AddLogText(UINT nID);
    int RunModelLoop(HWND hWndParent, HWND hWndDialog);

    // The server's last reply, "" when WinINet keeps none.
    CString LastResponse();
    // The same after a call that succeeded, when WinINet keeps the reply
    // only while an error is set; and the code of a reply's last line.
    CString LastReply();
    static int ReplyCode(const CString& reply);
    // The server's size of a remote file; FALSE when it does not tell.
    BOOL RemoteFileSize(const CString& csRemotePath, unsigned __int64& nSize);
    void RestoreCallback();
    BOOL StartWorker(AFX_THREADPROC pfnProc);
    void RefreshLog();

private:
    CCriticalSection m_logLock;
};
