/*
 * Wraps a Windows device context that may be split in two: m_hDC receives drawing and m_hAttribDC
 * answers questions about attributes and text size. Attach points both at the same handle and
 * registers the object for it; Detach undoes both without deleting. The Create methods go through
 * Attach, and the destructor and DeleteDC delete what Detach returns. Setters built on SetBoth
 * keep the two contexts in step.
 */
#include "afxgdi.h"

#include "afxgdimaps.h"

IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {

// Attribute setters change both contexts so that drawing and measuring agree.
template <class T, class F> T SetBoth(HDC hDC, HDC hAttribDC, F set)
{
    // With one shared handle set runs once; a second call would return the value just set instead
    // of the old one. With two, the attribute context's old value is returned.
    T old = T();
    if (hDC != hAttribDC)
        old = set(hDC);
    if (hAttribDC != NULL)
        old = set(hAttribDC);
    return old;
}

}  // namespace

CDC::~CDC()
{
    // Detach runs first, so the handle map no longer points here when the DC is destroyed.
    if (m_hDC != NULL)
        ::DeleteDC(Detach());
}

CDC* PASCAL CDC::FromHandle(HDC hDC)
{
    return AfxWrapperFromHandle<CDC, HDC>(AfxHandleKind::dc, hDC, RUNTIME_CLASS(CDC),
                                          [](CDC* p, HDC h) { p->m_hDC = p->m_hAttribDC = h; });
}

// NULL is refused, which is how the Create methods report failure. A DC already held would be
// overwritten without being deleted, so detach or delete it first.
BOOL CDC::Attach(HDC hDC)
{
    if (hDC == NULL)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    AfxSetPermanentHandle(AfxHandleKind::dc, hDC, this);
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h != NULL)
        AfxRemovePermanentHandle(AfxHandleKind::dc, h, this);
    m_hDC = m_hAttribDC = NULL;
    return h;
}

BOOL CDC::CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData)
{
    return Attach(::CreateDCA(lpszDriverName, lpszDeviceName, lpszOutput, (const DEVMODEA*)lpInitData));
}

BOOL CDC::CreateIC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData)
{
    return Attach(::CreateICA(lpszDriverName, lpszDeviceName, lpszOutput, (const DEVMODEA*)lpInitData));
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // A NULL handle asks GDI for a memory DC compatible with the screen.
    return Attach(::CreateCompatibleDC(pDC != NULL ? pDC->m_hDC : NULL));
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == NULL)
        return FALSE;
    return ::DeleteDC(Detach());
}

// Works like SetBoth, but a missing output context is skipped; the attribute context's old object
// is returned when there is one.
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    HGDIOBJ hOld = NULL;
    if (m_hDC != m_hAttribDC && m_hDC != NULL)
        hOld = ::SelectObject(m_hDC, hObject);
    if (m_hAttribDC != NULL)
        hOld = ::SelectObject(m_hAttribDC, hObject);
    return hOld;
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    return CPalette::FromHandle(::SelectPalette(m_hDC, (HPALETTE)AfxGdiHandle(pPalette), bForceBackground));
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return SetBoth<COLORREF>(m_hDC, m_hAttribDC, [=](HDC h) { return ::SetTextColor(h, crColor); });
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return SetBoth<COLORREF>(m_hDC, m_hAttribDC, [=](HDC h) { return ::SetBkColor(h, crColor); });
}

int CDC::SetBkMode(int nBkMode)
{
    return SetBoth<int>(m_hDC, m_hAttribDC, [=](HDC h) { return ::SetBkMode(h, nBkMode); });
}

int CDC::SetROP2(int nDrawMode)
{
    return SetBoth<int>(m_hDC, m_hAttribDC, [=](HDC h) { return ::SetROP2(h, nDrawMode); });
}

int CDC::SetStretchBltMode(int nStretchMode)
{
    return SetBoth<int>(m_hDC, m_hAttribDC, [=](HDC h) { return ::SetStretchBltMode(h, nStretchMode); });
}

int CDC::SetPolyFillMode(int nPolyFillMode)
{
    return SetBoth<int>(m_hDC, m_hAttribDC, [=](HDC h) { return ::SetPolyFillMode(h, nPolyFillMode); });
}

UINT CDC::SetTextAlign(UINT nFlags)
{
    return SetBoth<UINT>(m_hDC, m_hAttribDC, [=](HDC h) { return ::SetTextAlign(h, nFlags); });
}

int CDC::SetMapMode(int nMapMode)
{
    return SetBoth<int>(m_hDC, m_hAttribDC, [=](HDC h) { return ::SetMapMode(h, nMapMode); });
}

// The brush origin is read from and set on m_hDC alone, as it affects only painting.
CPoint CDC::GetBrushOrg() const
{
    CPoint pt;
    ::GetBrushOrgEx(m_hDC, &pt);
    return pt;
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    CPoint old;
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::GetWindowOrg() const
{
    CPoint pt;
    ::GetWindowOrgEx(m_hAttribDC, &pt);
    return pt;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return SetBoth<CPoint>(m_hDC, m_hAttribDC, [=](HDC h) {
        CPoint old;
        ::SetWindowOrgEx(h, x, y, &old);
        return old;
    });
}

CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    return SetBoth<CPoint>(m_hDC, m_hAttribDC, [=](HDC h) {
        CPoint old;
        ::OffsetWindowOrgEx(h, nWidth, nHeight, &old);
        return old;
    });
}

