#include "CRestoreShellTreeCtrl.h"

#include "CShellCheckStates.h"
#include "CShellFolderItem.h"

namespace {

const BOOL kRestoreSide = TRUE;

}  // namespace

CRestoreShellTreeCtrl::CRestoreShellTreeCtrl() {}

CRestoreShellTreeCtrl::~CRestoreShellTreeCtrl() {}

BEGIN_MESSAGE_MAP(CRestoreShellTreeCtrl, CItemsTreeWnd)
    ON_WM_LBUTTONDOWN()
    ON_NOTIFY_REFLECT_EX(TVN_DELETEITEM, &CRestoreShellTreeCtrl::OnDeleteItem)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CRestoreShellTreeCtrl::CheckItem(HTREEITEM hItem, CheckType nType)
{
    return CShellCheckStates(*this, kRestoreSide).CheckItem(hItem, nType);
}

void CRestoreShellTreeCtrl::PropagateCheckToChildren(HTREEITEM hItem)
{
    CShellCheckStates(*this, kRestoreSide).PropagateCheckToChildren(hItem);
}

void CRestoreShellTreeCtrl::UpdateParentStates(HTREEITEM hItem)
{
    CShellCheckStates(*this, kRestoreSide).UpdateParentStates(hItem);
}

void CRestoreShellTreeCtrl::SetFileStates(HTREEITEM hItem, int nState)
{
    CShellCheckStates(*this, kRestoreSide).SetFileStates(hItem, nState);
}

CShellFolderItem* CRestoreShellTreeCtrl::GetFolderRecord(HTREEITEM hItem) const
{
    return hItem != NULL ? reinterpret_cast<CShellFolderItem*>(GetItemData(hItem)) : NULL;
}

// A click on a box always tells the parent, even when the item is fixed and
// keeps its state.
void CRestoreShellTreeCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    UINT nHit = 0;
    HTREEITEM hItem = HitTest(point, &nHit);
    if (hItem != NULL && (nHit & TVHT_ONITEMSTATEICON)) {
        SelectItem(hItem);
        CheckItem(hItem, CT_TOGGLE);
        SendNotifyCheckChange();
        return;
    }
    CItemsTreeWnd::OnLButtonDown(nFlags, point);
}

// The parent never sees it: the record is gone.
BOOL CRestoreShellTreeCtrl::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pTv = reinterpret_cast<NMTREEVIEWA*>(pNMHDR);
    delete reinterpret_cast<CShellFolderItem*>(pTv->itemOld.lParam);
    CItemsTreeWnd::OnDeleteItemNotify(pNMHDR, pResult);
    *pResult = 0;
    return TRUE;
}

void CRestoreShellTreeCtrl::FreeRecords(HTREEITEM hParent)
{
    for (HTREEITEM hItem = GetChildItem(hParent); hItem != NULL; hItem = GetNextSiblingItem(hItem)) {
        FreeRecords(hItem);
        delete GetFolderRecord(hItem);
        SetItemData(hItem, 0);
    }
}

// Freed before the window goes, since the deletion notices of a closing
// window may no longer come back to the tree.
void CRestoreShellTreeCtrl::OnDestroy()
{
    FreeRecords(TVI_ROOT);
    CItemsTreeWnd::OnDestroy();
}
