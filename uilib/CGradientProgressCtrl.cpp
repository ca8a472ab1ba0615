/*
 * Replaces the stock progress bar's handling of its messages: range, position, step, colours and
 * text live in the CProgress base, and a message that changes one of them updates the base and
 * then invalidates the window. Painting goes the other way, with OnPaint and OnPrintClient both
 * handing a DC and the client rectangle to Draw. The two timers change the position or the
 * gradient offset in the same state. Without a window, SetPos and the style methods work on the
 * base alone.
 */
#include "CGradientProgressCtrl.h"

#include <string.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CGradientProgressCtrl, CProgressCtrl)

CGradientProgressCtrl::CGradientProgressCtrl() : m_nAnimationStep(0)
{
}

CGradientProgressCtrl::~CGradientProgressCtrl()
{
    if (m_ToolTip.GetSafeHwnd() != NULL)
        m_ToolTip.DestroyWindow();
}

BEGIN_MESSAGE_MAP(CGradientProgressCtrl, CProgressCtrl)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_MESSAGE(WM_PRINTCLIENT, &CGradientProgressCtrl::OnPrintClient)
    ON_MESSAGE(PBM_SETRANGE, &CGradientProgressCtrl::OnSetRange)
    ON_MESSAGE(PBM_SETRANGE32, &CGradientProgressCtrl::OnSetRange32)
    ON_MESSAGE(PBM_GETRANGE, &CGradientProgressCtrl::OnGetRange)
    ON_MESSAGE(PBM_SETPOS, &CGradientProgressCtrl::OnSetPosMsg)
    ON_MESSAGE(PBM_GETPOS, &CGradientProgressCtrl::OnGetPosMsg)
    ON_MESSAGE(PBM_DELTAPOS, &CGradientProgressCtrl::OnDeltaPos)
    ON_MESSAGE(PBM_SETSTEP, &CGradientProgressCtrl::OnSetStep)
    ON_MESSAGE(PBM_STEPIT, &CGradientProgressCtrl::OnStepIt)
    ON_MESSAGE(PBM_SETBARCOLOR, &CGradientProgressCtrl::OnSetBarColor)
    ON_MESSAGE(PBM_SETBKCOLOR, &CGradientProgressCtrl::OnSetBkColor)
    ON_MESSAGE(WM_SETTEXT, &CGradientProgressCtrl::OnSetTextMsg)
    ON_MESSAGE(WM_GETTEXT, &CGradientProgressCtrl::OnGetTextMsg)
    ON_MESSAGE(WM_GETTEXTLENGTH, &CGradientProgressCtrl::OnGetTextLengthMsg)
    ON_MESSAGE(WM_SETFONT, &CGradientProgressCtrl::OnSetFontMsg)
    ON_MESSAGE(WM_GETFONT, &CGradientProgressCtrl::OnGetFontMsg)
END_MESSAGE_MAP()

DWORD CGradientProgressCtrl::GetBarStyle() const
{
    // The window's style takes over from m_dwStyle once there is a window.
    return m_hWnd != NULL ? CWnd::GetStyle() : m_dwStyle;
}

void CGradientProgressCtrl::ModifyBarStyle(DWORD dwRemove, DWORD dwAdd)
{
    if (m_hWnd != NULL)
        CWnd::ModifyStyle(dwRemove, dwAdd);
    else
        CProgress::ModifyBarStyle(dwRemove, dwAdd);
}

int CGradientProgressCtrl::SetPos(int nPos)
{
    // The message reaches OnSetPosMsg, which also repaints.
    if (m_hWnd != NULL)
        return (int)SendMessage(PBM_SETPOS, (WPARAM)nPos);
    return CProgress::SetPos(nPos);
}

void CGradientProgressCtrl::Repaint()
{
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

void CGradientProgressCtrl::UpdateTip()
{
    if (m_ToolTip.GetSafeHwnd() == NULL)
        return;
    m_ToolTip.UpdateTipText(FormatText(m_strTipFormat, GetTextValue()), this);
}

void CGradientProgressCtrl::OnPosChanged(int)
{
    UpdateTip();
}

BOOL CGradientProgressCtrl::PreTranslateMessage(MSG* pMsg)
{
    // A tooltip learns of the mouse only from relayed messages, so they are passed on before
    // dispatch.
    if (m_ToolTip.GetSafeHwnd() != NULL && pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST)
        m_ToolTip.RelayEvent(pMsg);
    return CProgressCtrl::PreTranslateMessage(pMsg);
}

// ---- painting --------------------------------------------------------------------

BOOL CGradientProgressCtrl::OnEraseBkgnd(CDC*)
{
    // Claiming the erase avoids flicker, so Draw has to cover the whole client area.
    return TRUE;
}

void CGradientProgressCtrl::OnPaint()
{
    CPaintDC dc(this);
    CPalette* pOldPalette = NULL;
    if (m_bUsePalette && GetPalette() != NULL) {
        pOldPalette = dc.SelectPalette(&m_Palette, FALSE);
        dc.RealizePalette();
    }
    CRect rc;
    GetClientRect(rc);
    Draw(&dc, rc);
    if (pOldPalette != NULL)
        dc.SelectPalette(pOldPalette, FALSE);
}

LRESULT CGradientProgressCtrl::OnPrintClient(WPARAM wParam, LPARAM)
{
    CDC dc;
    // The DC belongs to the sender; without the Detach below, the CDC destructor would delete it.
    dc.Attach((HDC)wParam);
    CRect rc;
    GetClientRect(rc);
    Draw(&dc, rc);
    dc.Detach();
    return 0;
}

void CGradientProgressCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == GRADIENT_STEP_TIMER) {
        // Qualified because the plain name is the window's form, pulled in by the using
        // declaration.
        CProgress::OffsetPos(m_nStep);
        Repaint();
    } else if (nIDEvent == GRADIENT_ANIMATION_TIMER) {
        // The offset runs in range units and wraps: with a cycle of 100, offset 98 and step 7 give
        // 5. An empty range has no cycle and yields 0 instead of a division by zero.
        const int nCycle = (int)((m_nUpper - m_nLower) * m_fScale);
        m_nAnimOffset = nCycle != 0 ? (m_nAnimOffset + m_nAnimationStep) % nCycle : 0;
        Repaint();
    } else {
        Default();
    }
}

