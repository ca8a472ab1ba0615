// Page 0 of the item hosts: explains the item tree and offers two tutorials
// and a help topic. It carries no data and never refuses a page change.
#pragma once
#include "CKPageItem.h"

class CKPage_ItemIntro : public CKPageItem
{
public:
    CKPage_ItemIntro();

    void OnSetActive() override {}
    BOOL OnKillActive(int, UINT) override { return TRUE; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL ClipsChildren() const override { return TRUE; }

    afx_msg void OnHelp();
    afx_msg void OnBackupTutorial();
    afx_msg void OnRestoreTutorial();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnBackupTutorial;
    CImageButton m_btnRestoreTutorial;
    CImageButton m_btnHelp;
};
