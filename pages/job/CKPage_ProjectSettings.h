// The first step of the backup wizard: a new job or a saved one, each a
// sub-page of an inner page host chosen by two radio buttons.
#pragma once
#include "CKPageFrame.h"
#include "CStaticTitle.h"

class CKPage_Project_CreateJob;
class CKPage_Project_EditJob;

class CKPage_ProjectSettings : public CKPageFrame
{
public:
    enum { kNewJob = 0, kSavedJobs = 1 };
    CKPage_ProjectSettings();

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    // The sub-pages; the inner host owns them.
    CKPage_Project_CreateJob* GetCreateJobPage() const { return m_pCreateJob; }
    CKPage_Project_EditJob* GetEditJobPage() const { return m_pEditJob; }

    int m_nJobChoice;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL HasInnerHost() const override { return TRUE; }
    void InsertSubPages(CKPropertiesPages& host) override;

    afx_msg void OnJobChoice();
    DECLARE_MESSAGE_MAP()

    CStaticTitle m_title;
    CKPage_Project_CreateJob* m_pCreateJob;
    CKPage_Project_EditJob* m_pEditJob;
};
