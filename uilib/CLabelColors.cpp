/*
 * Turns colour values into the brush and DC settings that answer a control's colour message, and
 * runs the timer that makes a label blink. ColorsFor picks the steady or the blinking set by
 * m_nBlinkPhase, which OnBlinkTimer flips before it invalidates the label, so the next colour
 * message shows the other set. StartBlink and StopBlink bracket the timer's life through
 * m_nTimerId.
 */
#include "CLabelColors.h"

namespace {

enum ColorKind { kNone, kDefault, kGiven };

ColorKind Resolve(DWORD value, COLORREF& colour)
{
    // Tested before the top byte, which is 0xFF here too and would make this value read as the
    // default.
    if (value == CLabelColors::kColorNone)
        return kNone;
    switch (value >> 24) {
    case 0xFF:
        return kDefault;
    case 0x80:
        // For example 0x8000000F gives index 15, COLOR_BTNFACE.
        colour = ::GetSysColor((int)(value & 0xFFFFFF));
        return kGiven;
    default:
        colour = value & 0xFFFFFF;
        return kGiven;
    }
}

}  // namespace

CLabelColors::CLabelColors()
    : m_nTimerId(0), m_nBlinkPhase(0), m_nBlinkInterval(1000), m_bBlinkText(FALSE), m_bBlinkBackground(FALSE),
      m_bNearestColors(FALSE), m_bOpaque(FALSE), m_crText(kColorDefault), m_crBlinkText{kColorDefault, kColorDefault},
      m_crBackground(kColorDefault), m_crBlinkBackground{kColorDefault, kColorDefault}
{
}

HBRUSH CLabelColors::ColorsFor(CDC* pDC, UINT nCtlColor)
{
    const int phase = m_nBlinkPhase & 1;
    COLORREF text = 0, back = 0;
    ColorKind textKind = Resolve(m_bBlinkText ? m_crBlinkText[phase] : m_crText, text);
    ColorKind backKind = Resolve(m_bBlinkBackground ? m_crBlinkBackground[phase] : m_crBackground, back);
    CBitmap& bitmap = m_bBlinkBackground ? m_bmpBlinkBackground[phase] : m_bmpBackground;
    const BOOL hasBitmap = bitmap.m_hObject != NULL;
    // Nothing was chosen, so the DC stays untouched and the caller gets NULL.
    if (textKind != kGiven && backKind == kDefault && !hasBitmap)
        return NULL;

    if (backKind == kDefault) {
        switch (nCtlColor) {
        case CTLCOLOR_EDIT:
        case CTLCOLOR_LISTBOX:
            back = ::GetSysColor(COLOR_WINDOW);
            break;
        case CTLCOLOR_SCROLLBAR:
            return NULL;
        default:
            back = ::GetSysColor(COLOR_BTNFACE);
            break;
        }
        backKind = kGiven;
    }
    if (textKind != kGiven)
        text = ::GetSysColor(nCtlColor == CTLCOLOR_BTN ? COLOR_BTNTEXT : COLOR_WINDOWTEXT);
    if (m_bNearestColors) {
        if (backKind != kNone)
            back = pDC->GetNearestColor(back);
        text = pDC->GetNearestColor(text);
    }

    pDC->SetBkMode(m_bOpaque && backKind != kNone ? OPAQUE : TRANSPARENT);
    pDC->SetTextColor(text);
    if (backKind != kNone)
        pDC->SetBkColor(back);

    // The system paints with the returned brush after this call ends, so it lives in a member and
    // is replaced only at the next answer.
    m_brush.DeleteObject();
    if (hasBitmap)
        m_brush.CreatePatternBrush(&bitmap);
    else if (backKind == kNone)
        return (HBRUSH)::GetStockObject(NULL_BRUSH);
    else
        m_brush.CreateSolidBrush(back);
    return (HBRUSH)m_brush.m_hObject;
}

HBRUSH CLabelColors::ReflectToSelf(CWnd* pLabel, CDC* pDC, UINT nCtlColor)
{
    LRESULT lResult = 0;
    // The WM_CTLCOLOR messages are numbered in the order of the CTLCOLOR codes: CTLCOLOR_STATIC,
    // 6, gives WM_CTLCOLORSTATIC.
    if (pLabel->ReflectChildNotify(WM_CTLCOLORMSGBOX + nCtlColor, (WPARAM)pDC->GetSafeHdc(),
                                   (LPARAM)pLabel->m_hWnd, &lResult))
        return (HBRUSH)lResult;
    return pLabel->CWnd::OnCtlColor(pDC, pLabel, nCtlColor);
}

void CLabelColors::StartBlink(CWnd* pLabel)
{
    // A repeated call leaves a running timer alone; after a failed SetTimer the id is still 0, so
    // a later call tries again.
    if (m_nTimerId == 0 && (m_bBlinkText || m_bBlinkBackground))
        m_nTimerId = pLabel->SetTimer(1, m_nBlinkInterval);
}

BOOL CLabelColors::OnBlinkTimer(CWnd* pLabel, UINT_PTR nIDEvent)
{
    if (m_nTimerId == 0 || nIDEvent != m_nTimerId)
        return FALSE;
    if (m_bBlinkText || m_bBlinkBackground) {
        m_nBlinkPhase = m_nBlinkPhase ? 0 : 1;
        pLabel->Invalidate(TRUE);
    }
    return TRUE;
}

void CLabelColors::StopBlink(CWnd* pLabel)
{
    if (m_nTimerId != 0)
        pLabel->KillTimer(m_nTimerId);
    m_nTimerId = 0;
    m_nBlinkPhase = 0;
}
