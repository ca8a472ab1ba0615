// Sub-page 1 of the job page: the saved jobs, newest first, with the buttons
// that load one, show its settings in a popup or open the manage dialog.
#pragma once
#include "CImageButton.h"
#include "CItemListBox.h"
#include "CKPageFrame.h"

class CProjectData;

class CKPage_Project_EditJob : public CKPageFrame
{
public:
    CKPage_Project_EditJob();

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    CItemListBox& GetJobList() { return m_list; }
    // Fills the list again from the Jobs folder and updates the buttons.
    void RefillJobList();
    // The job information page for one job, written to a fresh temporary
    // file; empty (after message 295) when it could not be made.
    CString WriteJobInfoPage(const CString& jobName);
    // Each value goes in front of its marker (the text from outside escaped).
    static CString FillJobInfo(CString html, const CString& jobName, CProjectData& record);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateButtons();
    // The selected row's job name; empty without one.
    CString GetSelectedJob() const;

    afx_msg void OnLoad();
    afx_msg void OnManageJobs();
    afx_msg void OnJobInfo();
    afx_msg void OnSelChange();
    DECLARE_MESSAGE_MAP()

    CItemListBox m_list;
    CImageButton m_btnLoad;
    CImageButton m_btnManage;
    CImageButton m_btnInfo;
    CFont m_fontList;
    CFont m_fontSubText;
};
