// Asks for a saved job's new name. The caller puts the current name into
// m_csNewName; OK refuses the name of another saved job.
#pragma once
#include <afxwin.h>

class CDlg_RenameJob : public CDialog
{
public:
    explicit CDlg_RenameJob(CWnd* pParent = NULL);

    CString m_csNewName;
    CString m_csOldName;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()
};
