// The options page of one stored Outlook Express identity (template 186):
// its stored folders in a check tree and the identity of this computer that
// they are restored into.
#pragma once
#include "CKPage_ItemResBase.h"

namespace extractor {

class CKPage_ItemOutlookExpressRes : public CKPage_ItemResBase
{
public:
    CKPage_ItemOutlookExpressRes();

    BOOL OnInitDialog() override;
    BOOL CanCheck() override;
    // The stored identity's key and display name, before the page is shown.
    void SetIdentity(const CString& key, const CString& name);
    // Registers the identity with the engine and fills the tree.
    void LoadFolders();
    int GetTarget() const { return m_nTarget; }

protected:
    afx_msg void OnSelectIdentity();
    afx_msg void OnTreeCheck(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    // Makes the identity of this computer at index the target.
    void TakeTarget(int index);

    ui::CItemsTreeWnd m_Tree;
    CImageButton m_btnSelect;
    CString m_strKey;
    CString m_strName;
    int m_nTarget;
};

}  // namespace extractor
