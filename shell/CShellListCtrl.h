// The right-hand list of the folder page: the sub-folders and files of the
// folder selected in the shell tree, each with its check box, size, type and
// date. A click on a box is written back into the tree (ApplyCheckToTree);
// the owner calls it on the check notification and refills after any change
// of the tree that deletes items, since rows point at tree items and file
// entries without owning them. Columns, added by the owner: 0 name, 1 size,
// 2 type, 3 modified.
#pragma once
#include <shlobj.h>

#include "CCheckListCtrl.h"
#include "CShellListEntry.h"

class CShellTreeCtrl;
class CShellFolderItem;

class CShellListCtrl : public CCheckListCtrl
{
public:
    CShellListCtrl();
    ~CShellListCtrl() override;

    BOOL Create(CWnd* pParent, const RECT& rect, DWORD dwStyle, UINT nID);
    void SetTree(CShellTreeCtrl* pTree) { m_pTree = pTree; }

    BOOL FillFromTreeItem(CShellFolderItem* pFolder, HTREEITEM hFolder);
    // Row -1 is the first selected row; -1 when none is selected.
    int ApplyCheckToTree(int nRow);
    void CheckAll(int nOp);  // 0 check all, 1 clear all
    void Refill();

    CShellListEntry* GetEntry(int nRow) const { return reinterpret_cast<CShellListEntry*>(GetItemValue(nRow)); }

    static int CALLBACK CompareItems(LPARAM lRow1, LPARAM lRow2, LPARAM lColumn);

    CShellFolderItem* m_pFolderItem;
    HTREEITEM m_hFolderItem;
    IMalloc* m_pMalloc;
    CShellTreeCtrl* m_pTree;

protected:
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    void FreeRowValue(DWORD_PTR dwValue) override;  // the row's entry
};
