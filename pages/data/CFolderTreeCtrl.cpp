#include "CFolderTreeCtrl.h"

#include <cmath>

CFolderTreeCtrl::CFolderTreeCtrl()
    : m_rcFrame(0, 0, 0, 0), m_rcFill(0, 0, 0, 0), m_hFrameBrush(NULL), m_hFillBrush(NULL)
{
}

CFolderTreeCtrl::~CFolderTreeCtrl()
{
    DeleteBrushes();
}

int CFolderTreeCtrl::LoadingBarWidth(int nTotal, int nDone)
{
    if (nTotal > 0)
        return kFillWidth * nDone / nTotal;
    // 1 + 0.2 d - 0.5 ln(e^(0.4 d) + e^2 - 1), written so that no power of
    // e overflows: 1 - 0.5 ln(1 + (e^2 - 1) e^(-0.4 d)). It is 0 at d = 0
    // and rises towards 1; far out it rounds to 1, so the bar stops a pixel
    // short of full.
    const double d = nDone > 0 ? nDone : 0;
    const double share = 1.0 - 0.5 * std::log1p((std::exp(2.0) - 1.0) * std::exp(-0.4 * d));
    const int width = static_cast<int>(static_cast<double>(kFillWidth) * share);
    return width < kFillWidth ? width : kFillWidth - 1;
}

void CFolderTreeCtrl::OnLoadStart(HTREEITEM hPlaceholder)
{
    CRect rc(0, 0, 0, 0);
    if (hPlaceholder != NULL)
        GetItemRect(hPlaceholder, &rc, TRUE);
    if (rc.Height() > kFrameHeight) {
        const int top = rc.top + (rc.Height() - kFrameHeight) / 2;
        rc.top = top;
        rc.bottom = top + kFrameHeight;
    }
    rc.OffsetRect(rc.Width() + kFrameGap, 0);
    rc.right = rc.left + kFrameWidth;
    m_rcFrame = rc;
    m_rcFill = rc;
    m_rcFill.DeflateRect(kFillInset, kFillInset);
    m_rcFill.right = m_rcFill.left;
    DeleteBrushes();
    m_hFrameBrush = ::CreateSolidBrush(RGB(0, 0, 0));
    m_hFillBrush = ::CreateSolidBrush(RGB(255, 0, 0));
}

void CFolderTreeCtrl::OnLoadProgress(BOOL bFromStartEvent, int nTotal, int nDone)
{
    // The start event only wakes the thread; progress reports draw.
    if (bFromStartEvent || m_hFrameBrush == NULL || m_hFillBrush == NULL)
        return;
    m_rcFill.right = m_rcFill.left + LoadingBarWidth(nTotal, nDone);
    // Raw handles: this runs outside the window's thread.
    HDC hDC = ::GetDC(m_hWnd);
    if (hDC == NULL)
        return;
    ::FrameRect(hDC, &m_rcFrame, m_hFrameBrush);
    ::FillRect(hDC, &m_rcFill, m_hFillBrush);
    ::ReleaseDC(m_hWnd, hDC);
}

void CFolderTreeCtrl::OnLoadEnd()
{
    DeleteBrushes();
}

void CFolderTreeCtrl::DeleteBrushes()
{
    if (m_hFrameBrush != NULL)
        ::DeleteObject(m_hFrameBrush);
    if (m_hFillBrush != NULL)
        ::DeleteObject(m_hFillBrush);
    m_hFrameBrush = NULL;
    m_hFillBrush = NULL;
}