CSize CDC::GetWindowExt() const
{
    CSize size;
    ::GetWindowExtEx(m_hAttribDC, &size);
    return size;
}

// GDI ignores extents in the fixed mapping modes, so select MM_ISOTROPIC or MM_ANISOTROPIC with
// SetMapMode first.
CSize CDC::SetWindowExt(int cx, int cy)
{
    return SetBoth<CSize>(m_hDC, m_hAttribDC, [=](HDC h) {
        CSize old;
        ::SetWindowExtEx(h, cx, cy, &old);
        return old;
    });
}

CPoint CDC::GetViewportOrg() const
{
    CPoint pt;
    ::GetViewportOrgEx(m_hAttribDC, &pt);
    return pt;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    return SetBoth<CPoint>(m_hDC, m_hAttribDC, [=](HDC h) {
        CPoint old;
        ::SetViewportOrgEx(h, x, y, &old);
        return old;
    });
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    return SetBoth<CPoint>(m_hDC, m_hAttribDC, [=](HDC h) {
        CPoint old;
        ::OffsetViewportOrgEx(h, nWidth, nHeight, &old);
        return old;
    });
}

CSize CDC::GetViewportExt() const
{
    CSize size;
    ::GetViewportExtEx(m_hAttribDC, &size);
    return size;
}

// In MM_ISOTROPIC set the window extent before this one, because GDI adjusts the viewport to keep
// both axes equal.
CSize CDC::SetViewportExt(int cx, int cy)
{
    return SetBoth<CSize>(m_hDC, m_hAttribDC, [=](HDC h) {
        CSize old;
        ::SetViewportExtEx(h, cx, cy, &old);
        return old;
    });
}

// GDI copies the region, so one region can serve both contexts and the caller still owns it. A
// null handle removes the clipping.
int CDC::SelectClipRgn(CRgn* pRgn)
{
    return SetBoth<int>(m_hDC, m_hAttribDC, [=](HDC h) { return ::SelectClipRgn(h, (HRGN)AfxGdiHandle(pRgn)); });
}

int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    return SetBoth<int>(m_hDC, m_hAttribDC,
                        [=](HDC h) { return ::ExtSelectClipRgn(h, (HRGN)AfxGdiHandle(pRgn), nMode); });
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    return SetBoth<int>(m_hDC, m_hAttribDC, [=](HDC h) { return ::IntersectClipRect(h, x1, y1, x2, y2); });
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    return SetBoth<int>(m_hDC, m_hAttribDC, [=](HDC h) { return ::ExcludeClipRect(h, x1, y1, x2, y2); });
}

CPoint CDC::GetCurrentPosition() const
{
    CPoint pt;
    ::GetCurrentPositionEx(m_hAttribDC, &pt);
    return pt;
}

CPoint CDC::MoveTo(int x, int y)
{
    return SetBoth<CPoint>(m_hDC, m_hAttribDC, [=](HDC h) {
        CPoint old;
        ::MoveToEx(h, x, y, &old);
        return old;
    });
}

// GDI moves the current position only in the context that draws, so a separate attribute context
// is moved by hand; otherwise GetCurrentPosition, which reads it, would report the old point. The
// end pixel itself is not drawn.
BOOL CDC::LineTo(int x, int y)
{
    if (m_hAttribDC != NULL && m_hDC != m_hAttribDC)
        ::MoveToEx(m_hAttribDC, x, y, NULL);
    return ::LineTo(m_hDC, x, y);
}

// Opaque text output with no characters paints the rectangle in the background colour, so no brush
// is needed. clr stays as the background colour of m_hDC afterwards.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, NULL, 0, NULL);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT rc = {x, y, x + cx, y + cy};
    FillSolidRect(&rc, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

// Top and left edges in one colour, bottom and right in the other; the
// top-right and bottom-left corner pixels belong to the second.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // For a 10 by 10 box at 0,0 the top strip covers x 0 to 8 and the left strip y 0 to 8; the
    // right strip then takes column 9 and the bottom strip row 9, both in full.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

// The overload supplies the DST_ type bits, so nFlags should carry only DSS_ state bits.
BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush)
{
    return ::DrawStateA(m_hDC, hBrush, NULL, (LPARAM)hBitmap, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_BITMAP);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush)
{
    return ::DrawStateA(m_hDC, hBrush, NULL, (LPARAM)hIcon, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_ICON);
}

// An nTextLen of 0 makes GDI measure a NUL-terminated string itself. With bPrefixText, &
// underlines the next character.
BOOL CDC::DrawState(CPoint pt, CSize size, LPCSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen, HBRUSH hBrush)
{
    return ::DrawStateA(m_hDC, hBrush, NULL, (LPARAM)lpszText, (WPARAM)nTextLen, pt.x, pt.y, size.cx, size.cy,
                        nFlags | (bPrefixText ? DST_PREFIXTEXT : DST_TEXT));
}

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const
{
    CSize size;
    ::GetTextExtentPoint32A(m_hAttribDC, lpszString, nCount, &size);
    return size;
}

// Measures on the drawing context, unlike GetTextExtent; the results can differ when the two
// contexts belong to different devices.
CSize CDC::GetOutputTextExtent(LPCSTR lpszString, int nCount) const
{
    CSize size;
    ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &size);
    return size;
}

int CDC::GetTextFace(CString& rString) const
{
    char face[LF_FACESIZE] = "";
    // The size passed includes the terminator, so longer names are cut to fit face.
    int n = ::GetTextFaceA(m_hAttribDC, LF_FACESIZE, face);
    rString = face;
    return n;
}
