// The options of a scheduled job run: on batteries, the log file after the
// run, verification before it, the extra setting and whether the run ends
// the program. They are copied from and back to the schedule record.
#pragma once
#include <afxwin.h>

class CDlg_ScheduleOptions : public CDialog
{
public:
    explicit CDlg_ScheduleOptions(CWnd* pParent = NULL);

    BOOL m_bOption[5];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg LRESULT OnHelpMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The help topic of the scheduling wizard and its dialogs.
extern const char kSchedulingHelpTopic[];
