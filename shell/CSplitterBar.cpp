/*
 * Turns a mouse drag into one move of the bar and one notification. Button down captures the mouse
 * and draws an inverting line on the screen, each mouse move erases that line and draws it at the
 * clamped position, and button up erases it, moves the bar and sends the distance from m_nStart.
 * The line's position is kept in screen coordinates but the range in the parent's client
 * coordinates, so the handlers convert between the two. Create leaves a range without room, so a
 * range has to be set before the bar can move.
 */
#include "CSplitterBar.h"

#include <algorithm>

namespace {

const COLORREF kLineColor = RGB(0xC8, 0xC8, 0xC8);
const COLORREF kFill = 0xDCDCC8;

}  // namespace

HCURSOR CSplitterBar::s_hCursorWE = NULL;
HCURSOR CSplitterBar::s_hCursorNS = NULL;

BEGIN_MESSAGE_MAP(CSplitterBar, CStatic)
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSplitterBar::CSplitterBar()
    : m_bDragging(FALSE), m_nOrientation(kVertical), m_nLineX(0), m_nLineY(0), m_nMin(-1), m_nMax(-1), m_nStart(0)
{
}

BOOL CSplitterBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    CRect rc(rect);
    // The shorter side is replaced by kThickness: a rect 10 wide and 200 tall gives a vertical bar
    // 5 by 200. A square counts as horizontal.
    m_nOrientation = rc.Width() < rc.Height() ? kVertical : kHorizontal;
    if (m_nOrientation == kVertical)
        rc.right = rc.left + kThickness;
    else
        rc.bottom = rc.top + kThickness;
    // Without SS_NOTIFY a static control lets the mouse through to its parent, and no drag could
    // begin.
    if (!CStatic::Create("", dwStyle | SS_NOTIFY, rc, pParentWnd, nID))
        return FALSE;
    if (s_hCursorWE == NULL) {
        s_hCursorWE = ::LoadCursor(NULL, IDC_SIZEWE);
        s_hCursorNS = ::LoadCursor(NULL, IDC_SIZENS);
    }
    // Reads the window's position, so it has to follow the creation; both limits become the
    // present centre.
    SetRangeAround(0, 0, -1);
    return TRUE;
}

void CSplitterBar::SetRange(int nMin, int nMax)
{
    m_nMin = nMin;
    m_nMax = nMax;
}

CPoint CSplitterBar::Centre() const
{
    CRect rc;
    GetWindowRect(&rc);
    CWnd* pParent = GetParent();
    if (pParent != NULL)
        pParent->ScreenToClient(&rc);
    return rc.CenterPoint();
}

void CSplitterBar::SetRangeAround(int nBefore, int nAfter, int nCentre)
{
    // With the centre at 200, a call with 50 and 80 allows 150 to 280.
    if (nCentre == -1) {
        CPoint c = Centre();
        nCentre = m_nOrientation == kVertical ? c.x : c.y;
    }
    m_nMin = nCentre - nBefore;
    m_nMax = nCentre + nAfter;
}

void CSplitterBar::ChangeWidth(CWnd* pWnd, int nDelta, int nSide)
{
    if (pWnd == NULL || pWnd->m_hWnd == NULL)
        return;
    CRect rc;
    pWnd->GetWindowRect(&rc);
    if (CWnd* pParent = pWnd->GetParent())
        pParent->ScreenToClient(&rc);
    // A positive delta widens the control on either side. After a bar moved 10 to the right, its
    // left neighbour takes side 1 with 10 and its right neighbour side 2 with -10.
    if (nSide == 1)
        rc.right += nDelta;
    else if (nSide == 2)
        rc.left -= nDelta;
    else
        return;
    pWnd->MoveWindow(&rc, TRUE);
}

void CSplitterBar::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.Draw3dRect(&rc, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    rc.DeflateRect(1, 1);
    HPEN hPen = ::CreatePen(PS_SOLID, 1, kLineColor);
    HBRUSH hBrush = ::CreateSolidBrush(kFill);
    HGDIOBJ hOldPen = ::SelectObject(dc.GetSafeHdc(), hPen);
    HGDIOBJ hOldBrush = ::SelectObject(dc.GetSafeHdc(), hBrush);
    ::Rectangle(dc.GetSafeHdc(), rc.left, rc.top, rc.right, rc.bottom);
    ::SelectObject(dc.GetSafeHdc(), hOldPen);
    ::SelectObject(dc.GetSafeHdc(), hOldBrush);
    ::DeleteObject(hPen);
    ::DeleteObject(hBrush);
}

