// The archive password prompt.
#pragma once
#include <afxwin.h>

class CDlg_Password : public CDialog
{
public:
    explicit CDlg_Password(CWnd* pParent = NULL);

    CString m_strPassword;  // out: the text as typed

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
