// The error dialog of an upload: Retry or Cancel, and with the countdown on
// it presses Retry by itself when the countdown ends.
#pragma once
#include <afxwin.h>

#include "KelvaneFTP.h"

class KFTP_API CFTPErrorDlg : public CDialog
{
public:
    CFTPErrorDlg();

    void SetMessageText(const CString& csText) { m_csMessage = csText; }
    void SetCountdown(BOOL bOn, int nSeconds);
    // A countdown runs to its end without the prompt seam: the automatic
    // retries of an unattended run still happen. Without one, the seam sees
    // the dialog like any other.
    INT_PTR DoModal() override;

    CString m_csMessage;
    int m_nCountdown;
    BOOL m_bCountdown;
    int m_nRemaining;
    UINT m_nTickMs;  // period of the countdown; tests shorten it

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};
