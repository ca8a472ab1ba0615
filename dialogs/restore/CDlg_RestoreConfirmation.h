// The last question before a restore starts: IDOK ("Restore Now") starts it,
// IDCANCEL returns to the restore wizard.
#pragma once
#include <afxwin.h>

class CDlg_RestoreConfirmation : public CDialog
{
public:
    explicit CDlg_RestoreConfirmation(CWnd* pParent = NULL);

protected:
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()
};
