/*
 * Wraps the tree-view control's TVM_ messages. Methods that take separate values pack them into a
 * zeroed structure and hand it to the overload that takes the structure. Readers set the mask for
 * what they want and call GetItem; because the structure starts at zero, a failed read gives 0 or
 * empty text in those that do not return a status.
 */
#include "afxcmn.h"
#include "afxwndstate.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT tvis = {};
    tvis.hParent = hParent;
    tvis.hInsertAfter = hInsertAfter;
    // The mask decides which of the fields below the control reads, so arguments it does not name
    // have no effect.
    tvis.item.mask = nMask;
    tvis.item.pszText = const_cast<LPSTR>(lpszItem);
    tvis.item.iImage = nImage;
    tvis.item.iSelectedImage = nSelectedImage;
    tvis.item.state = nState;
    tvis.item.stateMask = nStateMask;
    tvis.item.lParam = lParam;
    return InsertItem(&tvis);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEM item = {};
    item.hItem = hItem;
    item.mask = TVIF_CHILDREN;
    GetItem(&item);
    return item.cChildren;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    TVITEM item = {};
    item.hItem = hItem;
    item.mask = nMask;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

// TVM_GETITEM does not say how long the text is: grow the buffer until the
// text leaves room to spare.
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    CString text;
    TVITEM item = {};
    item.hItem = hItem;
    item.mask = TVIF_TEXT;
    for (int nLen = 256;; nLen *= 2) {
        LPSTR buf = text.GetBuffer(nLen);
        // If GetItem fails, the buffer still holds an empty string: the length is 0 and the loop
        // ends.
        buf[0] = '\0';
        item.pszText = buf;
        item.cchTextMax = nLen;
        GetItem(&item);
        // The control may answer with a pointer to its own copy.
        if (item.pszText != buf) {
            // Copied at once, since the memory belongs to the control. The unused buffer in text
            // is then closed with length 0.
            CString own(item.pszText);
            text.ReleaseBuffer(0);
            return own;
        }
        int n = lstrlenA(buf);
        text.ReleaseBuffer(n);
        // A text that fills the buffer may have been cut. With 256 bytes, 254 characters are
        // returned, but 255 lead to another try with 512.
        if (n < nLen - 1)
            return text;
    }
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    TVITEM item = {};
    item.hItem = hItem;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    BOOL bRes = GetItem(&item);
    // On failure both outputs keep the caller's values.
    if (bRes) {
        nImage = item.iImage;
        nSelectedImage = item.iSelectedImage;
    }
    return bRes;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEM item = {};
    item.hItem = hItem;
    item.mask = TVIF_PARAM;
    // The result of 0 after a failure looks the same as a stored 0.
    GetItem(&item);
    return (DWORD_PTR)item.lParam;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    TVITEM item = {};
    item.hItem = hItem;
    item.mask = TVIF_STATE;
    item.stateMask = nStateMask;
    GetItem(&item);
    // The control may report state bits beyond stateMask, so the result is masked again.
    return item.state & nStateMask;
}

// lpRect is both input and output: its old contents are lost even when the call fails, and it must
// not be NULL.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    // TVM_GETITEMRECT takes the item handle in the rectangle.
    *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
    return (BOOL)SendMessage(TVM_GETITEMRECT, bTextOnly, (LPARAM)lpRect);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO hti = {};
    hti.pt = pt;
    HTREEITEM h = HitTest(&hti);
    if (pFlags != NULL)
        *pFlags = hti.flags;
    return h;
}

CImageList* CTreeCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle((HIMAGELIST)SendMessage(TVM_GETIMAGELIST, nImageList));
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageList)
{
    // A NULL list takes the images away from the control. The message answers with the list that
    // was set before.
    HIMAGELIST h = pImageList != NULL ? pImageList->m_hImageList : NULL;
    return CImageList::FromHandle((HIMAGELIST)SendMessage(TVM_SETIMAGELIST, nImageList, (LPARAM)h));
}

BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort)
{
    if (pSort == NULL)
        return FALSE;
    // The control gets AfxSortGuard::Call as its comparison and the guard's address as its
    // parameter, while the guard carries the caller's own function and value. It can live on the
    // stack because SendMessage returns only after the sort. Rethrow must therefore come after
    // that call.
    AfxSortGuard guard{pSort->lpfnCompare, pSort->lParam, nullptr};
    TVSORTCB sort = {pSort->hParent, &AfxSortGuard::Call, (LPARAM)&guard};
    BOOL bResult = (BOOL)SendMessage(TVM_SORTCHILDRENCB, 0, (LPARAM)&sort);
    guard.Rethrow();
    return bResult;
}
