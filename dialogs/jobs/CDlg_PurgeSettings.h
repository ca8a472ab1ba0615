// The current job's backup file naming: its own file name or the job's, an
// optional time stamp, and which older time-stamped backups are deleted.
// The values are copied from the job at construction and written back on OK.
#pragma once
#include <afxwin.h>

class CDlg_PurgeSettings : public CDialog
{
public:
    explicit CDlg_PurgeSettings(CWnd* pParent = NULL);

    BOOL m_bFollowJobName;
    CString m_csFileName;
    BOOL m_bTimeStamp;
    int m_nTimeStampFormat;
    int m_nPurgeMode;
    int m_nPurgeDays;
    int m_nPurgeRuns;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void EnableControls();

    afx_msg void OnChoiceClicked();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()
};
