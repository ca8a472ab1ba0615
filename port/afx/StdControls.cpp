// The standard controls: what their inline wrappers cannot say in one call.
#include "afxwin.h"

// Defines the run-time classes of the standard controls and the members that need more than one
// message. Text reads ask for the length first and then let ReadText fill a CString of that size.
// Owner-draw messages arrive in OnChildNotify, which turns them into calls to the virtual
// DrawItem, MeasureItem, CompareItem and DeleteItem; messages it does not handle go on to CWnd.
// The base versions of these virtuals draw and change nothing, so owner-draw classes override the
// ones they need.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// Reads an item's text of known length with one message.
template <class Get> void ReadText(int nLen, CString& rString, Get get)
{
    // Covers empty text as well as LB_ERR and CB_ERR, which are -1.
    if (nLen <= 0) {
        rString.Empty();
        return;
    }
    // The extra character is for the terminator that the control writes.
    int n = get(rString.GetBuffer(nLen + 1));
    // A failed read gives a negative count, which is stored as an empty string.
    rString.ReleaseBuffer(n < 0 ? 0 : n);
}

}  // namespace

void CButton::DrawItem(LPDRAWITEMSTRUCT)
{
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // Callers may pass no result pointer; returning TRUE is what marks the message as handled.
    if (pResult != NULL)
        *pResult = TRUE;
    return TRUE;
}

int CEdit::GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const
{
    if (nMaxLength <= 0)
        return 0;
    // EM_GETLINE reads the buffer size from the buffer's first word.
    if (nMaxLength < (int)sizeof(WORD)) {
        char tmp[sizeof(WORD) + 1];
        // The inner call passes a size of 2, which is no longer below sizeof(WORD), so it recurses
        // once. For nMaxLength 1, a line "abc" gives "ab" in tmp and one character is copied.
        int n = GetLine(nIndex, tmp, sizeof(tmp) - 1);
        n = n < nMaxLength ? n : nMaxLength;
        memcpy(lpszBuffer, tmp, n);
        return n;
    }
    *reinterpret_cast<WORD*>(lpszBuffer) = (WORD)(nMaxLength > 0xFFFF ? 0xFFFF : nMaxLength);
    // The control adds no terminator, so callers must use the returned count.
    return (int)SendMessage(EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    ReadText(GetTextLen(nIndex), rString, [&](LPSTR p) { return GetText(nIndex, p); });
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    DWORD dw = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    // The high word is nonzero when the point lies outside the client area; the low word is then
    // the nearest item.
    bOutside = HIWORD(dw) != 0;
    return LOWORD(dw);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT)
{
}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}

int CListBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    // Zero reports two items as equal, so a sorted owner-draw list needs an override to get an
    // order.
    return 0;
}

void CListBox::DeleteItem(LPDELETEITEMSTRUCT)
{
}

namespace {

// The owner-draw messages a list or combo box gets back from its parent.
template <class T> BOOL OwnerDrawNotify(T* pCtrl, UINT message, LPARAM lParam, LRESULT* pResult)
{
    // TRUE is the answer for the messages whose handlers return nothing; WM_COMPAREITEM replaces
    // it with the ordering.
    LRESULT lResult = TRUE;
    switch (message) {
    case WM_DRAWITEM:
        pCtrl->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        pCtrl->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case WM_COMPAREITEM:
        lResult = pCtrl->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case WM_DELETEITEM:
        pCtrl->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        // FALSE leaves *pResult untouched and lets the caller's || pass the message to CWnd.
        return FALSE;
    }
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}

}  // namespace

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return OwnerDrawNotify(this, message, lParam, pResult) || CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    ReadText(GetLBTextLen(nIndex), rString, [&](LPSTR p) { return GetLBText(nIndex, p); });
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT)
{
}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}

int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}

void CComboBox::DeleteItem(LPDELETEITEMSTRUCT)
{
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return OwnerDrawNotify(this, message, lParam, pResult) || CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
