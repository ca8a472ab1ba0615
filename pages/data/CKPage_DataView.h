// The backup wizard's "My Profile" page: the tree of data types on the left
// and, on the right, an inner page host with the backup page of the selected
// item. The item pages are made on first use and kept for the life of the
// page; every tick is reported to the engine's selection.
#pragma once
#include "CKPageFrame.h"

#include <map>
#include <utility>

#include "CImageButton.h"
#include "CItemsTreeWnd.h"

class CKPage_ItemNotAvailable;

class CKPage_DataView : public CKPageFrame
{
public:
    enum
    {
        kPageId = 2022,
        kNextPageId = 2033,
        kPreviousPageId = 2174,
        kMyFoldersPageId = 2031,
    };

    CKPage_DataView();
    ~CKPage_DataView() override;

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    CItemsTreeWnd& GetTree() { return m_tree; }
    CKPropertiesPages& GetItemHost() { return m_Pages; }
    // The inner host's index of the item's page; -1 while it has none.
    int GetItemPageIndex(HTREEITEM hItem) const;
    int GetIntroIndex() const { return m_nIntroIndex; }
    int GetNotAvailableIndex() const { return m_nNotAvailableIndex; }

    BOOL CreatePageHost();
    void ShowItemPage(HTREEITEM hItem, BOOL bShow);
    void UpdateItemSelection(HTREEITEM hItem);

protected:
    BOOL OnInitDialog() override;
    BOOL LoadImages();
    int CreateTree();
    void CreateDataPageButtons();
    // Inserts a page, created at once when it is not to be shown (the host
    // creates a shown page itself); its index.
    int InsertItemPage(UINT nTemplateID, CKPageDlg* pPage, BOOL bShow);
    void ShowNotAvailable(UINT nNameID, UINT nIconID, BOOL bShow);
    CKPage_ItemNotAvailable* GetNotAvailablePage();

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnMyFolders();
    afx_msg void OnMyPrograms();
    afx_msg void OnTreeCheckChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChangedTree(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnColorsChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CItemsTreeWnd m_tree;
    CImageButton m_btnMyFolders;
    CImageButton m_btnMyPrograms;
    HBITMAP m_hBand;
    int m_nNotAvailableIndex;
    int m_nIntroIndex;
    // (type, record) -> inner host index; the record is 0 for the types with
    // one page.
    std::map<std::pair<int, DWORD_PTR>, int> m_itemPages;
};
