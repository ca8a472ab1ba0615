/*
 * Paints the bar from the native control's range and position and from colours held in the object.
 * A paint message goes through DrawInto, which supplies an off-screen DC, to Draw, which turns the
 * position into pixel segments and has the gradient and then the text painted over the background.
 * Segments count along the bar, and SegmentRect alone maps them to the orientation. Position
 * messages are offered to SetSnakePos first and reach the control's default processing only when
 * it declines. Setters and message handlers invalidate the window, so that the next paint picks up
 * the changed state.
 */
#include "CKProgressCtrlX.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The signed way from a to b in one colour channel: shift 0 is red, 8 green, 16 blue. From red 200
// to red 50 it gives -150, so gradients can fall as well as rise.
int ChannelDiff(COLORREF a, COLORREF b, int shift)
{
    return (int)((b >> shift) & 0xFF) - (int)((a >> shift) & 0xFF);
}

// Selects one object into a DC and puts the previous one back.
class CSelected
{
public:
    // A NULL object is not selected and leaves m_hOld NULL, so the destructor then does nothing.
    CSelected(HDC hDC, HGDIOBJ hObject) : m_hDC(hDC), m_hOld(hObject ? ::SelectObject(hDC, hObject) : NULL) {}
    // A bitmap cannot be deleted while it is selected into a DC, so this has to run before the
    // caller's DeleteObject.
    ~CSelected()
    {
        if (m_hOld)
            ::SelectObject(m_hDC, m_hOld);
    }
    CSelected(const CSelected&) = delete;
    CSelected& operator=(const CSelected&) = delete;

private:
    HDC m_hDC;
    HGDIOBJ m_hOld;
};

}  // namespace

CKProgressCtrlX::CKProgressCtrlX()
    : m_clrBackground(GetSysColor(COLOR_BTNFACE)),
      m_clrTextOnBar(GetSysColor(COLOR_CAPTIONTEXT)),
      m_clrTextOnBackground(GetSysColor(COLOR_BTNTEXT)),
      m_nTail(0),
      m_nSnakeLength(40),
      m_nStep(10),
      m_rcBorders(0, 0, 0, 0)
{
    // Stays FALSE if the query fails; both colours are then the same and the bar is plain.
    BOOL bGradientCaptions = FALSE;
    SystemParametersInfoA(SPI_GETGRADIENTCAPTIONS, 0, &bGradientCaptions, 0);
    m_Colors.push_back(GetSysColor(COLOR_ACTIVECAPTION));
    m_Colors.push_back(GetSysColor(bGradientCaptions ? COLOR_GRADIENTACTIVECAPTION : COLOR_ACTIVECAPTION));
}

CKProgressCtrlX::~CKProgressCtrlX() {}

BEGIN_MESSAGE_MAP(CKProgressCtrlX, CProgressCtrl)
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_PAINT, &CKProgressCtrlX::OnPaintMessage)
    ON_MESSAGE(WM_PRINTCLIENT, &CKProgressCtrlX::OnPaintMessage)
    ON_MESSAGE(PBM_SETBARCOLOR, &CKProgressCtrlX::OnSetBarColor)
    ON_MESSAGE(PBM_SETBKCOLOR, &CKProgressCtrlX::OnSetBkColor)
    ON_MESSAGE(PBM_SETSTEP, &CKProgressCtrlX::OnSetStep)
    ON_MESSAGE(PBM_SETPOS, &CKProgressCtrlX::OnSetPosMsg)
    ON_MESSAGE(PBM_DELTAPOS, &CKProgressCtrlX::OnDeltaPos)
    ON_MESSAGE(PBM_STEPIT, &CKProgressCtrlX::OnStepIt)
END_MESSAGE_MAP()

void CKProgressCtrlX::SetTextFormat(const char* szFormat, DWORD dwStyle)
{
    // The format lives in the window text and the text mode in the style bits, where PaintText
    // reads them back. Without a window there is nowhere to keep them.
    if (!GetSafeHwnd())
        return;
    if (szFormat == NULL || *szFormat == '\0' || dwStyle == 0) {
        ModifyStyle(PBS_TEXTMASK, 0);
        SetWindowText("");
    } else {
        // The whole mask is removed before the new bits are added, so an earlier percent or
        // position mode does not linger.
        ModifyStyle(PBS_TEXTMASK, dwStyle);
        SetWindowText(szFormat);
    }
    Invalidate(FALSE);
}

