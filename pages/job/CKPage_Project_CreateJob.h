// Sub-page 0 of the job page: the name, description and desktop-shortcut
// choice of a new job. The job manager fills and reads its three controls.
#pragma once
#include "CImageButton.h"
#include "CKPageFrame.h"

class CKPage_Project_CreateJob : public CKPageFrame
{
public:
    CKPage_Project_CreateJob();

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnPurgeSettings();
    afx_msg void OnNameChanged();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnPurge;
};