// ---- progress messages -----------------------------------------------------------

LRESULT CGradientProgressCtrl::OnSetRange(WPARAM, LPARAM lParam)
{
    // This older message packs both limits into 16 bits each, so they arrive as 0 to 65535.
    return OnSetRange32((WPARAM)(int)LOWORD(lParam), (LPARAM)(int)HIWORD(lParam));
}

LRESULT CGradientProgressCtrl::OnSetRange32(WPARAM wParam, LPARAM lParam)
{
    // Taken before SetRange overwrites the limits; only their low 16 bits fit the answer.
    const LRESULT lOld = MAKELRESULT(LOWORD(m_nLower), LOWORD(m_nUpper));
    CProgress::SetRange((int)wParam, (int)lParam);
    Repaint();
    return lOld;
}

LRESULT CGradientProgressCtrl::OnGetRange(WPARAM wParam, LPARAM lParam)
{
    PBRANGE* pRange = reinterpret_cast<PBRANGE*>(lParam);
    // The structure is optional; the return value carries one limit in any case, the lower for a
    // non-zero wParam.
    if (pRange != NULL) {
        pRange->iLow = m_nLower;
        pRange->iHigh = m_nUpper;
    }
    return wParam ? m_nLower : m_nUpper;
}

LRESULT CGradientProgressCtrl::OnSetPosMsg(WPARAM wParam, LPARAM)
{
    const int nOld = CProgress::SetPos((int)wParam);
    Repaint();
    return nOld;
}

LRESULT CGradientProgressCtrl::OnGetPosMsg(WPARAM, LPARAM)
{
    return m_nPos;
}

LRESULT CGradientProgressCtrl::OnDeltaPos(WPARAM wParam, LPARAM)
{
    const int nOld = CProgress::OffsetPos((int)wParam);
    Repaint();
    return nOld;
}

LRESULT CGradientProgressCtrl::OnSetStep(WPARAM wParam, LPARAM)
{
    const int nOld = m_nStep;
    m_nStep = (int)wParam;
    Repaint();
    return nOld;
}

LRESULT CGradientProgressCtrl::OnStepIt(WPARAM, LPARAM)
{
    const int nOld = CProgress::OffsetPos(m_nStep);
    Repaint();
    return nOld;
}

LRESULT CGradientProgressCtrl::OnSetBarColor(WPARAM wParam, LPARAM lParam)
{
    // The standard message leaves wParam at 0, which gives two equal colours and so a flat bar; a
    // non-zero wParam is the end colour of a gradient.
    SetGradientColorsEx(2, (COLORREF)lParam, wParam != 0 ? (COLORREF)wParam : (COLORREF)lParam);
    Repaint();
    return CLR_DEFAULT;
}

LRESULT CGradientProgressCtrl::OnSetBkColor(WPARAM, LPARAM lParam)
{
    m_clrBk = (COLORREF)lParam;
    Repaint();
    return CLR_DEFAULT;
}

// ---- text and font ------------------------------------------------------------------

// The window text is the bar's text format.
LRESULT CGradientProgressCtrl::OnSetTextMsg(WPARAM, LPARAM lParam)
{
    m_strTextFormat = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
    Repaint();
    return TRUE;
}

LRESULT CGradientProgressCtrl::OnGetTextMsg(WPARAM wParam, LPARAM lParam)
{
    char* pBuffer = reinterpret_cast<char*>(lParam);
    // A zero size is turned away first because wParam - 1 would wrap. A buffer of 4 takes three
    // characters of a longer text and the terminator, and the answer is 3.
    if (pBuffer == NULL || wParam == 0)
        return 0;
    const size_t nCopy = std::min((size_t)m_strTextFormat.GetLength(), (size_t)wParam - 1);
    memcpy(pBuffer, (LPCSTR)m_strTextFormat, nCopy);
    pBuffer[nCopy] = '\0';
    return (LRESULT)nCopy;
}

LRESULT CGradientProgressCtrl::OnGetTextLengthMsg(WPARAM, LPARAM)
{
    return m_strTextFormat.GetLength();
}

LRESULT CGradientProgressCtrl::OnSetFontMsg(WPARAM wParam, LPARAM lParam)
{
    // WM_SETFONT does not pass ownership: the handle is stored as it is, so the font must outlive
    // its use here.
    m_hFont = (HFONT)wParam;
    if (LOWORD(lParam))
        RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    return 0;
}

LRESULT CGradientProgressCtrl::OnGetFontMsg(WPARAM, LPARAM)
{
    return (LRESULT)m_hFont;
}
