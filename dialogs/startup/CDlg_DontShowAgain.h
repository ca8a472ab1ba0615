// A message with a check box that turns it off; the caller stores the answer.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

class CDlg_DontShowAgain : public CDialog
{
public:
    explicit CDlg_DontShowAgain(CWnd* pParent = NULL);

    CString m_strMessage;
    BOOL m_bDontShow;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()
};
