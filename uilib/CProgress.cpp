/*
 * Keeps a position within a range and paints it as a filled bar with optional text. SetPos,
 * OffsetPos and SetRange all end in ChangePos, which clamps the value and lets OnPosChanging
 * refuse it; in the snake style StepSnake comes first and also moves m_nTail, the rear end of the
 * running block. Draw turns position and tail into pixels, fills the part between them and has
 * DrawText put the text on top, normally in a bitmap that is copied to the target at the end.
 */
#include "CProgress.h"

#include <algorithm>

CProgress::CProgress()
    : m_pbrBar(NULL), m_clrBk(::GetSysColor(COLOR_BTNFACE)), m_pbrBk(NULL),
      m_clrTextOnBar(::GetSysColor(COLOR_CAPTIONTEXT)), m_clrTextOnBk(::GetSysColor(COLOR_BTNTEXT)), m_nTail(0),
      m_nSnakeSize(40), m_nStep(10), m_nLower(0), m_nUpper(100), m_hFont(NULL), m_dwStyle(PBS_CENTER), m_nPos(0),
      m_nAnimOffset(0)
{
    // FALSE stands if the query fails; both gradient colours are then the plain caption colour.
    BOOL bGradientCaptions = FALSE;
    ::SystemParametersInfoA(SPI_GETGRADIENTCAPTIONS, 0, &bGradientCaptions, 0);
    SetGradientColorsEx(2, ::GetSysColor(COLOR_ACTIVECAPTION),
                        ::GetSysColor(bGradientCaptions ? COLOR_GRADIENTACTIVECAPTION : COLOR_ACTIVECAPTION));
}

CProgress::~CProgress()
{
}

DWORD CProgress::GetBarStyle() const
{
    return m_dwStyle;
}

void CProgress::ModifyBarStyle(DWORD dwRemove, DWORD dwAdd)
{
    m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
}

// ---- position ------------------------------------------------------------------

BOOL CProgress::OnPosChanging(int, int)
{
    return TRUE;
}

void CProgress::OnPosChanged(int)
{
}

void CProgress::ChangePos(int nPos)
{
    // OnPosChanging sees the clamped value: with a range of 0 to 100, a request for 130 arrives as
    // 100, and is dropped without a call if the position is already 100.
    nPos = std::max(m_nLower, std::min(nPos, m_nUpper));
    if (nPos != m_nPos && OnPosChanging(m_nPos, nPos)) {
        m_nPos = nPos;
        OnPosChanged(nPos);
    }
}

int CProgress::SetPos(int nPos)
{
    const int nOld = m_nPos;
    if (GetBarStyle() & PBS_SNAKE)
        StepSnake(nPos, FALSE);
    else
        ChangePos(nPos);
    return nOld;
}

int CProgress::OffsetPos(int nDelta)
{
    const int nOld = m_nPos;
    if (GetBarStyle() & PBS_SNAKE)
        StepSnake(nDelta, TRUE);
    else
        ChangePos(m_nPos + nDelta);
    return nOld;
}

void CProgress::SetRange(int nLower, int nUpper)
{
    m_nLower = std::min(nLower, nUpper);
    m_nUpper = std::max(nLower, nUpper);
    // Brings the position into the new range. If OnPosChanging refuses, it stays outside, and Draw
    // then leaves out bar and text.
    ChangePos(m_nPos);
}

// The block runs across the bar, leaves it completely and comes back from the
// other side.
void CProgress::StepSnake(int nValue, BOOL bDelta)
{
    int nHead = nValue;
    if (bDelta) {
        int nStart = m_nPos;
        // The stored position stops at the upper bound while the head runs on, so the head is
        // recovered from the tail. With range 0 to 100, size 40, tail 80 and position 100, the
        // head is at 120; a step of 10 makes it 130 and the tail 90.
        if (m_nPos == m_nUpper && m_nPos - m_nTail < m_nSnakeSize)
            nStart = m_nTail + m_nSnakeSize;
        // The sign of the step is dropped, because the direction comes from PBS_REVERSE alone.
        nHead = nStart + std::abs(nValue);
    }
    // The head may run one block length past the end, which lets the tail reach it and the bar
    // empty. With range 0 to 100 and size 40, a head of 150 exceeds 140, so the direction flips
    // and the block re-enters with its head at 10.
    if (nHead > m_nUpper + m_nSnakeSize) {
        const DWORD dwStyle = GetBarStyle();
        // Removes the flag if it is set and adds it if it is clear.
        ModifyBarStyle(dwStyle & PBS_REVERSE, ~dwStyle & PBS_REVERSE);
        nHead = std::min(m_nUpper + m_nSnakeSize, nHead + m_nLower - m_nSnakeSize - m_nUpper);
    }
    // Set before ChangePos, so that OnPosChanged already finds the new tail.
    m_nTail = std::max(nHead - m_nSnakeSize, m_nLower);
    ChangePos(nHead);
}

