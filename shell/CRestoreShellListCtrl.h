// The list of the files-and-folders restore page: the sub-folders and files
// of the archived folder selected in the restore tree. Like the shell list,
// but rows carry no icons of their own (folders show the folder icon, files
// none), entries hold no item-id list or size, and every column sorts by its
// text.
#pragma once
#include "CCheckListCtrl.h"
#include "CRestoreListEntry.h"

class CRestoreShellTreeCtrl;
class CShellFolderItem;

class CRestoreShellListCtrl : public CCheckListCtrl
{
public:
    CRestoreShellListCtrl();
    ~CRestoreShellListCtrl() override;

    BOOL Create(CWnd* pParent, const RECT& rect, DWORD dwStyle, UINT nID);
    void SetTree(CRestoreShellTreeCtrl* pTree) { m_pTree = pTree; }

    BOOL FillFromTreeItem(CShellFolderItem* pFolder, HTREEITEM hFolder);
    int ApplyCheckToTree(int nRow);  // row -1: the first selected row; -1 when none
    void CheckAll(int nOp);          // 0 check all, 1 clear all; no refill

    CRestoreListEntry* GetEntry(int nRow) const
    {
        return reinterpret_cast<CRestoreListEntry*>(GetItemValue(nRow));
    }

    int m_nFlags;  // set by the page; nothing here reads it
    int m_nFolderIcon;
    IMalloc* m_pMalloc;
    CRestoreShellTreeCtrl* m_pTree;

protected:
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    void FreeRowValue(DWORD_PTR dwValue) override;  // the row's entry
};
