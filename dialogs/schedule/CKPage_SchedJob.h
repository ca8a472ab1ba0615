// Second page of the scheduling wizard: the saved job to schedule, chosen
// from a list of the saved jobs, and the options of the run.
#pragma once
#include "SchedulePageBase.h"
#include "CImageButton.h"

class CCheckListCtrl;

class CKPage_SchedJob : public CKPage_SchedBase
{
public:
    CKPage_SchedJob();
    ~CKPage_SchedJob() override;

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;
    CCheckListCtrl* GetJobList() { return m_pList; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void UpdateNext();
    afx_msg void OnDestroy();
    afx_msg void OnOptions();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnOptions;
    CCheckListCtrl* m_pList;
};
