// The Eudora page (template 252): the stored mail folders in a check tree.
// "Full restore" only hides the tree and says that everything is replaced;
// the run takes the ticked folders either way.
#pragma once
#include "CKPage_ItemResBase.h"

namespace extractor {

class CKPage_ItemEudoraRes : public CKPage_ItemResBase
{
public:
    CKPage_ItemEudoraRes();

    BOOL OnInitDialog() override;
    void OnSetActive() override;

protected:
    afx_msg void OnChoice();
    afx_msg void OnClearAll();
    afx_msg void OnSelectAll();
    afx_msg void OnTreeCheck(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    ui::CItemsTreeWnd m_Tree;
    CImageButton m_btnClear;
    CImageButton m_btnSelect;
};

}  // namespace extractor
