// Stands in for the main window until it is built: says so, shows the
// archive the restore road would open, and closes.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

class CPlaceholderMainDlg : public CDialog
{
public:
    explicit CPlaceholderMainDlg(CString restorePath, CWnd* pParent = NULL);

protected:
    BOOL OnInitDialog() override;
    CString m_strRestorePath;
};
