// The last page of the backup wizard: runs the pre-backup verification, starts
// the engine on the current job and shows the run live (status, counters,
// bytes, compressed size, elapsed time), then the result, the test of the
// archive, the self-extracting archive step, the run log and the post-run
// actions (purge, report mail, log, shutdown, exit).
#pragma once
#include <afxwin.h>

#include "CBlinkColorStatic.h"
#include "CColorStatic.h"
#include "CGradientBandPanel.h"
#include "CImageButton.h"
#include "CKPageFrame.h"
#include "CKProgressCtrlXEX.h"

class CKPage_StartBackup : public CKPageFrame
{
public:
    enum { IDD = 2039 };
    enum { kElapsedTimer = 1, kRefreshTimer = 2 };
    // End-of-run outcomes: the engine's notification codes.
    enum { kBackupComplete = 6, kBackupIncomplete = 7, kTestPassed = 25, kTestFailed = 26, kSFXBuilt = 29,
           kSFXFailed = 30 };

    CKPage_StartBackup();
    ~CKPage_StartBackup() override;

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    // Period of the elapsed-time timer (tests shorten it).
    UINT m_nTickMs;
    // The engine tells the page of every file, faster than anyone reads: the
    // texts of the run are written at most this often (0: at once), and
    // always when the run ends.
    UINT m_nRefreshMs;

    // The run as shown.
    int m_nNewFiles;
    int m_nSameFiles;
    int m_nMissingFiles;
    int m_nUpdatedFiles;
    int m_nSkippedFiles;
    int m_nFilesProcessed;
    int m_nFilesTotal;
    BYTE m_bRangeTaken;             // the bar took its range for the current stage
    ULONGLONG m_ullClosedVolumes;   // compressed bytes of the volumes already closed
    ULONGLONG m_ullOpenVolume;      // of the volume being written
    int m_nElapsed;                 // seconds
    BOOL m_bShutdown;               // check box 2061
    // The outcomes this page went through since it was shown, in order.
    CDWordArray m_arrOutcomes;

    CKProgressCtrlXEX m_Progress;
    CImageButton m_btnViewLog, m_btnTest, m_btnHome, m_btnExit, m_btnAbort, m_btnLogIcon;
    CColorStatic m_lblJob, m_lblDestination;
    CBlinkColorStatic m_lblSkipped, m_lblSkippedCaption;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnAbort();
    afx_msg void OnViewLog();
    afx_msg void OnExit();
    afx_msg void OnHome();
    afx_msg void OnTest();
    afx_msg LRESULT OnColorsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // The engine's starting calls and the run's outside effects, one place
    // each (tests put scripted runs in their place).
    virtual int BeginBackup();
    virtual int BeginTest(const CString& archivePath, BOOL bPathNamesFile);
    virtual int GetSFXStep(ULONGLONG* pSize);
    virtual BOOL RunSFXStep(int step);
    virtual BOOL SendReportMail(BOOL failed, int backupStatus, int verifyStatus);
    virtual void AbortEngine();
    virtual ULONGLONG GetOpenVolumeSize();

    void StyleButton(CImageButton& button, int nImage, BOOL bTool);
    void ApplyPanelColors();
    void ResetDisplay();
    void ShowJobInformation();
    void SetStatusText(const CString& text);
    // A text of the run, written by the next refresh; FlushTexts writes the
    // waiting ones now.
    void SetRunText(UINT nID, const CString& text);
    void FlushTexts();
    void SetStatus(UINT stringId);
    void SetCount(UINT nID, int value);
    void EnableNavigation(BOOL bEnable);
    void StartRun();
    // FALSE when the test could not start (the buttons are back then).
    BOOL StartTest();
    void EndOfRun(int outcome);
    void ButtonsBack();
    void ErrorMarks();
    void WriteSummary();
    // TRUE when a build of the self-extracting archive was started.
    BOOL SelfExtractingStep();
    void PostRunActions(BOOL failed, int backupStatus, int verifyStatus);
    void WriteReport();
    void ExitProgram();

    CGradientBandPanel m_Panel;
    CMap<UINT, UINT, CString, LPCSTR> m_mapWaitingTexts;
    // Texts of the per-file notes, loaded once: the run waits for each note.
    CString m_strAdding, m_strAddingEncrypting, m_strUpdating, m_strVerifying, m_strOf;
    DWORD m_dwLastFlush;
    BOOL m_bFlushTimer;
};