// ---- text --------------------------------------------------------------------------

void CProgress::SetTextFormat(const char* szFormat, DWORD dwTextStyle)
{
    // A missing format or a zero style switches the text off altogether.
    if (szFormat == NULL || *szFormat == '\0' || dwTextStyle == 0) {
        szFormat = "";
        dwTextStyle = 0;
    }
    ModifyBarStyle(PBS_TEXTMASK, dwTextStyle & PBS_TEXTMASK);
    m_strTextFormat = szFormat;
}

double CProgress::GetTextValue()
{
    if (GetBarStyle() & PBS_SHOW_PERCENT) {
        if (m_nUpper == m_nLower)
            return 0.0;
        // With a range of 50 to 250, position 100 gives 25 percent.
        return (double)(m_nPos - m_nLower) * 100.0 / (double)(m_nUpper - m_nLower);
    }
    return m_nPos;
}

CString CProgress::FormatText(const CString& strFormat, double fValue)
{
    CString strFmt = strFormat;
    if (strFmt.IsEmpty()) {
        const DWORD dwStyle = GetBarStyle();
        if (dwStyle & PBS_SHOW_PERCENT)
            strFmt = "%d%%";
        else if (dwStyle & PBS_SHOW_POSITION)
            strFmt = "%d";
    }
    CString strText;
    // The format receives exactly one int, so a caller's own format must not ask for more or for
    // another type. The fraction is cut off: 66.7 prints as 66.
    if (!strFmt.IsEmpty())
        strText.Format(strFmt, (int)fValue);
    return strText;
}

void CProgress::DrawClippedText(CDC* pDC, const CString& strText, CPoint ptOrigin, const CRect& rcClip,
                                const CRect& rcExclude, COLORREF clrText)
{
    const int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(rcClip);
    if (!rcExclude.IsRectEmpty())
        pDC->ExcludeClipRect(rcExclude);
    pDC->SetTextColor(clrText);
    pDC->TextOut(ptOrigin.x, ptOrigin.y, strText);
    pDC->RestoreDC(nSaved);
}

