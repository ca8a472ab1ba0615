// One auto-exclude rule as the user types it: a file or folder pattern and
// what it is for. OK takes both as they stand.
#pragma once
#include <afxwin.h>

class CDlg_AutoExcludeEntry : public CDialog
{
public:
    explicit CDlg_AutoExcludeEntry(CWnd* pParent = NULL);

    CString m_csPattern;
    CString m_csDescription;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()
};
