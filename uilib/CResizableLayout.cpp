/*
 * Keeps controls at places that are percentages of a parent's client area plus fixed pixel
 * margins. The free functions do the arithmetic and the window moves; CResizableLayout holds the
 * list of entries and applies them in ArrangeLayout. In that list the window entries come first
 * and the callback entries start at m_iFirstCallback, an order that adding, removing and arranging
 * all depend on. ClipChildren uses the same list to limit painting of the parent's background to
 * where the controls need it.
 */
#include "CResizableLayout.h"

namespace {

const int kClassNameChars = 260;
const DWORD kToolbarTransparent = 0x8000;

BOOL IsClass(const CString& name, LPCSTR lpszClass)
{
    return name.CompareNoCase(lpszClass) == 0;
}

}  // namespace

// A failed lookup gives an empty name, which matches none of the classes tested here.
CString ResizableClassName(HWND hWnd)
{
    char name[kClassNameChars + 1] = "";
    if (::GetClassNameA(hWnd, name, kClassNameChars + 1) <= 0)
        return CString();
    return CString(name);
}

// The margin is what remains after the percentage is taken off. With a parent 200 wide, a right
// edge at 190 and anchor 100, the margin is -10; at width 300 ResizablePlace then puts the edge at
// 290. Only the size of rcTotal counts, not its origin.
void ResizableTakeMargins(LayoutInfo& li, const CRect& rcCtrl, const CRect& rcTotal)
{
    int cx = rcTotal.Width();
    int cy = rcTotal.Height();
    li.sizeMarginTL.cx = rcCtrl.left - li.sizeTypeTL.cx * cx / 100;
    li.sizeMarginTL.cy = rcCtrl.top - li.sizeTypeTL.cy * cy / 100;
    li.sizeMarginBR.cx = rcCtrl.right - li.sizeTypeBR.cx * cx / 100;
    li.sizeMarginBR.cy = rcCtrl.bottom - li.sizeTypeBR.cy * cy / 100;
}

CRect ResizablePlace(const LayoutInfo& li, const CRect& rcTotal)
{
    int cx = rcTotal.Width();
    int cy = rcTotal.Height();
    // Multiplying before dividing, exactly as in ResizableTakeMargins, gives the same rounding, so
    // an unchanged parent size returns the very rectangle that was measured.
    return CRect(li.sizeMarginTL.cx + cx * li.sizeTypeTL.cx / 100, li.sizeMarginTL.cy + cy * li.sizeTypeTL.cy / 100,
                 li.sizeMarginBR.cx + cx * li.sizeTypeBR.cx / 100, li.sizeMarginBR.cy + cy * li.sizeTypeBR.cy / 100);
}

// GetWindowRect gives screen coordinates; mapping both corners turns them into client coordinates
// of the parent, which the margins are based on.
CRect ResizableChildRect(HWND hChild, HWND hParent)
{
    CRect rc;
    ::GetWindowRect(hChild, &rc);
    ::MapWindowPoints(NULL, hParent, reinterpret_cast<LPPOINT>(&rc), 2);
    return rc;
}

BOOL ResizableListBoxNeedsRefresh(HWND hListBox, const CRect& rcOld, const CRect& rcNew)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (!::GetScrollInfo(hListBox, SB_HORZ, &si))
        return FALSE;
    // The last reachable scroll position is nMax - (nPage - 1): with nMax 199 and nPage 100 it is
    // 100.
    int page = si.nPage > 0 ? (int)si.nPage - 1 : 0;
    int limit = si.nMax - page;
    if (limit <= 0)
        return FALSE;
    // Widening lowers that limit. At position 90, growing by 20 gives 90 > 80, so the list has to
    // scroll back and needs a repaint; growing by 5 gives 95 and does not.
    return si.nPos > limit - (rcNew.Width() - rcOld.Width());
}

UINT ResizableMoveFlags(const CRect& rcOld, const CRect& rcNew, BOOL bNoCopyBits)
{
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    // SWP_NOCOPYBITS drops the old pixels, so the control is redrawn in full instead of being
    // copied to its new place.
    if (bNoCopyBits)
        flags |= SWP_NOCOPYBITS;
    if (rcNew.TopLeft() == rcOld.TopLeft())
        flags |= SWP_NOMOVE;
    if (rcNew.Size() == rcOld.Size())
        flags |= SWP_NOSIZE;
    return flags;
}

