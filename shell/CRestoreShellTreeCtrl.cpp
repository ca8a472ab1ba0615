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

BOOL CRestoreShellTreeCtrl::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pTv = reinterpret_cast<NMTREEVIEWA*>(pNMHDR);
    delete reinterpret_cast<CShellFolderItem*>(pTv->itemOld.lParam);
    return CItemsTreeWnd::OnDeleteItemNotify(pNMHDR, pResult);
}
