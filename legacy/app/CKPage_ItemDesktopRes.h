// The desktop page (template 253): the stored desktop files in a check tree,
// restored to the Windows desktop or to another folder.
#pragma once
#include "CKPage_ItemResBase.h"

namespace extractor {

class CKPage_ItemDesktopRes : public CKPage_ItemResBase
{
public:
    CKPage_ItemDesktopRes();

    BOOL OnInitDialog() override;
    void OnSetActive() override;
    // Refused while "Restore to Alternate Location" names no existing folder.
    BOOL CanCheck() override;
    void ApplyChoices() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnLocation();
    afx_msg void OnBrowse();
    afx_msg void OnClearAll();
    afx_msg void OnSelectAll();
    afx_msg void OnTreeCheck(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    ui::CItemsTreeWnd m_Tree;
    int m_nLocation;
    CString m_strFolder;
    CImageButton m_btnBrowse;
    CImageButton m_btnClear;
    CImageButton m_btnSelect;
};

}  // namespace extractor
