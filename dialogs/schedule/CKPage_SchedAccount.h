// Last page of the scheduling wizard: the run-as account (asked only for an
// account that is not one of this computer) and the finish that creates the
// task. The password goes only to the Task Scheduler with the task.
#pragma once
#include "CImageButton.h"
#include "SchedulePageBase.h"

class CKPage_SchedAccount : public CKPage_SchedBase
{
public:
    CKPage_SchedAccount();
    ~CKPage_SchedAccount() override;

    void OnSetActive() override;
    BOOL OnKillActive(int, UINT) override { return TRUE; }

    CString m_strAccount;
    CString m_strPassword;
    CString m_strConfirm;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void CloseWizard();
    afx_msg void OnFinish();
    afx_msg void OnCancelWizard();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnFinish, m_btnCancel;
};
