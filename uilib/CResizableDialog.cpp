/*
 * Moves and sizes the anchored controls of a dialog whenever its own size changes, and paints a
 * size grip that can be dragged. AddAnchor records each control's margins against the current
 * client area, and OnSize lets ArrangeLayout compute the new places from them. Resizing and size
 * limits take effect only once OnInitDialog has set m_bInitDone, so a derived class calls the base
 * version first and adds its anchors after it. OnDestroy may save the placement and then empties
 * the anchor list.
 */
#include "CResizableDialog.h"

BEGIN_MESSAGE_MAP(CResizableDialog, CDialog)
    ON_WM_GETMINMAXINFO()
    ON_WM_NCHITTEST()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CResizableDialog::CResizableDialog(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent),
      m_bShowGrip(TRUE),
      m_bUseMaxTrack(FALSE),
      m_bUseMinTrack(TRUE),
      m_bUseMaxRect(FALSE),
      m_bEnableSaveRestore(FALSE),
      m_bInitDone(FALSE),
      m_szGripSize(::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL))
{
}

CResizableDialog::~CResizableDialog()
{
}

void CResizableDialog::SetMinTrackSize(const CSize& size)
{
    m_szMinTrackSize = size;
    m_bUseMinTrack = TRUE;
}

void CResizableDialog::SetMaxTrackSize(const CSize& size)
{
    m_szMaxTrackSize = size;
    m_bUseMaxTrack = TRUE;
}

// The rectangle is split into position and size: (10,20,410,320) gives position (10,20) and size
// 400 by 300.
void CResizableDialog::SetMaximizedRect(const CRect& rc)
{
    m_ptMaxPos = rc.TopLeft();
    m_szMaxSize = rc.Size();
    m_bUseMaxRect = TRUE;
}

void CResizableDialog::EnableSaveRestore(LPCSTR lpszSection, LPCSTR lpszEntry)
{
    m_sSection = lpszSection;
    m_sEntry = lpszEntry;
    m_bEnableSaveRestore = TRUE;
}

BOOL CResizableDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateGripRect();
    CRect rc;
    GetWindowRect(&rc);
    // This replaces a minimum set earlier, so SetMinTrackSize has to be called after this method
    // to have a lasting effect.
    m_szMinTrackSize = rc.Size();
    m_bInitDone = TRUE;
    return TRUE;
}

void CResizableDialog::UpdateGripRect()
{
    CRect rc;
    GetClientRect(&rc);
    // With a 17 by 17 grip and a client area of 400 by 300 the result is (383,283,400,300).
    m_rcGripRect = CRect(rc.right - m_szGripSize.cx, rc.bottom - m_szGripSize.cy, rc.right, rc.bottom);
}

void CResizableDialog::AddAnchor(HWND hWnd, CSize sizeTypeTL, CSize sizeTypeBR)
{
    CString name = ResizableClassName(hWnd);
    name.MakeUpper();
    DWORD style = (DWORD)::GetWindowLongA(hWnd, GWL_STYLE);
    LayoutInfo li;
    li.hWnd = hWnd;
    if (name == "BUTTON" && (style & 7) != 0)
        ::SetWindowLongA(hWnd, GWL_STYLE, (LONG)(style | WS_CLIPSIBLINGS));
    li.bIsListBox = name == "LISTBOX";
    if (name == "STATIC") {
        DWORD type = style & SS_TYPEMASK;
        // Marks statics that show text, or have SS_CENTERIMAGE, for the repaint at the end of
        // ArrangeLayout.
        li.bNeedsRefresh = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || (style & SS_CENTERIMAGE);
    }
    li.sizeTypeTL = sizeTypeTL;
    li.sizeTypeBR = sizeTypeBR == ANCHOR_NONE ? sizeTypeTL : sizeTypeBR;
    CRect rcClient;
    GetClientRect(&rcClient);
    ResizableTakeMargins(li, ResizableChildRect(hWnd, m_hWnd), rcClient);
    m_arrLayout.Add(li);
}

// Only the margins are renewed; the anchor percentages stay as given. A window that was never
// anchored is ignored.
void CResizableDialog::ReAddAnchor(HWND hWnd)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    for (int i = 0; i < m_arrLayout.GetSize(); ++i) {
        if (m_arrLayout[i].hWnd == hWnd) {
            ResizableTakeMargins(m_arrLayout[i], ResizableChildRect(hWnd, m_hWnd), rcClient);
            return;
        }
    }
}