// The caller must go on with the returned handle, since DeferWindowPos may return a different one.
// After a failure this window is moved at once, and the NULL result makes later calls move theirs
// directly too.
HDWP ResizableDefer(HDWP hdwp, HWND hWnd, const CRect& rc, UINT flags)
{
    if (hdwp != NULL) {
        hdwp = ::DeferWindowPos(hdwp, hWnd, NULL, rc.left, rc.top, rc.Width(), rc.Height(), flags);
        if (hdwp != NULL)
            return hdwp;
    }
    ::SetWindowPos(hWnd, NULL, rc.left, rc.top, rc.Width(), rc.Height(), flags);
    return NULL;
}

CResizableLayout::CResizableLayout() : m_iFirstCallback(0)
{
}

CResizableLayout::~CResizableLayout()
{
    RemoveAllAnchors();
}

// TRUE means the control covers its own area, so ClipChildren cuts it out of the parent's
// painting; FALSE means the parent's background must be painted beneath it.
BOOL CResizableLayout::LikesClipping(HWND hWnd)
{
    CString name = ResizableClassName(hWnd);
    DWORD style = (DWORD)::GetWindowLongA(hWnd, GWL_STYLE);
    if (IsClass(name, TOOLBARCLASSNAMEA) && (style & kToolbarTransparent))
        return FALSE;
    if (IsClass(name, "Button") && (style & BS_TYPEMASK) == BS_GROUPBOX)
        return FALSE;
    if (!IsClass(name, "Static"))
        return TRUE;
    switch (style & SS_TYPEMASK) {
    case SS_ICON:
    case SS_ENHMETAFILE:
        // A centred image leaves parts of the control to the parent.
        return (style & SS_CENTERIMAGE) ? FALSE : TRUE;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BITMAP:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
        return TRUE;
    default:
        return FALSE;  // text and frames draw on the parent's background
    }
}

BOOL CResizableLayout::NeedsRefresh(HWND hWnd)
{
    // Other classes never get the flag; list boxes are decided during each arrangement from their
    // scroll position.
    if (!IsClass(ResizableClassName(hWnd), "Static"))
        return FALSE;
    DWORD style = (DWORD)::GetWindowLongA(hWnd, GWL_STYLE);
    switch (style & SS_TYPEMASK) {
    case SS_ICON:
    case SS_SIMPLE:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
        return FALSE;
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_BITMAP:
    case SS_ENHMETAFILE:
        return TRUE;
    // Remaining types, such as SS_LEFTNOWORDWRAP, are redrawn only when their content is centred,
    // as it then shifts with the size.
    default:
        return (style & SS_CENTERIMAGE) ? TRUE : FALSE;
    }
}

void CResizableLayout::GetTotalClientRect(LPRECT lpRect)
{
    GetResizableWnd()->GetClientRect(lpRect);
}

// FALSE makes ArrangeLayout skip the entry. A handler that returns TRUE has to fill in the window,
// anchors and margins.
BOOL CResizableLayout::ArrangeLayoutCallback(LayoutInfo&)
{
    return FALSE;
}

void CResizableLayout::AddAnchor(HWND hWnd, CSize sizeTypeTL, CSize sizeTypeBR)
{
    CString name = ResizableClassName(hWnd);
    DWORD style = (DWORD)::GetWindowLongA(hWnd, GWL_STYLE);
    // A group box is painted after the controls inside it otherwise.
    if (IsClass(name, "Button") && (style & BS_TYPEMASK) == BS_GROUPBOX)
        ::SetWindowLongA(hWnd, GWL_STYLE, (LONG)(style | WS_CLIPSIBLINGS));

    LayoutInfo li;
    li.hWnd = hWnd;
    li.bIsListBox = IsClass(name, "ListBox");
    li.bNeedsRefresh = NeedsRefresh(hWnd);
    li.sizeTypeTL = sizeTypeTL;
    li.sizeTypeBR = sizeTypeBR == ANCHOR_NONE ? sizeTypeTL : sizeTypeBR;

    CRect rcTotal;
    GetTotalClientRect(&rcTotal);
    ResizableTakeMargins(li, ResizableChildRect(hWnd, GetResizableWnd()->GetSafeHwnd()), rcTotal);
    // Inserting at the boundary keeps window entries in the order they were added and ahead of the
    // callbacks: with two windows and one callback, a third window goes to index 2 and the
    // callback moves to 3.
    m_arrLayout.InsertAt(m_iFirstCallback, li);
    ++m_iFirstCallback;
}

void CResizableLayout::AddAnchorCallback(UINT nCallbackID)
{
    LayoutInfo li;
    li.nCallbackID = nCallbackID;
    m_arrLayout.Add(li);
}

