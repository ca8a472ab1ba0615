// The restore wizard's "My Profile" page: the tree of everything the opened
// archive holds, with check boxes, and beside it an inner page host with the
// restore page of the selected item. The engine fills the tree and later
// walks its ticks; the page makes each item page on first use and checks the
// selection before the start-restore page.
#pragma once
#include "CKPageFrame.h"

#include <map>
#include <utility>

#include "CImageButton.h"
#include "CItemsTreeWnd.h"

class CKPage_DataViewRestore : public CKPageFrame
{
public:
    enum
    {
        kPageId = 2058,
        kNextPageId = 2069,
        kPreviousPageId = 2054,
        kMyFoldersPageId = 2056,
        kMyProgramsPageId = 2225,
        kTypeMyFolders = 42,
        kTypeMyPrograms = 69,
    };

    CKPage_DataViewRestore();
    ~CKPage_DataViewRestore() override;

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    CItemsTreeWnd& GetTree() { return m_tree; }
    CKPropertiesPages& GetItemHost() { return m_Pages; }
    // The inner host's index of the item's page; -1 while it has none.
    int GetItemPageIndex(HTREEITEM hItem) const;

    BOOL CreatePageHost();
    void ShowItemPage(HTREEITEM hItem);
    // TRUE when the checked items may be restored together.
    BOOL CheckSelection();

protected:
    BOOL OnInitDialog() override;
    BOOL LoadImages();
    BOOL CreateTree();
    // The item's page, made (and for bShow shown) when it has none yet; NULL
    // for a type without a page.
    CKPageDlg* EnsureItemPage(HTREEITEM hItem, BOOL bShow);
    void GoToPage(UINT nPageID);

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnMyFolders();
    afx_msg void OnMyPrograms();
    afx_msg void OnTreeCheckChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChangedTree(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CItemsTreeWnd m_tree;
    HBITMAP m_hBand;
    CImageButton m_btnMyFolders;
    CImageButton m_btnMyPrograms;
    // (type, record) -> inner host index; the record is 0 for the types with
    // one page. The page is rebuilt with every newly opened archive.
    std::map<std::pair<int, DWORD_PTR>, int> m_itemPages;
};
