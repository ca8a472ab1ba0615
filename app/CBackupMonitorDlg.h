// The main window of an unattended run: hands the command text to the
// run-script engine, counts down, verifies the selection, runs the backup,
// the optional test and the self-extracting archive step, shows the engine's
// status and progress, and performs the post-run actions. Every prompt of the
// run is logged as an error line and answered with its cancel path.
#pragma once
#include <afxwin.h>

#include <functional>

#include "CImageButton.h"
#include "CKPageDlgBase.h"
#include "CKProgressCtrlXEX.h"
#include "CSystemTray.h"

class CKRSEngine;

class CBackupMonitorDlg : public CKPageDlgBase
{
public:
    enum { IDD = 2059 };
    enum { kCountdownTimer = 1 };
    // End-of-run outcomes: the engine's notification codes.
    enum { kBackupComplete = 6, kBackupIncomplete = 7, kTestPassed = 25, kTestFailed = 26, kSFXBuilt = 29,
           kSFXFailed = 30 };

    explicit CBackupMonitorDlg(CWnd* pParent = NULL);
    ~CBackupMonitorDlg() override;

    void SetStatus(UINT stringId, BOOL bEllipsis, BOOL bPleaseWait);
    // 0 when the run ended without a failure, non-zero otherwise (also when
    // it was aborted or never started).
    int GetExitCode() const { return m_nExitCode; }

    CImageButton m_btnLog;
    CImageButton m_btnHelp;
    CImageButton m_btnAbort;
    CKProgressCtrlXEX m_Progress;
    CSystemTray m_Tray;
    HICON m_hIcon;
    int m_nState;
    int m_nCountdown;
    BOOL m_bStarted;
    BYTE m_bRangeTaken;
    int m_nNewFiles;
    int m_nSameFiles;
    int m_nMissingFiles;
    int m_nUpdatedFiles;
    int m_nSkippedFiles;
    int m_nFilesProcessed;
    int m_nFilesTotal;

    // Seams: the countdown's period, the report mail in place of the
    // engine's (TRUE when no mail was due or it was sent) and the end of the
    // dialog's own wait after posting the log command.
    UINT m_nTickMs;
    UINT m_nLogWaitMs;
    std::function<BOOL(int failed, int backupStatus, int verifyStatus)> m_fnSendReportMail;
    // The command text for the run-script engine (the shared buffer's unless
    // the caller has the whole text).
    CString m_strCommandText;
    // The outcomes this run went through, in order (the last one decides).
    CDWordArray m_arrOutcomes;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnAbort();
    afx_msg void OnLog();
    afx_msg void OnHelp();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnColorsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnVerifyDone(WPARAM wParam, LPARAM lParam);

    void StyleButton(CImageButton& button, int nImage);
    void ShowCountdown();
    void StartVerification();
    void StartTest();
    void EndOfRun(int outcome);
    // The selection could not be collected: the run ends as failed.
    void EndUnverifiedRun();
    BOOL IsWorkerRunning() const;
    // Stops the verification and the engine's worker and waits for both.
    void StopWorkers();
    void WriteSummary();
    // TRUE when a build of the self-extracting archive was started.
    BOOL SelfExtractingStep();
    void PostRunActions(int failed, int backupStatus, int verifyStatus);
    void SetStatusText(const CString& text);
    void SetAbortText(UINT stringId);
    void EndRunDialog(int nResult);

    // The engine's starting calls, one place each (tests put scripted runs
    // in their place).
    virtual void StartEngine();
    virtual BOOL BeginVerifyWorker();
    virtual int BeginBackupWorker();
    virtual int BeginTestWorker(const CString& archivePath, BOOL bPathNamesFile);
    virtual int GetSFXStep(ULONGLONG* pSize);
    virtual BOOL RunSFXStep(int step);

    static CKRSEngine& ScriptEngine();

    int m_nExitCode;
    BOOL m_bEnded;  // EndDialog was called: late engine messages change nothing
    BOOL m_bAborting;  // Abort or Close waits for the workers
    BOOL m_bAborted;   // the run was stopped: late worker results start nothing
    CPromptHandler* m_pOldPrompts;
    DECLARE_MESSAGE_MAP()
};