void CResizableLayout::RemoveAnchor(HWND hWnd)
{
    // Only window entries are searched. The boundary must drop along with the removal, or the
    // first callback would be taken for a window.
    for (int i = 0; i < m_iFirstCallback; ++i) {
        if (m_arrLayout[i].hWnd == hWnd) {
            m_arrLayout.RemoveAt(i);
            --m_iFirstCallback;
            return;
        }
    }
}

void CResizableLayout::RemoveAllAnchors()
{
    m_arrLayout.RemoveAll();
    m_iFirstCallback = 0;
}

void CResizableLayout::ArrangeLayout()
{
    HWND hParent = GetResizableWnd()->GetSafeHwnd();
    if (hParent == NULL)
        return;
    CRect rcTotal;
    GetTotalClientRect(&rcTotal);
    int count = (int)m_arrLayout.GetSize();
    HDWP hdwp = ::BeginDeferWindowPos(count);
    for (int i = 0; i < count; ++i) {
        // Works on a copy, so what a callback fills in lasts for this pass only and the stored
        // entry keeps its NULL window.
        LayoutInfo li = m_arrLayout[i];
        if (li.hWnd == NULL) {
            // Callback entries get a batch of their own.
            if (i == m_iFirstCallback) {
                // Ending the first batch here puts the anchored windows at their new places before
                // any callback runs, so a callback can measure them.
                if (hdwp != NULL)
                    ::EndDeferWindowPos(hdwp);
                hdwp = ::BeginDeferWindowPos(count - i);
            }
            if (!ArrangeLayoutCallback(li))
                continue;
        }
        // This also passes over a callback entry whose handler returned TRUE without giving a
        // window.
        if (!::IsWindow(li.hWnd))
            continue;
        CRect rcOld = ResizableChildRect(li.hWnd, hParent);
        CRect rcNew = ResizablePlace(li, rcTotal);
        if (rcNew == rcOld)
            continue;  // untouched, so it does not flicker
        // A list box is judged by this particular move; other controls use the flag found when
        // they were anchored.
        BOOL bRefresh = li.bIsListBox ? ResizableListBoxNeedsRefresh(li.hWnd, rcOld, rcNew) : li.bNeedsRefresh;
        hdwp = ResizableDefer(hdwp, li.hWnd, rcNew, ResizableMoveFlags(rcOld, rcNew, bRefresh));
    }
    if (hdwp != NULL)
        ::EndDeferWindowPos(hdwp);
}

// The reduced clip region stays selected in pDC on return; a caller that wants the old one back
// has to save it first.
void CResizableLayout::ClipChildren(CDC* pDC)
{
    HWND hParent = GetResizableWnd()->GetSafeHwnd();
    if (hParent == NULL || pDC == NULL || pDC->GetSafeHdc() == NULL)
        return;
    HDC hdc = pDC->GetSafeHdc();
    // Without a clip region there is nothing to cut from; start from what the
    // context may paint now.
    HRGN hCurrent = ::CreateRectRgn(0, 0, 0, 0);
    // Zero means that no clip region is set. The clip box comes in logical units while regions use
    // device units, hence the conversion.
    if (::GetClipRgn(hdc, hCurrent) == 0) {
        CRect rcBox;
        pDC->GetClipBox(&rcBox);
        ::LPtoDP(hdc, reinterpret_cast<LPPOINT>(&rcBox), 2);
        ::SetRectRgn(hCurrent, rcBox.left, rcBox.top, rcBox.right, rcBox.bottom);
        ::ExtSelectClipRgn(hdc, hCurrent, RGN_COPY);
    }
    ::DeleteObject(hCurrent);

    // Entries act in list order: one that adds its area puts back what an earlier one cut out. A
    // group box should therefore be anchored before the controls inside it.
    for (int i = 0; i < m_arrLayout.GetSize(); ++i) {
        HWND hWnd = m_arrLayout[i].hWnd;
        if (hWnd == NULL || !::IsWindow(hWnd) || !::IsWindowVisible(hWnd))
            continue;
        CRect rc = ResizableChildRect(hWnd, hParent);
        pDC->DPtoLP(&rc);
        HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
        // A window region is relative to the window's own corner and must be shifted to the
        // control's position. Any other result, including no region at all, uses the full
        // rectangle.
        if (::GetWindowRgn(hWnd, hRgn) == COMPLEXREGION)
            ::OffsetRgn(hRgn, rc.left, rc.top);
        else
            ::SetRectRgn(hRgn, rc.left, rc.top, rc.right, rc.bottom);
        ::ExtSelectClipRgn(hdc, hRgn, LikesClipping(hWnd) ? RGN_DIFF : RGN_OR);
        ::DeleteObject(hRgn);
    }
}
