// The job step once a saved job is loaded: its name, description and
// desktop-shortcut choice. A changed name renames the job's folder.
#pragma once
#include "CImageButton.h"
#include "CKPageFrame.h"

class CKPage_ProjectSettings_Edit : public CKPageFrame
{
public:
    CKPage_ProjectSettings_Edit();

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
