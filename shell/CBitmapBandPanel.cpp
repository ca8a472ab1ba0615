/*
 * Paints a caption panel's band from a bitmap resource, with the title on top. SetBitmap loads the
 * bitmap and stores how to lay it out; the inherited Draw sets the device context and calls
 * DrawBody, which picks the bitmap or, in high contrast, the flat band. Without a loaded bitmap
 * only the title appears.
 */
#include "CBitmapBandPanel.h"

#include <algorithm>

#include "CColorScheme.h"
#include "CGlobals.h"

CBitmapBandPanel::CBitmapBandPanel()
    : m_nBitmapId(0), m_bTile(TRUE), m_bExtend(FALSE), m_nSourceX(0), m_nSourceY(0), m_nSourceWidth(0),
      m_nSourceHeight(0)
{
}

CBitmapBandPanel::~CBitmapBandPanel()
{
    m_bmpBand.DeleteObject();
}

void CBitmapBandPanel::SetBitmap(UINT bitmapId, BOOL tile, BOOL extend, int sourceX, int sourceY, int sourceWidth,
                                 int sourceHeight)
{
    // CBitmap holds one handle at a time, so the old bitmap must go before LoadBitmap attaches a
    // new one.
    m_bmpBand.DeleteObject();
    m_nBitmapId = bitmapId;
    if (bitmapId != 0)
        m_bmpBand.LoadBitmap(LOWORD(bitmapId));
    m_bTile = tile;
    m_bExtend = extend;
    m_nSourceX = sourceX;
    m_nSourceY = sourceY;
    m_nSourceWidth = sourceWidth;
    m_nSourceHeight = sourceHeight;
}

void CBitmapBandPanel::DrawBody()
{
    CRect rc(m_rcBand.left, m_rcBand.top, m_rcBand.right - m_nBorderWidth, m_rcBand.bottom);
    if (theColors.IsHighContrast())
        DrawFlatBand(rc);
    else
        DrawBandBitmap(rc);
    DrawTitle();
}

void CBitmapBandPanel::DrawBandBitmap(const CRect& rc)
{
    BITMAP bm = {};
    if (m_bmpBand.m_hObject == NULL || !m_bmpBand.GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return;
    HBITMAP hBitmap = (HBITMAP)m_bmpBand.m_hObject;
    if (m_bTile) {
        // Tiles that would cross the band's right or bottom edge are cut there.
        for (int x = rc.left; x < rc.right; x += bm.bmWidth)
            for (int y = rc.top; y < rc.bottom; y += bm.bmHeight) {
                // With a 50-pixel bitmap in a band 120 wide, the columns are 50, 50 and 20 pixels
                // wide.
                CSize size(std::min<int>(bm.bmWidth, rc.right - x), std::min<int>(bm.bmHeight, rc.bottom - y));
                m_pDC->DrawState(CPoint(x, y), size, hBitmap, DST_BITMAP);
            }
    } else {
        theGlobals.DrawBitmap(hBitmap, m_pDC, rc.left, rc.top);
        if (m_bExtend) {
            // The height found here is kept in the member until the next SetBitmap.
            if (m_nSourceHeight == 0)
                m_nSourceHeight = bm.bmHeight;
            // The strip fills what the bitmap leaves free: a 300-pixel band and a 120-pixel bitmap
            // leave 180 pixels.
            theGlobals.TileBitmapHorizontal(hBitmap, m_pDC, rc.left + bm.bmWidth, rc.top, rc.Width() - bm.bmWidth,
                                            m_nSourceX, m_nSourceY, m_nSourceWidth, m_nSourceHeight);
        }
    }
}
