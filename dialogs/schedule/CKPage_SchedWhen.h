// Third page of the scheduling wizard: when the job runs. A combo box picks
// the kind of schedule and shows its sub-page in a nested host; leaving the
// page writes the answer into the schedule record.
#pragma once
#include "CImageButton.h"
#include "SchedulePageBase.h"

class CKPage_SchedDaily;
class CKPage_SchedWeekly;
class CKPage_SchedMonthly;
class CKPage_SchedOnce;

class CKPage_SchedWhen : public CKPage_SchedBase
{
public:
    CKPage_SchedWhen();

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;
    CKPropertiesPages* GetSubPages() { return m_Pages.m_hWnd != NULL ? &m_Pages : NULL; }

    int m_nKind;  // combo box index

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnKindChanged();
    afx_msg void OnRunType();
    DECLARE_MESSAGE_MAP()

    template <class T>
    T* SubPage(int nIndex);

    CImageButton m_btnRunType;
    CKPropertiesPages m_Pages;
};
