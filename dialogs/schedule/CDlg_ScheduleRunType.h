// The backup type and the shutdown switch of a scheduled run. It always
// opens with the first type and no shutdown.
#pragma once
#include <afxwin.h>

class CDlg_ScheduleRunType : public CDialog
{
public:
    explicit CDlg_ScheduleRunType(CWnd* pParent = NULL);

    int m_nType;  // 0 as the job says, 1 to 3 the backup-type switch
    BOOL m_bShutdown;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnHelpMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
