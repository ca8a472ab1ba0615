// The archive password prompt, for every road that opens a protected
// archive (restore, quick restore, test, archive information). The caller
// counts the attempts; an empty password is refused here.
#pragma once
#include <afxwin.h>

class CDlg_Password : public CDialog
{
public:
    explicit CDlg_Password(CWnd* pParent = NULL);

    CString m_strPassword;  // out: the text as typed

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()
};