BOOL CSplitterBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTCLIENT) {
        ::SetCursor(m_nOrientation == kVertical ? s_hCursorWE : s_hCursorNS);
        return TRUE;
    }
    return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterBar::DrawDragLine(CDC* pDC, int x, int y)
{
    HDC hDC = pDC->GetSafeHdc();
    // Drawing twice in this mode over the same pixels restores them. Both drawings must use the
    // same position and window rectangle, which holds because the bar itself stays put during the
    // drag.
    int nOldRop = ::SetROP2(hDC, R2_NOTXORPEN);
    HPEN hPen = ::CreatePen(PS_SOLID, 1, kLineColor);
    HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
    CRect rc;
    GetWindowRect(&rc);
    if (m_nOrientation == kVertical) {
        for (int dx : {-1, 1}) {
            ::MoveToEx(hDC, x + dx, rc.top, NULL);
            ::LineTo(hDC, x + dx, rc.bottom);
        }
    } else {
        for (int dy : {-1, 1}) {
            ::MoveToEx(hDC, rc.left, y + dy, NULL);
            ::LineTo(hDC, rc.right, y + dy);
        }
    }
    ::SelectObject(hDC, hOldPen);
    ::DeleteObject(hPen);
    ::SetROP2(hDC, nOldRop);
}

void CSplitterBar::DrawLineOnScreen()
{
    HDC hScreen = ::GetDC(NULL);
    CDC dc;
    dc.Attach(hScreen);
    DrawDragLine(&dc, m_nLineX, m_nLineY);
    // Detached because CDC's destructor would delete the handle, while one from GetDC has to be
    // released.
    dc.Detach();
    ::ReleaseDC(NULL, hScreen);
}

void CSplitterBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    CStatic::OnLButtonDown(nFlags, point);
    m_bDragging = TRUE;
    // Without the capture the moves would stop as soon as the mouse left the thin bar.
    SetCapture();
    CRect rc;
    GetWindowRect(&rc);
    CPoint c = rc.CenterPoint();
    m_nLineX = c.x;
    m_nLineY = c.y;
    m_nStart = m_nOrientation == kVertical ? c.x : c.y;
    DrawLineOnScreen();
}

void CSplitterBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        DrawLineOnScreen();  // drawing it again erases it
        CPoint pt = point;
        ClientToScreen(&pt);
        CWnd* pParent = GetParent();
        if (pParent != NULL)
            pParent->ScreenToClient(&pt);
        // With a range of 150 to 280, a mouse at 320 gives 280.
        pt.x = std::min(std::max(pt.x, (LONG)m_nMin), (LONG)m_nMax);
        pt.y = std::min(std::max(pt.y, (LONG)m_nMin), (LONG)m_nMax);
        if (pParent != NULL)
            pParent->ClientToScreen(&pt);
        // Only the bar's axis moves the line.
        if (m_nOrientation == kVertical)
            m_nLineX = pt.x;
        else
            m_nLineY = pt.y;
        DrawLineOnScreen();
    }
    CStatic::OnMouseMove(nFlags, point);
}

void CSplitterBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        // Erased before the bar moves, since a repaint between the two drawings would leave the
        // second one as a mark.
        DrawLineOnScreen();
        m_bDragging = FALSE;
        CWnd* pTarget = GetOwner();
        if (pTarget == NULL)
            pTarget = GetParent();
        if (pTarget != NULL && ::IsWindow(pTarget->m_hWnd)) {
            CPoint line(m_nLineX, m_nLineY);
            CRect rc;
            GetWindowRect(&rc);
            CWnd* pParent = GetParent();
            if (pParent != NULL) {
                pParent->ScreenToClient(&line);
                pParent->ScreenToClient(&rc);
            }
            if (m_nOrientation == kVertical)
                rc.OffsetRect(line.x - rc.CenterPoint().x, 0);
            else
                rc.OffsetRect(0, line.y - rc.CenterPoint().y);
            MoveWindow(&rc, TRUE);
            SPLITTER_NOTIFY nm = {};
            nm.hdr.hwndFrom = m_hWnd;
            nm.hdr.idFrom = GetDlgCtrlID();
            nm.hdr.code = SPN_MOVED;
            // Both values are screen coordinates: a line taken from 500 to 540 gives 40, a click
            // without a move 0. The bar has already moved when the owner is told.
            nm.delta = (m_nOrientation == kVertical ? m_nLineX : m_nLineY) - m_nStart;
            pTarget->SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
        }
    }
    CStatic::OnLButtonUp(nFlags, point);
    ::ReleaseCapture();
}