void CResizableDialog::ArrangeLayout()
{
    // The grip is invalidated at its old place and again at its new one; without the first call
    // the old image could stay behind after the dialog grows.
    InvalidateRect(&m_rcGripRect, TRUE);
    UpdateGripRect();
    InvalidateRect(&m_rcGripRect, TRUE);

    CRect rcClient;
    GetClientRect(&rcClient);
    int count = (int)m_arrLayout.GetSize();
    // Moves are collected and applied together, which reduces flicker. If the batch cannot be
    // created or extended, ResizableDefer moves the controls one by one.
    HDWP hdwp = ::BeginDeferWindowPos(count);
    for (int i = 0; i < count; ++i) {
        LayoutInfo& li = m_arrLayout[i];
        // A control may have been destroyed since it was anchored; its entry stays but is passed
        // over.
        if (!::IsWindow(li.hWnd))
            continue;
        CRect rcOld = ResizableChildRect(li.hWnd, m_hWnd);
        CRect rcNew = ResizablePlace(li, rcClient);
        if (rcNew == rcOld)
            continue;
        if (li.bIsListBox)
            li.bNeedsRefresh = ResizableListBoxNeedsRefresh(li.hWnd, rcOld, rcNew);
        hdwp = ResizableDefer(hdwp, li.hWnd, rcNew, ResizableMoveFlags(rcOld, rcNew, FALSE));
    }
    if (hdwp != NULL)
        ::EndDeferWindowPos(hdwp);

    // Text statics paint over whatever the move left behind, moved or not.
    for (int i = 0; i < count; ++i) {
        const LayoutInfo& li = m_arrLayout[i];
        if (li.bNeedsRefresh && ::IsWindow(li.hWnd)) {
            ::InvalidateRect(li.hWnd, NULL, TRUE);
            ::UpdateWindow(li.hWnd);
        }
    }
}

void CResizableDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Another window was maximised or restored: our size did not change.
    if (nType == SIZE_MAXSHOW || nType == SIZE_MAXHIDE)
        return;
    // WM_SIZE also arrives while the dialog is being created, before the grip and the initial size
    // have been recorded.
    if (m_bInitDone)
        ArrangeLayout();
}

void CResizableDialog::OnPaint()
{
    CPaintDC dc(this);
    // A maximised dialog shows no grip.
    if (m_bShowGrip && !IsZoomed())
        dc.DrawFrameControl(&m_rcGripRect, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}

LRESULT CResizableDialog::OnNcHitTest(CPoint point)
{
    CPoint pt = point;
    ScreenToClient(&pt);
    // In a client area narrower than the grip the rectangle starts below zero, for example at -7
    // for width 10 and grip 17; the sign tests keep points outside the client area from counting.
    // HTBOTTOMRIGHT makes Windows run the resize drag itself.
    if (m_bShowGrip && pt.x >= 0 && pt.y >= 0 && m_rcGripRect.PtInRect(pt))
        return HTBOTTOMRIGHT;
    return CDialog::OnNcHitTest(point);
}

void CResizableDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    // Windows sends this message during creation too, before the minimum is known. Fields not set
    // here keep the defaults Windows filled in.
    if (!m_bInitDone)
        return;
    if (m_bUseMinTrack)
        lpMMI->ptMinTrackSize = CPoint(m_szMinTrackSize.cx, m_szMinTrackSize.cy);
    if (m_bUseMaxTrack)
        lpMMI->ptMaxTrackSize = CPoint(m_szMaxTrackSize.cx, m_szMaxTrackSize.cy);
    if (m_bUseMaxRect) {
        lpMMI->ptMaxPosition = m_ptMaxPos;
        lpMMI->ptMaxSize = CPoint(m_szMaxSize.cx, m_szMaxSize.cy);
    }
}

void CResizableDialog::OnDestroy()
{
    CDialog::OnDestroy();
    if (m_bEnableSaveRestore) {
        WINDOWPLACEMENT wp = {};
        wp.length = sizeof(wp);
        CWinApp* pApp = AfxGetApp();
        // The window handle is still valid during WM_DESTROY. rcNormalPosition is the restored
        // rectangle even when the dialog is maximised, and showCmd records that state separately.
        if (pApp != NULL && GetWindowPlacement(&wp)) {
            CString text;
            text.Format("%d,%d,%d,%d,%d,%d", (int)wp.rcNormalPosition.left, (int)wp.rcNormalPosition.top,
                        (int)wp.rcNormalPosition.right, (int)wp.rcNormalPosition.bottom, (int)wp.showCmd,
                        (int)wp.flags);
            pApp->WriteProfileString(m_sSection, m_sEntry, text);
        }
    }
    m_arrLayout.RemoveAll();
}
