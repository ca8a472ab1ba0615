// Tests the integrity of a backup: a saved job whose backup file exists, or
// any backup file the user picks, is read back by the engine's test worker.
// Every tested file is reported in the status line, in a plain-text status
// log (a file of its own in the work folder) and in the engine's HTML report,
// which the user can open as "KProTest.html".
//
// The worker reports by SendMessage, so closing the dialog while a test runs
// first stops the test and waits until the worker has said its last word:
// it never reports to a dialog that has gone.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include <memory>

#include "CKProgressCtrlXEX.h"
#include "CSAStatusLog.h"
#include "CSortedObArray.h"

class CCheckListCtrl;
class CProgressNotifier;

class CDlg_Test : public CDialog
{
public:
    enum { IDD = 2067 };

    explicit CDlg_Test(CWnd* pParent = NULL);
    ~CDlg_Test() override;

    // Rows of the saved jobs; only those whose backup file exists keep a
    // record (row value = its index + 1). The first row is selected.
    void FillJobList();
    // What a chosen file becomes: a row "Custom Backup File" with its record,
    // selected. The main file of a plain-copy backup stands for its folder.
    void AddCustomFile(const CString& path);

    CCheckListCtrl* GetList() const { return m_pList.get(); }
    const CString& GetTestPath() const { return m_strTestPath; }
    const CString& GetStatusLogPath() const { return m_strStatusLogPath; }
    BOOL IsTestRunning() const { return m_bTestRunning; }
    int GetCompressionFlag() const { return m_nCompression; }
    // The path "View" writes the report to.
    static CString GetReportPath();

    // How long closing or Cancel Test waits for the worker's last word (ms).
    DWORD m_dwWorkerWaitMs;

    CKProgressCtrlXEX m_Progress;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnTestNow();
    afx_msg void OnCustomFile();
    afx_msg void OnRefresh();
    afx_msg void OnViewLog();
    afx_msg void OnHelpTopic();
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnEngineProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEngineNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnColorsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // The engine's test start; tests put a scripted one in its place.
    virtual int StartTest(const CString& path, BOOL bPathIncludesName);

    BOOL CreateListCtrl();
    void OnSelChanged();
    void PrepareTestLog();
    void EnableButtons(BOOL bEnable);
    void ApplyProgressColors();
    void SetStatus(const CString& text);
    // Back to idle after a test: buttons, the button's text, the flag.
    void EndTest();
    // Cancel Test: the worker stopped and waited for, the user told.
    void CancelTest();
    // Pumps messages until the worker's closing notification has come.
    void WaitForWorker();

    CButton m_btnClose;      // IDOK
    CButton m_btnViewLog;    // 2115
    CButton m_btnTestNow;    // 2116
    CButton m_btnHelp;       // 2109
    CButton m_btnCustom;     // 2113
    CButton m_btnRefresh;    // 2112
    std::unique_ptr<CCheckListCtrl> m_pList;  // 5005
    CSortedObArray m_arrJobs;  // CProjectData, owned

    CString m_strTestPath;
    CString m_strStatusLogPath;
    CSAStatusLog m_StatusLog;
    BOOL m_bTestRunning;
    BOOL m_bRangeSet;
    int m_nCompression;  // 1: the path names the archive; 0: the folder of plain copies
    int m_nSecurity;

    BOOL m_bWorkerLive;  // started, and its closing notification not yet come
    BOOL m_bAborting;    // its closing notification says nothing to the user then
    HANDLE m_hUpdateMutex;
};
