/*
 * Paints the whole control in OnPaint, in layers: the face colour, the line at mid height, then a
 * patch of face colour that breaks the line, with the text on it. Text, font, style and the public
 * members are read on each paint, so a changed member shows at the next repaint and not before.
 */
#include "CStaticTitle.h"

namespace {

const char kSpacer[] = "  ";

}  // namespace

IMPLEMENT_DYNAMIC(CStaticTitle, CStatic)

BEGIN_MESSAGE_MAP(CStaticTitle, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_ENABLE()
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

CStaticTitle::CStaticTitle()
    : m_clrFace(::GetSysColor(COLOR_BTNFACE)),
      m_clrHighlight(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_clrShadow(::GetSysColor(COLOR_BTNSHADOW)),
      m_clrText(::GetSysColor(COLOR_BTNTEXT)),
      m_wLineStyle(0),
      m_bBold(TRUE)
{
}

BOOL CStaticTitle::OnEraseBkgnd(CDC*)
{
    return TRUE;  // the painting fills the background
}

void CStaticTitle::OnEnable(BOOL)
{
    // One repaint of the whole control instead of the default's partial one.
    SetRedraw(FALSE);
    Default();
    // Switching redraw on again paints nothing by itself, hence the Invalidate after it.
    SetRedraw(TRUE);
    Invalidate(TRUE);
}

void CStaticTitle::OnDropFiles(HDROP)
{
    Default();
}

void CStaticTitle::OnPaint()
{
    CPaintDC dc(this);
    HDC hDC = dc.GetSafeHdc();
    COLORREF clrOldBk = ::GetBkColor(hDC);

    LOGFONTA lf = {};
    // WM_GETFONT gives NULL for a control that uses the system font. The font made below is a
    // copy, so the control's own font stays unchanged.
    HFONT hCtlFont = (HFONT)SendMessage(WM_GETFONT);
    ::GetObjectA(hCtlFont != NULL ? (HGDIOBJ)hCtlFont : ::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    if (m_bBold)
        lf.lfWeight = FW_BOLD;
    HFONT hFont = ::CreateFontIndirectA(&lf);
    HGDIOBJ hOldFont = ::SelectObject(hDC, hFont);

    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, m_clrFace);

    int mid = rc.top + rc.Height() / 2;
    CRect rcLine(rc.left, mid, rc.right, mid + (m_wLineStyle == 1 ? 2 : 1));
    // A one-pixel line has its top and bottom edges in the same row, so both get one colour. A
    // control that is not wider than tall gets no line.
    if (rc.Width() > rc.Height()) {
        if (m_wLineStyle == 1)
            dc.Draw3dRect(&rcLine, m_clrHighlight, m_clrShadow);
        else
            dc.Draw3dRect(&rcLine, m_clrHighlight, m_clrHighlight);
    }

    CString text;
    GetWindowText(text);
    if (!text.IsEmpty()) {
        DWORD type = GetStyle() & SS_TYPEMASK;
        BOOL bCenter = type == SS_CENTER, bRight = type == SS_RIGHT;
        // The spaces widen the patch and so keep the line off the text: on both sides when
        // centred, otherwise only on the side where the line goes on.
        if (bCenter || bRight)
            text = kSpacer + text;
        if (!bRight)
            text += kSpacer;
        CRect rcCalc(0, 0, 0, 0);
        ::DrawTextA(hDC, text, text.GetLength(), &rcCalc, DT_CALCRECT | DT_NOCLIP | DT_SINGLELINE);
        int w = rcCalc.Width(), h = rcCalc.Height();
        CRect rcText;
        // With the line at 10 and text 13 high, the top is 10 - 6 - 2 = 2 and the bottom 16.
        rcText.top = rcLine.top - h / 2 - 2;
        rcText.bottom = rcText.top + h + 1;
        if (bRight) {
            rcText.right = rcLine.right;
            rcText.left = rcLine.right - w - 1;
        } else {
            rcText.left = bCenter ? rcLine.left + (rcLine.Width() - w) / 2 : rcLine.left;
            rcText.right = rcText.left + w;
        }
        int nSaved = ::SaveDC(hDC);
        ::IntersectClipRect(hDC, rcText.left, rcText.top, rcText.right, rcText.bottom);
        dc.FillSolidRect(&rcText, m_clrFace);
        int nOldMode = ::SetBkMode(hDC, TRANSPARENT);
        COLORREF clrOldText = ::GetTextColor(hDC);
        const UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        if (GetStyle() & WS_DISABLED) {
            // The light copy goes first, so that the grey text covers it and only its lower right
            // edge shows.
            CRect rcEmboss = rcText;
            rcEmboss.OffsetRect(1, 1);
            ::SetTextColor(hDC, ::GetSysColor(COLOR_BTNHIGHLIGHT));
            ::DrawTextA(hDC, text, text.GetLength(), &rcEmboss, kFormat);
            ::SetTextColor(hDC, ::GetSysColor(COLOR_BTNSHADOW));
        } else {
            ::SetTextColor(hDC, m_clrText);
        }
        ::DrawTextA(hDC, text, text.GetLength(), &rcText, kFormat);
        ::SetTextColor(hDC, clrOldText);
        ::SetBkMode(hDC, nOldMode);
        ::RestoreDC(hDC, nSaved);
    }

    ::SelectObject(hDC, hOldFont);
    ::DeleteObject(hFont);
    ::SetBkColor(hDC, clrOldBk);
}