void CProgress::DrawText(CDC* pDC, const CRect& rcBar, const CRect& rcFilled)
{
    const DWORD dwStyle = GetBarStyle();
    if (!(dwStyle & PBS_TEXTMASK))
        return;
    const CString strText = FormatText(m_strTextFormat, GetTextValue());
    if (strText.IsEmpty())
        return;

    const int nSaved = pDC->SaveDC();
    ::SelectObject(pDC->m_hDC, m_hFont != NULL ? m_hFont : (HFONT)::GetStockObject(DEFAULT_GUI_FONT));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    LOGFONTA lf = {};
    ::GetObjectA(::GetCurrentObject(pDC->m_hDC, OBJ_FONT), sizeof(lf), &lf);
    // Escapement is in tenths of a degree, so 2700 gives 3. The added 4 brings negative angles
    // into 0 to 3: -900 gives -1 and then 3 as well.
    const int nAngle = ((lf.lfEscapement / 900) % 4 + 4) % 4;  // quarter turns
    CSize extent = pDC->GetTextExtent(strText);
    // GetTextExtent measures as if the text were horizontal, so a quarter or three-quarter turn
    // swaps width and height.
    if (nAngle % 2)
        extent = CSize(extent.cy, extent.cx);

    const CRect rcArea = (dwStyle & PBS_TIED_TEXT) ? rcFilled : rcBar;
    // Text tied to the filled part is left out until that part is large enough to hold it.
    if ((dwStyle & PBS_TIED_TEXT) && (extent.cx > rcArea.Width() || extent.cy > rcArea.Height())) {
        pDC->RestoreDC(nSaved);
        return;
    }
    CRect rcText(CPoint(rcArea.left + (rcArea.Width() - extent.cx) / 2, rcArea.top + (rcArea.Height() - extent.cy) / 2),
                 extent);
    // With neither or both flags of a pair set, the text stays centred in that direction.
    const DWORD dwHorz = dwStyle & (PBS_LEFT | PBS_RIGHT), dwVert = dwStyle & (PBS_TOP | PBS_BOTTOM);
    if (dwHorz == PBS_LEFT)
        rcText.MoveToX(rcArea.left);
    else if (dwHorz == PBS_RIGHT)
        rcText.MoveToX(rcArea.right - extent.cx);
    if (dwVert == PBS_TOP)
        rcText.MoveToY(rcArea.top);
    else if (dwVert == PBS_BOTTOM)
        rcText.MoveToY(rcArea.bottom - extent.cy);

    // The reference point of the text's top-left corner in each rotation.
    CPoint ptOrigin = rcText.TopLeft();
    // Text turned a quarter counterclockwise runs upwards, so it starts at the bottom left.
    if (nAngle == 1)
        ptOrigin = CPoint(rcText.left, rcText.bottom);
    else if (nAngle == 2)
        ptOrigin = rcText.BottomRight();
    else if (nAngle == 3)
        ptOrigin = CPoint(rcText.right, rcText.top);

    if (m_clrTextOnBar == m_clrTextOnBk) {
        DrawClippedText(pDC, strText, ptOrigin, rcBar, CRect(), m_clrTextOnBar);
    } else {
        // Both passes draw the same text at the same origin with complementary clips, so a letter
        // crossing the bar's edge changes colour exactly there.
        DrawClippedText(pDC, strText, ptOrigin, rcBar, rcFilled, m_clrTextOnBk);
        if (!rcFilled.IsRectEmpty())
            DrawClippedText(pDC, strText, ptOrigin, rcFilled, CRect(), m_clrTextOnBar);
    }
    pDC->RestoreDC(nSaved);
}

// ---- painting ------------------------------------------------------------------------

BOOL CProgress::SetShape(HRGN hRgn)
{
    // Takes ownership of the region, and NULL removes the shape. The old region must go first,
    // since Attach needs an empty object. Its coordinates count from the top-left corner of the
    // rectangle given to Draw.
    m_rgnShape.DeleteObject();
    if (hRgn != NULL)
        m_rgnShape.Attach(hRgn);
    return TRUE;
}

int CProgress::ToPixels(int nLength, int nValue) const
{
    if (m_nUpper == m_nLower)
        return 0;
    // The product is formed in 64 bits, as a large range times the length can exceed an int. With
    // 200 pixels and a range of 0 to 100, value 25 gives 50.
    return (int)((long long)nLength * (nValue - m_nLower) / (m_nUpper - m_nLower));
}

