// Shown by a second QXRST while another one runs: waits, counting the
// seconds, until it gets the session's run lock (the running instance ended,
// normally or not), then ends with IDOK. Cancel ends it with IDCANCEL.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

class CDlg_Relay : public CDialog
{
public:
    enum { kTimerId = 1 };

    explicit CDlg_Relay(CWnd* pParent = NULL);

    UINT m_nTickMs;  // the counter is read this often
    int m_nSeconds;  // waited so far

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnHelp();
    void ShowSeconds();
    BOOL OtherInstanceEnded();  // takes the run lock when it is free

    DWORD m_dwStart;
    DECLARE_MESSAGE_MAP()
};
