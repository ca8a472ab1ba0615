// The FTP options of the current job that the FTP destination page does not
// show: passive mode, the system's Internet settings, a local copy, the proxy
// and its login, time-out, retries and the transfer-rate limit. OK writes
// them back into the job after the proxy checks; Cancel leaves it alone.
#pragma once
#include <afxwin.h>

#include "CThemedFlatButton.h"

class CProjectData;

class CDlg_FTPAdvancedSettings : public CDialog
{
public:
    // Loads the members from the current job.
    explicit CDlg_FTPAdvancedSettings(CWnd* pParent = NULL);

    // Reads the controls and enables the proxy and local-copy fields after
    // their check boxes.
    void UpdateControls();

    BOOL m_bPassiveMode;
    BOOL m_bUsePreConfig;
    BOOL m_bKeepLocally;
    CString m_csStorePath;
    BOOL m_bUseProxy;
    CString m_csProxyAddress;
    int m_nProxyPort;
    BOOL m_bProxyLogin;
    CString m_csProxyUser;
    CString m_csProxyPassword;  // held only while the dialog is open
    int m_nTimeout;             // seconds
    BOOL m_bRetry;
    int m_nMaxTries;
    CString m_csRateLimit;  // a size text
    CThemedFlatButton m_btnBrowse;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnOptionChanged();
    afx_msg void OnBrowse();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Shows a refusal and puts the focus on the field to fill.
    void Refuse(UINT nIDPrompt, int nIDField);

    CProjectData& m_job;
};
