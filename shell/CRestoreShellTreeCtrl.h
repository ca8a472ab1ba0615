// The check-box tree of the folders stored in an archive, for the
// files-and-folders restore page. Its items carry CShellFolderItem records
// (file entries included) built by the restore side's data handler; the tree
// owns them and frees them when the items go. Check marks follow the shell
// tree's rules, except that a folder's files only count as all checked when
// every one is checked and, for a folder with the child flag, its first
// child is checked too.
#pragma once
#include "CItemsTreeWnd.h"

class CShellFolderItem;

class CRestoreShellTreeCtrl : public CItemsTreeWnd
{
public:
    CRestoreShellTreeCtrl();
    ~CRestoreShellTreeCtrl() override;

    // op 0 check, 1 uncheck, 2 toggle, 3 recompute; the item alone, with no
    // walk of its ancestors (UpdateParentStates does that).
    BOOL CheckItem(HTREEITEM hItem, CheckType nType) override;
    void PropagateCheckToChildren(HTREEITEM hItem);
    void UpdateParentStates(HTREEITEM hItem);
    void SetFileStates(HTREEITEM hItem, int nState);  // 0: 2 when the item is checked, else 1

    CShellFolderItem* GetFolderRecord(HTREEITEM hItem) const;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void FreeRecords(HTREEITEM hParent);
};
