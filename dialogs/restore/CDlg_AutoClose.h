// Closes the mail program before its data is backed up or restored: each
// tick it asks the program's main window to close, until no such window is
// left (IDOK) or the time-out has passed (IDCANCEL). It counts down by itself,
// so unattended runs use it too.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

class CDlg_AutoClose : public CDialog
{
public:
    enum { kTimerId = 1 };
    enum { kOutlookExpress = 0, kOutlook = 1 };

    explicit CDlg_AutoClose(CWnd* pParent = NULL);

    int m_nClient;     // kOutlookExpress or kOutlook; anything else ends with IDCANCEL
    int m_nTimeout;    // seconds
    int m_nElapsed;    // ticks so far
    UINT m_nTickMs;    // one "second"; tests shorten it

    // Shown even where the prompt seam cancels every other dialog (a countdown
    // that ends by itself asks nobody); the seam still sees every other prompt.
    INT_PTR DoModal() override;

    static HWND FindOutlookWindow();
    static HWND FindOutlookExpressWindow();

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()
};
