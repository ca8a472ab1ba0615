// The Outlook page (template 133): the stored Outlook data in a check tree
// and the folder that personal folder files other than Outlook.pst go to.
#pragma once
#include "CKPage_ItemResBase.h"

namespace extractor {

class CKPage_ItemOutlookRes : public CKPage_ItemResBase
{
public:
    CKPage_ItemOutlookRes();

    BOOL OnInitDialog() override;
    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;
    void ApplyChoices() override;

    const CString& GetPstFolder() const { return m_strPstFolder; }

protected:
    afx_msg void OnBrowse();
    afx_msg void OnTreeCheck(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    void ShowPstFolder();

    ui::CItemsTreeWnd m_Tree;
    CImageButton m_btnBrowse;
    CString m_strPstFolder;
    BOOL m_bFilled;
};

}  // namespace extractor
