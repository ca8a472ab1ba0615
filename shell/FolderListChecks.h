// What the shell list and the restore list share: a row's check mark written
// back into their folder tree, and "check all" through it.
#pragma once
#include "CCheckListCtrl.h"
#include "CItemsTreeWnd.h"
#include "CShellFileItem.h"

namespace FolderListChecks {

// A file entry holds only checked or unchecked.
inline int FileStateOfRow(int nRowState)
{
    return (nRowState == 2 || nRowState == 3 || nRowState == 4) ? 2 : 1;
}

// A file row sets its entry and recomputes the folder (hFileFolder, or the
// entry's own folder item when NULL) and its ancestors; a sub-folder row
// toggles its tree item with its subtree and takes the item's new state.
template <class TTree, class TEntry>
void ApplyRow(CCheckListCtrl& list, TTree& tree, int nRow, const TEntry& entry, HTREEITEM hFileFolder)
{
    if (CShellFileItem* pFile = entry.GetFile()) {
        pFile->m_nCheckState = FileStateOfRow(list.GetCheck(nRow));
        HTREEITEM hFolder = hFileFolder != NULL ? hFileFolder : pFile->m_hFolderItem;
        tree.CheckItem(hFolder, CItemsTreeWnd::CT_REFRESH);
        tree.UpdateParentStates(hFolder);
    } else if (HTREEITEM hItem = entry.GetTreeItem()) {
        tree.CheckItem(hItem, CItemsTreeWnd::CT_TOGGLE);
        tree.PropagateCheckToChildren(hItem);
        tree.UpdateParentStates(hItem);
        list.SetItemState(nRow, INDEXTOSTATEIMAGEMASK(tree.GetItemCheckState(hItem) + 1), LVIS_STATEIMAGEMASK);
    }
}

// Op 0 checks the rows in 1 or 3, op 1 clears those in 2 or 4, each written
// back into the tree; fixed rows and rows without a box stay.
template <class TList>
void CheckRows(TList& list, int nOp)
{
    const int nCount = list.GetItemCount();
    for (int i = 0; i < nCount; ++i) {
        const int nState = list.GetCheck(i);
        if (nOp == CCheckListCtrl::CHECK_OP_CHECK && (nState == 1 || nState == 3)) {
            list.SetCheck(i, CCheckListCtrl::CHECK_OP_CHECK);
            list.ApplyCheckToTree(i);
        } else if (nOp == CCheckListCtrl::CHECK_OP_UNCHECK && (nState == 2 || nState == 4)) {
            list.SetCheck(i, CCheckListCtrl::CHECK_OP_UNCHECK);
            list.ApplyCheckToTree(i);
        }
    }
}

}  // namespace FolderListChecks
