// Options of the current job that the settings page does not show: leave
// the program or shut the computer down after the backup, and a media label
// of the user's own. Works on the live job; OK writes, Cancel writes nothing.
#pragma once
#include <afxwin.h>

class CDlg_AdvancedBackupSettings : public CDialog
{
public:
    explicit CDlg_AdvancedBackupSettings(CWnd* pParent = NULL);

    BOOL m_bExitAfterBackup;
    BOOL m_bShutdownAfterBackup;
    BOOL m_bCustomMediaLabel;
    CString m_csMediaLabel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The label field follows its check box.
    void EnableLabel();

    afx_msg void OnOwnLabel();
    afx_msg void OnHelpSecurity();
    afx_msg void OnHelp();
    DECLARE_MESSAGE_MAP()
};
