/*
 * Turns list control calls into Win32 list-view messages sent with SendMessage. The overloads that
 * take separate values pack them into a zeroed LVCOLUMN or LVITEM, whose mask tells the control
 * which fields count. No state is cached here, so the window must exist before such a call. Owner
 * drawing runs the other way: a WM_DRAWITEM that reaches OnChildNotify is handed to DrawItem,
 * whose body here is empty.
 */
#include "afxcmn.h"
#include "afxwndstate.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

CImageList* CListCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle((HIMAGELIST)SendMessage(LVM_GETIMAGELIST, nImageList));
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageList)
{
    // A NULL pImageList takes the current list away from the control. The message answers the list
    // that was set before.
    HIMAGELIST h = pImageList != NULL ? pImageList->m_hImageList : NULL;
    return CImageList::FromHandle((HIMAGELIST)SendMessage(LVM_SETIMAGELIST, nImageList, (LPARAM)h));
}

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column = {};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    // -1 stands for "not given": the mask bit stays clear and the control ignores the field. A
    // width of 0 is a real width and is passed on.
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEM item = {};
    item.mask = nMask;
    item.iItem = nItem;
    item.state = nState;
    item.stateMask = nStateMask;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam)
{
    LVITEM item = {};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.state = nState;
    item.stateMask = nStateMask;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return SetItem(&item);
}

// LVM_GETITEMTEXT answers the length copied; a buffer it fills to the last
// byte may have cut the text, so it grows until there is room to spare.
CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    CString text;
    LVITEM item = {};
    item.iSubItem = nSubItem;
    for (int nLen = 256;; nLen *= 2) {
        item.cchTextMax = nLen;
        item.pszText = text.GetBuffer(nLen);
        int nRes = (int)SendMessage(LVM_GETITEMTEXT, nItem, (LPARAM)&item);
        text.ReleaseBuffer(nRes);
        // A text of 300 bytes first answers 255, which is not below 255, so the buffer doubles to
        // 512 and the second answer, 300, ends the loop. A text of exactly 255 bytes also takes a
        // second round.
        if (nRes < nLen - 1)
            return text;
    }
}

// Makes one attempt with the caller's buffer: nLen counts the terminator, and longer text is cut.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const
{
    LVITEM item = {};
    item.iSubItem = nSubItem;
    item.cchTextMax = nLen;
    item.pszText = lpszText;
    return (int)SendMessage(LVM_GETITEMTEXT, nItem, (LPARAM)&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
{
    LVITEM item = {};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return (BOOL)SendMessage(LVM_SETITEMTEXT, nItem, (LPARAM)&item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    // Zeroed first, so a failed GetItem yields 0, which looks the same as stored data of 0.
    LVITEM item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    GetItem(&item);
    return (DWORD_PTR)item.lParam;
}

// Bits outside nMask keep their present state; a bit set in nMask but clear in nState is switched
// off.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEM item = {};
    item.state = nState;
    item.stateMask = nMask;
    return SetItemState(nItem, &item);
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    // The message reads the wanted part of the item from left before it writes the rectangle, so
    // lpRect is both input and output and can't be NULL.
    lpRect->left = (LONG)nCode;
    return (BOOL)SendMessage(LVM_GETITEMRECT, nItem, (LPARAM)lpRect);
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO hti = {};
    hti.pt = pt;
    int nRes = HitTest(&hti);
    if (pFlags != NULL)
        *pFlags = hti.flags;
    return nRes;
}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT)
{
}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult != NULL)
        *pResult = TRUE;
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    // The control gets the guard's address as its sort value and AfxSortGuard::Call as its
    // callback, so pfnCompare and dwData travel inside the guard. It can live on the stack because
    // SendMessage returns only after the sort has ended.
    AfxSortGuard guard{pfnCompare, (LPARAM)dwData, nullptr};
    BOOL bResult = (BOOL)SendMessage(LVM_SORTITEMS, (WPARAM)&guard, (LPARAM)&AfxSortGuard::Call);
    guard.Rethrow();
    return bResult;
}
