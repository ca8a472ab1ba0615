// The items page (template 152): the check tree of what the open backup
// holds, one node per data type, and an inner host that shows the selected
// type's options page. "My Folders" and "My Programs" lead to their wizard
// pages; Next goes to the restore page.
#pragma once
#include <map>

#include "UtilityClasses.h"

namespace extractor {

class CKPage_ItemOutlookExpressRes;

class CKPage_DataViewRestore : public CKPageDlg
{
public:
    CKPage_DataViewRestore();

    BOOL OnInitDialog() override;
    void OnSetActive() override;

    CItemsTreeWnd* GetTree() { return m_Tree.GetSafeHwnd() != NULL ? &m_Tree : NULL; }
    // The options page made for a data type, NULL before its node was selected.
    CKPageDlg* GetTypePage(int type) const;
    CKPropertiesPages& GetInnerHost() { return m_Pages; }
    // Every checked data type's page made and shown once, so the handlers
    // hold their lists and choices before a run; the shown page stays.
    void PrepareCheckedPages();

protected:
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMyFolders();
    afx_msg void OnMyPrograms();
    afx_msg void OnBackupFileInfo();
    DECLARE_MESSAGE_MAP()

    void OnTreeCheckChanged();
    void ShowTypePage(int type);
    void ShowIdentityPage(HTREEITEM item);
    // FALSE when the node's new check must be taken back.
    BOOL CheckAllowed(HTREEITEM item, int type);
    int TypeOf(HTREEITEM item) const;

    ui::CItemsTreeWnd m_Tree;
    CKPropertiesPages m_Pages;
    CImageButton m_btnFolders;
    CImageButton m_btnPrograms;
    CImageButton m_btnInfo;
    std::map<int, int> m_TypePages;         // data type -> index in the inner host
    std::map<CString, int> m_IdentityPages;  // stored identity key -> index
    // Filled once: the program has one items page for its whole run.
    BOOL m_bTreeFilled;
};

// The items page of the main window, for the pages that read its tree and
// its data-type pages; NULL while there is none.
CKPage_DataViewRestore* GetItemsPage();

// The options page of a data type, made on its first selection; NULL for a
// type without one.
CKPageDlg* CreateTypePage(int type);

}  // namespace extractor
