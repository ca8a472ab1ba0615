// Asked after a backup: IDOK tests the new backup, IDCANCEL skips the test.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

class CDlg_VerifyAfterBackup : public CDialog
{
public:
    explicit CDlg_VerifyAfterBackup(CWnd* pParent = NULL);

protected:
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()
};
