// The typed GDI wrappers: their run-time classes, FromHandle and the
// creators that need more than one call.
#include "afxgdi.h"

#include "afxgdimaps.h"

#include <stdlib.h>

// Implements the typed GDI wrappers on top of CGdiObject. FromHandle goes through one template
// that finds or makes the wrapper for a raw handle, while the creators call Win32 and pass the new
// handle to Attach, whose result becomes their own. Font creation by point size runs from
// CreatePointFont through CreatePointFontIndirect, which turns the size into device units before
// the font is made.
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

namespace {

template <class T, class H> T* GdiFromHandle(H h, CRuntimeClass* pClass)
{
    // The lambda lets the shared helper store the handle in m_hObject without knowing the
    // wrapper's type.
    return AfxWrapperFromHandle<T, H>(AfxHandleKind::gdi, h, pClass, [](T* p, H hObject) { p->m_hObject = hObject; });
}

}  // namespace

CPen* PASCAL CPen::FromHandle(HPEN hPen)
{
    return GdiFromHandle<CPen>(hPen, RUNTIME_CLASS(CPen));
}
CBrush* PASCAL CBrush::FromHandle(HBRUSH hBrush)
{
    return GdiFromHandle<CBrush>(hBrush, RUNTIME_CLASS(CBrush));
}
CFont* PASCAL CFont::FromHandle(HFONT hFont)
{
    return GdiFromHandle<CFont>(hFont, RUNTIME_CLASS(CFont));
}
CBitmap* PASCAL CBitmap::FromHandle(HBITMAP hBitmap)
{
    return GdiFromHandle<CBitmap>(hBitmap, RUNTIME_CLASS(CBitmap));
}
CRgn* PASCAL CRgn::FromHandle(HRGN hRgn)
{
    return GdiFromHandle<CRgn>(hRgn, RUNTIME_CLASS(CRgn));
}
CPalette* PASCAL CPalette::FromHandle(HPALETTE hPalette)
{
    return GdiFromHandle<CPalette>(hPalette, RUNTIME_CLASS(CPalette));
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return Attach(::CreatePatternBrush((HBITMAP)AfxGdiHandle(pBitmap)));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC)
{
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    // The size is still in tenths of a point here: 120 asks for 12 points.
    lf.lfHeight = nPointSize;
    // Copies at most LF_FACESIZE - 1 characters and adds the terminator, so a longer face name is
    // cut.
    lstrcpynA(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
    return CreatePointFontIndirect(&lf, pDC);
}

// lfHeight holds tenths of a point; it becomes the negative character height
// in the device's logical units.
BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lpLogFont, CDC* pDC)
{
    HDC hDC = pDC != NULL ? pDC->m_hAttribDC : ::GetDC(NULL);
    // 720 is 72 points per inch times ten. At 96 pixels per inch, 120 gives 96 * 120 / 720 = 16
    // pixels.
    POINT pt = {0, ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), lpLogFont->lfHeight, 720)};
    // The origin is converted too, so that subtracting it removes the device context's origin
    // offsets and leaves a pure height.
    POINT ptOrg = {0, 0};
    ::DPtoLP(hDC, &pt, 1);
    ::DPtoLP(hDC, &ptOrg, 1);
    // Only the screen DC obtained above is released, and not before both conversions have used it.
    if (pDC == NULL)
        ::ReleaseDC(NULL, hDC);
    LOGFONTA lf = *lpLogFont;
    // abs() covers mapping modes whose y axis points up. A negative lfHeight asks for character
    // height, not cell height.
    lf.lfHeight = -abs(pt.y - ptOrg.y);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, (LPCSTR)RT_BITMAP);
    return Attach(::LoadBitmapA(hInst, lpszResourceName));
}

BOOL CBitmap::LoadMappedBitmap(UINT nIDBitmap, UINT nFlags, LPCOLORMAP lpColorMap, int nMapSize)
{
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCEA(nIDBitmap), (LPCSTR)RT_BITMAP);
    return Attach(::CreateMappedBitmap(hInst, nIDBitmap, (WORD)nFlags, lpColorMap, nMapSize));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

BOOL CPalette::CreateHalftonePalette(CDC* pDC)
{
    return Attach(::CreateHalftonePalette(pDC != NULL ? pDC->m_hDC : NULL));
}