void CProgress::Draw(CDC* pDC, CRect rcClient)
{
    const int nSavedTarget = pDC->SaveDC();
    if (m_rgnShape.m_hObject != NULL) {
        CRgn rgn;
        rgn.CreateRectRgn(0, 0, 0, 0);
        // Works on a copy, because the offset below would otherwise shift the stored shape further
        // at each Draw.
        rgn.CopyRgn(&m_rgnShape);
        // Clip regions are in device units.
        CPoint pt = rcClient.TopLeft();
        pDC->LPtoDP(&pt);
        rgn.OffsetRgn(pt);
        pDC->SelectClipRgn(&rgn, RGN_AND);
    }

    CDC memDC;
    CBitmap bitmap;
    HGDIOBJ hOldBitmap = NULL;
    CDC* pDraw = pDC;
    if (!pDC->IsPrinting() && memDC.CreateCompatibleDC(pDC) &&
        bitmap.CreateCompatibleBitmap(pDC, rcClient.Width(), rcClient.Height())) {
        hOldBitmap = ::SelectObject(memDC.m_hDC, bitmap.m_hObject);
        memDC.SetWindowOrg(rcClient.left, rcClient.top);
        pDraw = &memDC;
        // A new bitmap has undefined contents, so without a background of its own the bar starts
        // from what the target already shows.
        if (m_pbrBk == NULL && m_clrBk == CLR_NONE)
            memDC.BitBlt(rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(), pDC, rcClient.left,
                         rcClient.top, SRCCOPY);
    }

    if (m_pbrBk != NULL)
        pDraw->FillRect(rcClient, m_pbrBk);
    else if (m_clrBk != CLR_NONE)
        pDraw->FillSolidRect(rcClient, m_clrBk);

    CRect rcBar = rcClient;
    rcBar.DeflateRect(m_rcBorders);
    if (m_nPos >= m_nLower && m_nPos <= m_nUpper && !rcBar.IsRectEmpty()) {
        const DWORD dwStyle = GetBarStyle();
        const BOOL bVertical = (dwStyle & PBS_VERTICAL) != 0;
        const BOOL bReverse = (dwStyle & PBS_REVERSE) != 0;
        // 0 fills from the left, 1 from the right, 2 from the top and 3 from the bottom.
        m_nOrientation = bVertical ? (bReverse ? 2 : 3) : (bReverse ? 1 : 0);
        const int nLength = bVertical ? rcBar.Height() : rcBar.Width();
        // Only the snake has a moving start: with 200 pixels, range 0 to 100, tail 80 and position
        // 100, pixels 160 to 200 are filled.
        const int nStart = (dwStyle & PBS_SNAKE) ? ToPixels(nLength, m_nTail) : 0;
        const int nEnd = ToPixels(nLength, m_nPos);
        CRect rcFilled;
        switch (m_nOrientation) {
        case 1:
            rcFilled.SetRect(rcBar.right - nEnd, rcBar.top, rcBar.right - nStart, rcBar.bottom);
            break;
        case 2:
            rcFilled.SetRect(rcBar.left, rcBar.top + nStart, rcBar.right, rcBar.top + nEnd);
            break;
        case 3:
            rcFilled.SetRect(rcBar.left, rcBar.bottom - nEnd, rcBar.right, rcBar.bottom - nStart);
            break;
        default:
            rcFilled.SetRect(rcBar.left + nStart, rcBar.top, rcBar.left + nEnd, rcBar.bottom);
            break;
        }
        if (nEnd > nStart) {
            if (m_pbrBar != NULL) {
                pDraw->FillRect(rcFilled, m_pbrBar);
            } else if (dwStyle & PBS_RUBBER_BAR) {
                // The gradient gets the filled part as its whole area here; in the other branch it
                // gets the full bar, with the filled span as limits.
                PaintGradient(pDraw, rcFilled, 0, nEnd - nStart, 0);
            } else {
                // Scales the animation offset from range units to pixels; an empty range would
                // divide by zero.
                const int nOffset = m_nUpper == m_nLower
                                        ? 0
                                        : (int)((long long)nLength * m_nAnimOffset / (m_nUpper - m_nLower));
                PaintGradient(pDraw, rcBar, nStart, nEnd, nOffset);
            }
        } else {
            // An empty rectangle makes DrawText use the background text colour throughout and
            // hides tied text.
            rcFilled.SetRectEmpty();
        }
        DrawText(pDraw, rcBar, rcFilled);
    }

    if (pDraw == &memDC) {
        CPalette* pOldPalette = NULL;
        // On a palette device the palette has to be realized before the copy, so that the bitmap's
        // colours are matched against it.
        if ((pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) && m_bUsePalette && GetPalette() != NULL) {
            pOldPalette = pDC->SelectPalette(&m_Palette, FALSE);
            pDC->RealizePalette();
        }
        pDC->BitBlt(rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(), &memDC, rcClient.left,
                    rcClient.top, SRCCOPY);
        if (pOldPalette != NULL)
            pDC->SelectPalette(pOldPalette, FALSE);
        ::SelectObject(memDC.m_hDC, hOldBitmap);
    }
    // Also removes the shape's clip region from the caller's DC.
    pDC->RestoreDC(nSavedTarget);
}