BOOL CKProgressCtrlX::SetRange(int nLower, int nUpper, int nStep)
{
    if (!GetSafeHwnd())
        return FALSE;
    SendMessage(PBM_SETRANGE32, (WPARAM)nLower, (LPARAM)nUpper);
    // Passes through OnSetStep, which also records the step for snake mode.
    SendMessage(PBM_SETSTEP, (WPARAM)nStep, 0);
    return TRUE;
}

int CKProgressCtrlX::SetPos(int nPos)
{
    if (!GetSafeHwnd())
        return 0;
    // Sent as a message so that OnSetPosMsg sees it and snake mode applies here too.
    int nPrevious = (int)SendMessage(PBM_SETPOS, (WPARAM)nPos, 0);
    Invalidate(FALSE);
    return nPrevious;
}

void CKProgressCtrlX::SetGradientColors(const COLORREF* pColors, int nCount)
{
    // A negative count is treated as 0. With fewer than two colours PaintMultiGradient paints
    // nothing and only background and text remain.
    m_Colors.assign(pColors, pColors + std::max(nCount, 0));
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CKProgressCtrlX::SetTextColor(COLORREF clrOnBar, COLORREF clrOnBackground)
{
    m_clrTextOnBar = clrOnBar;
    if (clrOnBackground != (COLORREF)-1)
        m_clrTextOnBackground = clrOnBackground;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CKProgressCtrlX::SetBorders(const CRect& rcBorders)
{
    m_rcBorders = rcBorders;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Maps a stretch along the bar to client coordinates. With the bar from x 10 to 110, the stretch
// 0..30 becomes 10..40, or 80..110 when reversed. A vertical bar grows upwards from its bottom
// edge, or downwards when reversed.
CRect CKProgressCtrlX::SegmentRect(const CDrawInfo& info, CSegment s) const
{
    const CRect& r = info.rcBar;
    const BOOL bReverse = (info.dwStyle & PBS_REVERSE) != 0;
    if (info.dwStyle & PBS_VERTICAL) {
        if (bReverse)
            return CRect(r.left, r.top + s.nStart, r.right, r.top + s.nEnd);
        return CRect(r.left, r.bottom - s.nEnd, r.right, r.bottom - s.nStart);
    }
    if (bReverse)
        return CRect(r.right - s.nEnd, r.top, r.right - s.nStart, r.bottom);
    return CRect(r.left + s.nStart, r.top, r.left + s.nEnd, r.bottom);
}

BOOL CKProgressCtrlX::OnEraseBkgnd(CDC*)
{
    return TRUE;  // painting covers everything
}

LRESULT CKProgressCtrlX::OnPaintMessage(WPARAM wParam, LPARAM)
{
    // A DC in wParam (WM_PRINTCLIENT, or WM_PAINT sent with one) gets the whole client area.
    if (wParam != 0) {
        CRect rc;
        GetClientRect(&rc);
        DrawInto((HDC)wParam, rc);
        return 0;
    }
    CPaintDC dc(this);
    CRect rcClip;
    dc.GetClipBox(&rcClip);
    if (dc.IsPrinting())
        Draw(&dc);
    else
        DrawInto(dc.GetSafeHdc(), rcClip);
    return 0;
}

void CKProgressCtrlX::DrawInto(HDC hDC, const CRect& rcClip)
{
    if (rcClip.IsRectEmpty())
        return;
    // Off screen first, so that the bar never flickers.
    HDC hMem = ::CreateCompatibleDC(hDC);
    // Made from hDC, not hMem: a new memory DC holds a monochrome bitmap, and a bitmap compatible
    // with it would lose the colours.
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hDC, rcClip.Width(), rcClip.Height());
    // Without both objects the bar is drawn straight to the target; whichever one was made is
    // freed first.
    if (hMem == NULL || hBitmap == NULL) {
        if (hBitmap)
            ::DeleteObject(hBitmap);
        if (hMem)
            ::DeleteDC(hMem);
        CDC dc;
        dc.Attach(hDC);
        Draw(&dc);
        // Detaching keeps the CDC destructor from deleting a DC that belongs to the caller.
        dc.Detach();
        return;
    }
    {
        // The bitmap covers just the clip rectangle, so the viewport origin is shifted and Draw
        // can keep using client coordinates: with the clip starting at x 50, client x 50 lands in
        // bitmap column 0. The enclosing block ends before DeleteObject so that the bitmap is
        // deselected by then.
        CSelected bitmap(hMem, hBitmap);
        ::SetViewportOrgEx(hMem, -rcClip.left, -rcClip.top, NULL);
        CDC mem;
        mem.Attach(hMem);
        Draw(&mem);
        mem.Detach();
        ::BitBlt(hDC, rcClip.left, rcClip.top, rcClip.Width(), rcClip.Height(), hMem, rcClip.left, rcClip.top,
                 SRCCOPY);
    }
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMem);
}

void CKProgressCtrlX::Draw(CDC* pDC)
{
    CDrawInfo info;
    info.pDC = pDC;
    info.dwStyle = GetStyle();
    GetClientRect(&info.rcBar);
    GetRange(info.nLower, info.nUpper);
    info.nPos = GetPos();

    // Fills the full client area before the borders are taken off, so the borders show the
    // background colour.
    pDC->FillSolidRect(&info.rcBar, m_clrBackground);
    info.rcBar.DeflateRect(m_rcBorders.left, m_rcBorders.top, m_rcBorders.right, m_rcBorders.bottom);

    // An empty range or a position outside it leaves just the background, and the divisions below
    // never see a zero range.
    if (info.nPos < info.nLower || info.nPos > info.nUpper || info.nUpper <= info.nLower)
        return;

    const int nLength = (info.dwStyle & PBS_VERTICAL) ? info.rcBar.Height() : info.rcBar.Width();
    // Subtracted as doubles, because the difference of two ints can overflow an int.
    const double dRange = (double)info.nUpper - (double)info.nLower;
    // The filled length is truncated to whole pixels: 200 pixels, range 0..50 and position 20 give
    // 200 * 20 / 50 = 80. In snake mode the start is worked out the same way from the tail.
    CSegment bar = {0, (int)(nLength * ((double)info.nPos - info.nLower) / dRange)};
    if (info.dwStyle & PBS_SNAKE)
        bar.nStart = (int)(nLength * ((double)m_nTail - info.nLower) / dRange);
    const CSegment whole = {0, nLength};

    // The first segment fixes where the colours lie, the second what is shown of them. Normally a
    // growing bar uncovers a fixed gradient; a rubber bar squeezes all colours into the filled
    // part.
    PaintMultiGradient(info, (info.dwStyle & PBS_RUBBER_BAR) ? bar : whole, bar);
    PaintText(info, whole, bar);
}

// Splits the gradient into one part for each neighbouring pair of colours and paints what falls
// inside the clip. Three colours over 0..100 make the parts 0..50 and 50..100; with a clip of
// 0..70 the second is painted just from 50 to 70.
void CKProgressCtrlX::PaintMultiGradient(const CDrawInfo& info, CSegment gradient, CSegment clip)
{
    const int nColors = (int)m_Colors.size();
    if (nColors < 2)
        return;
    const double dWidth = (double)gradient.Length() / (nColors - 1);
    for (int i = 0; i < nColors - 1; ++i) {
        CSegment part = {gradient.nStart + (int)(i * dWidth), gradient.nStart + (int)((i + 1) * dWidth)};
        // The last part takes the exact end, since truncating the product could leave a pixel
        // unpainted.
        if (i == nColors - 2)
            part.nEnd = gradient.nEnd;
        if (part.nEnd < clip.nStart)
            continue;
        CSegment partClip = {std::max(part.nStart, clip.nStart), std::min(part.nEnd, clip.nEnd)};
        PaintGradient(info, part, partClip, m_Colors[i], m_Colors[i + 1]);
        if (part.nEnd >= clip.nEnd)
            break;
    }
}

// Paints one part as bands of solid colour. The largest channel difference sets the number of
// bands, capped by the pixels available: a difference of 64 gives 64 bands over 200 pixels but 30
// over 30 pixels.
void CKProgressCtrlX::PaintGradient(const CDrawInfo& info, CSegment part, CSegment clip, COLORREF clrStart,
                                    COLORREF clrEnd)
{
    const int nLength = part.Length();
    if (nLength <= 0 || clip.Length() <= 0)
        return;
    const int dr = ChannelDiff(clrStart, clrEnd, 0);
    const int dg = ChannelDiff(clrStart, clrEnd, 8);
    const int db = ChannelDiff(clrStart, clrEnd, 16);
    int nSteps = std::max(std::max(std::abs(dr), std::abs(dg)), std::abs(db));
    // At least one band, so two equal colours still fill the part.
    nSteps = std::max(1, std::min(nSteps, nLength));

    const BOOL bPalette = (info.pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    const int nDepth = info.pDC->GetDeviceCaps(BITSPIXEL) * info.pDC->GetDeviceCaps(PLANES);
    // Too few colours for a gradient on such a device: a single band in the start colour is used.
    if (!bPalette && nDepth < 8)
        nSteps = 1;

    for (int j = 0; j < nSteps; ++j) {
        // A band ends by the same formula by which the next begins, so there are no gaps: with 64
        // bands over 200 pixels, band 1 covers 3..6 and band 2 starts at 6. The long long keeps
        // the product from overflowing.
        const int nStart = part.nStart + (int)((long long)j * nLength / nSteps);
        const int nEnd = (j == nSteps - 1) ? part.nEnd : part.nStart + (int)((long long)(j + 1) * nLength / nSteps);
        if (nEnd < clip.nStart)
            continue;
        const CSegment step = {std::max(nStart, clip.nStart), std::min(nEnd, clip.nEnd)};
        if (step.Length() > 0) {
            // j stops at nSteps - 1, so the last band lies one step short of clrEnd; in a chain of
            // colours the next part begins with exactly that colour.
            const COLORREF clr = RGB(GetRValue(clrStart) + j * dr / nSteps, GetGValue(clrStart) + j * dg / nSteps,
                                     GetBValue(clrStart) + j * db / nSteps);
            const CRect rc = SegmentRect(info, step);
            // On a palette device a brush can be dithered towards the wanted colour, which
            // FillSolidRect would not do.
            if (bPalette) {
                HBRUSH hBrush = ::CreateSolidBrush(clr);
                ::FillRect(info.pDC->GetSafeHdc(), &rc, hBrush);
                ::DeleteObject(hBrush);
            } else {
                info.pDC->FillSolidRect(&rc, clr);
            }
        }
        if (nEnd >= clip.nEnd)
            break;
    }
}

// Builds the text from the window text and the position, then draws it centred on the bar. With
// two text colours the same string is drawn at the same origin once per segment, each time clipped
// to it, so a letter that straddles the bar's edge changes colour in the middle.
void CKProgressCtrlX::PaintText(const CDrawInfo& info, CSegment whole, CSegment bar)
{
    const DWORD dwText = info.dwStyle & PBS_TEXTMASK;
    if (dwText == 0)
        return;
    CString strFormat;
    GetWindowText(strFormat);
    int nValue = 0;
    if (dwText == PBS_SHOW_PERCENT) {
        if (strFormat.IsEmpty())
            strFormat = "%d%%";
        // Truncated, not rounded: position 199 in 0..200 gives 99, and 100 appears only at the
        // upper limit.
        nValue = (int)(((double)info.nPos - info.nLower) * 100.0 / ((double)info.nUpper - info.nLower));
    } else if (dwText == PBS_SHOW_POSITION) {
        if (strFormat.IsEmpty())
            strFormat = "%d";
        nValue = info.nPos;
    }
    // With both mode bits set neither case above applies: a window text is then formatted with 0,
    // and an empty one shows nothing.
    if (strFormat.IsEmpty())
        return;
    CString strText;
    strText.Format(strFormat, nValue);
    m_strProgressText = strText;

    CDC* pDC = info.pDC;
    HDC hDC = pDC->GetSafeHdc();
    const int nSaved = ::SaveDC(hDC);  // origin, alignment, mode, colour and font come back below
    try {
        HFONT hFont = (HFONT)SendMessage(WM_GETFONT);
        if (hFont == NULL)
            hFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
        ::SelectObject(hDC, hFont);
        ::SetBkMode(hDC, TRANSPARENT);
        ::SetTextAlign(hDC, TA_BOTTOM | TA_CENTER);
        ::SetTextColor(hDC, m_clrTextOnBar);

        LOGFONTA lf = {};
        ::GetObjectA(hFont, sizeof(lf), &lf);
        // The escapement is in tenths of a degree and may be negative; this brings it into
        // 0..3599, so -900 becomes 2700.
        const int nAngle = ((lf.lfEscapement % 3600) + 3600) % 3600;
        // The measured extent ignores the font's rotation, which is why the cases for 900 and 2700
        // swap width and height.
        SIZE ext = {0, 0};
        ::GetTextExtentPoint32A(hDC, strText, strText.GetLength(), &ext);
        // The text is drawn from its bottom centre; move that so the text is centred.
        CPoint ptShift(0, 0);
        SIZE along = ext;  // the text's extent across the screen: cx horizontal, cy vertical
        switch (nAngle) {
        // Text 16 pixels high is moved down by 8, so it spans 8 pixels on either side of the
        // centre. The other cases move it towards the side where the rotated text has its bottom
        // edge.
        case 0: ptShift.y = ext.cy / 2; break;
        case 900: ptShift.x = ext.cy / 2; along.cx = ext.cy; along.cy = ext.cx; break;
        case 1800: ptShift.y = -ext.cy / 2; break;
        case 2700: ptShift.x = -ext.cy / 2; along.cx = ext.cy; along.cy = ext.cx; break;
        default: break;
        }
        const BOOL bVertical = (info.dwStyle & PBS_VERTICAL) != 0;

        if (info.dwStyle & PBS_TIED_TEXT) {
            const int nTextLength = bVertical ? along.cy : along.cx;
            if (bar.Length() >= nTextLength) {
                const CPoint ptOrigin = SegmentRect(info, bar).CenterPoint() + ptShift;
                ::OffsetViewportOrgEx(hDC, ptOrigin.x, ptOrigin.y, NULL);
                PaintClippedText(info, bar, strText, ptOrigin);
            }
        } else {
            const CPoint ptOrigin = SegmentRect(info, whole).CenterPoint() + ptShift;
            ::OffsetViewportOrgEx(hDC, ptOrigin.x, ptOrigin.y, NULL);
            // With one colour for both parts a single pass is enough.
            if (m_clrTextOnBar == m_clrTextOnBackground) {
                PaintClippedText(info, whole, strText, ptOrigin);
            } else {
                if (bar.Length() > 0)
                    PaintClippedText(info, bar, strText, ptOrigin);
                ::SetTextColor(hDC, m_clrTextOnBackground);
                // The empty part beyond the head comes first, then, for a snake, the stretch
                // before its tail.
                PaintClippedText(info, CSegment{bar.nEnd, whole.nEnd}, strText, ptOrigin);
                if (bar.nStart > 0)
                    PaintClippedText(info, CSegment{whole.nStart, bar.nStart}, strText, ptOrigin);
            }
        }
    } catch (...) {
        ::RestoreDC(hDC, nSaved);
        // The DC is the caller's, so its state is put back before the exception travels on.
        throw;
    }
    ::RestoreDC(hDC, nSaved);
}

void CKProgressCtrlX::PaintClippedText(const CDrawInfo& info, CSegment segment, const CString& strText,
                                       CPoint ptOrigin)
{
    if (segment.Length() <= 0)
        return;
    CRect rc = SegmentRect(info, segment);
    rc.OffsetRect(-ptOrigin.x, -ptOrigin.y);  // into the moved origin's coordinates
    HDC hDC = info.pDC->GetSafeHdc();
    // IntersectClipRect can only shrink the clip region. Unless it is restored, the next segment,
    // which does not overlap this one, would be clipped away entirely.
    const int nSaved = ::SaveDC(hDC);
    ::IntersectClipRect(hDC, rc.left, rc.top, rc.right, rc.bottom);
    ::TextOutA(hDC, 0, 0, strText, strText.GetLength());
    ::RestoreDC(hDC, nSaved);
}

// Moves the snake and reports the previous position the control held. The head may run past the
// upper limit by one snake length, so that the tail can leave the bar too. It talks to the control
// through DefWindowProc, because sending PBM_SETPOS would lead back here through OnSetPosMsg.
BOOL CKProgressCtrlX::SetSnakePos(int* pResult, int nPos, BOOL bIncrement)
{
    const DWORD dwStyle = GetStyle();
    if (!(dwStyle & PBS_SNAKE))
        return FALSE;
    int nLower = 0, nUpper = 0;
    GetRange(nLower, nUpper);
    int nHead = nPos;
    if (bIncrement) {
        nHead = (int)DefWindowProc(PBM_GETPOS, 0, 0);
        // The control holds the head clamped to the range, so beyond the limit it is recovered
        // from the tail: range 0..100, length 40 and tail 70 mean a head at 110, not 100.
        if (nHead == nUpper && nHead - m_nTail < m_nSnakeLength)
            nHead = m_nTail + m_nSnakeLength;
        // The sign is dropped: the snake always advances, and PBS_REVERSE decides which way that
        // looks.
        nHead += std::abs(nPos);
    }
    const int nFarEnd = nUpper + m_nSnakeLength;
    if (nHead > nFarEnd) {
        // Past the far end the excess starts the way back. With range 0..100 and length 40 the far
        // end is 140; a head of 150 becomes 10 and the direction flips. The min keeps a huge step
        // within the far end.
        nHead = std::min(nFarEnd, nHead + nLower - nFarEnd);
        ModifyStyle(PBS_REVERSE, (dwStyle & PBS_REVERSE) ? 0 : PBS_REVERSE);
        Invalidate(TRUE);
    } else if (nHead >= nUpper) {
        Invalidate(TRUE);
    }
    // Held at the lower limit so that the snake grows out of the edge: a head of 10 with length 40
    // gives tail 0.
    m_nTail = std::max(nHead - m_nSnakeLength, nLower);
    // The control clamps the head to its range.
    *pResult = (int)DefWindowProc(PBM_SETPOS, (WPARAM)nHead, 0);
    Invalidate(FALSE);
    return TRUE;
}

// Replaces the whole gradient by two colours: lParam and wParam, or lParam twice for a plain bar
// when wParam is 0. A black second colour is therefore read as none.
LRESULT CKProgressCtrlX::OnSetBarColor(WPARAM wParam, LPARAM lParam)
{
    m_Colors.assign(1, (COLORREF)lParam);
    m_Colors.push_back(wParam != 0 ? (COLORREF)wParam : (COLORREF)lParam);
    Invalidate(FALSE);
    return CLR_DEFAULT;
}

LRESULT CKProgressCtrlX::OnSetBkColor(WPARAM, LPARAM lParam)
{
    m_clrBackground = (COLORREF)lParam;
    Invalidate(FALSE);
    return CLR_DEFAULT;
}

LRESULT CKProgressCtrlX::OnSetStep(WPARAM wParam, LPARAM)
{
    // Kept here because OnStepIt needs it in snake mode; the default processing stores it in the
    // control for ordinary stepping.
    m_nStep = (int)wParam;
    return Default();
}

LRESULT CKProgressCtrlX::OnSetPosMsg(WPARAM wParam, LPARAM)
{
    int nResult = 0;
    // Outside snake mode this declines, and Default passes the same message on to the control.
    if (SetSnakePos(&nResult, (int)wParam, FALSE))
        return nResult;
    LRESULT lResult = Default();
    Invalidate(FALSE);  // our painting differs from the control's: redraw all of it
    return lResult;
}

LRESULT CKProgressCtrlX::OnDeltaPos(WPARAM wParam, LPARAM)
{
    int nResult = 0;
    // TRUE makes the value a distance from the present head, not a position.
    if (SetSnakePos(&nResult, (int)wParam, TRUE))
        return nResult;
    LRESULT lResult = Default();
    Invalidate(FALSE);
    return lResult;
}

LRESULT CKProgressCtrlX::OnStepIt(WPARAM, LPARAM)
{
    int nResult = 0;
    // The control's own step cannot be used for a snake, so the recorded one is passed as the
    // distance.
    if (SetSnakePos(&nResult, m_nStep, TRUE))
        return nResult;
    LRESULT lResult = Default();
    Invalidate(FALSE);
    return lResult;
}
