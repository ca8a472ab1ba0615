// How the report mail logs in to the mail server: the method (0 none,
// 1 LOGIN, 2 CRAM-MD5, 3 PLAIN) and, for a method, the user name and the
// password, kept in the settings SmtpAuthType, SmtpAuthName (user name) and
// SmtpAuthPass (password, stored protected).
#pragma once
#include <afxwin.h>

class CDlg_MailAuthentication : public CDialog
{
public:
    explicit CDlg_MailAuthentication(CWnd* pParent = NULL);

    int m_nType;
    CString m_strUser;
    CString m_strPassword;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void UpdateControls();
    afx_msg void OnTypeChanged();
    DECLARE_MESSAGE_MAP()
};
