// The last page of the restore wizard: asks for confirmation, starts the
// engine's restore of what the restore pages ticked, and shows the run (the
// archive, the number and size of the items, the current item and file, two
// progress bars) and its result.
#pragma once
#include <afxwin.h>

#include "CGradientBandPanel.h"
#include "CImageButton.h"
#include "CKPageFrame.h"
#include "CKProgressCtrlXEX.h"

class CProgressNotifier;

class CKPage_StartRestore : public CKPageFrame
{
public:
    enum { IDD = 2069 };

    CKPage_StartRestore();
    ~CKPage_StartRestore() override;

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    void EnableButtons(BOOL bEnable);
    void ResetProgress();
    void ShowBackupPath();

    CKProgressCtrlXEX m_ItemProgress;     // 2118
    CKProgressCtrlXEX m_OverallProgress;  // 2115
    CImageButton m_btnViewLog, m_btnAbort, m_btnZada, m_btnQuit;
    // Bytes of the categories finished in this run.
    ULONGLONG m_ullFinished;
    BYTE m_bSubAction;
    // Of the last run shown: its end notification's parameter, -1 while none came.
    LPARAM m_lLastResult;
    // The engine names every file it restores and waits for the page each
    // time, and a progress bar repaints itself whenever it moves: the texts
    // and bar positions of the run are written at most this often (0: at
    // once); the end of the run is always shown.
    UINT m_nRefreshMs;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnViewLog();
    afx_msg void OnZada();
    afx_msg void OnQuit();
    afx_msg void OnAbort();
    afx_msg LRESULT OnColorsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEngineProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEngineNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // The engine's calls, one place each (tests put scripted runs in their place).
    virtual INT_PTR AskConfirmation();
    // R_StartRestore's result: 0 started, 9 cancelled, 26 nothing ticked.
    virtual int BeginRestore();
    virtual void AbortEngine();
    virtual CProgressNotifier& Notifier();

    void ApplyPanelColors();
    void RunEnded(LPARAM result);
    // A text or the bar positions of the run, written by the next refresh;
    // Refresh writes what waits now, DropWaiting forgets it.
    void SetRunText(UINT nID, const CString& text);
    void SetBarPositions(ULONGLONG ullItem, ULONGLONG ullOverall);
    void RefreshSoon();
    void Refresh();
    void DropWaiting();
    // A count the engine reports in 32 bits: the notifier's 64-bit total of
    // the category when it is that count, else the count.
    ULONGLONG WholeCount(LPARAM lParam);

    CGradientBandPanel m_Panel;
    CMap<UINT, UINT, CString, LPCSTR> m_mapWaitingTexts;
    BOOL m_bBarsWaiting;
    ULONGLONG m_ullItemWaiting, m_ullOverallWaiting;
    DWORD m_dwLastFlush;
    BOOL m_bFlushTimer;
};
