/*
 * Paints a flat button's face with the visual style, choosing the theme state from the mouse,
 * press and default flags of CFlatButton. IsThemed is asked again at each paint, so the button
 * follows a style switched on or off while it exists.
 */
#include "CThemedFlatButton.h"

namespace {
// Part and states of the push-button and toolbar-button theme classes.
const int kPartButton = 1;
const int kStateNormal = 1;
const int kStateHot = 2;
const int kStatePressed = 3;
const int kStateDisabled = 4;
const int kStateDefault = 5;
}  // namespace

CThemedFlatButton::CThemedFlatButton() : m_pTheme(NULL), m_bToolbarLook(FALSE)
{
    m_bDrawBorder = FALSE;
}

void CThemedFlatButton::SetThemeHelper(CThemeHelper* pTheme)
{
    m_pTheme = pTheme;
    // Must follow the assignment, as IsThemed reads m_pTheme. A NULL helper counts as unthemed and
    // also turns the border on.
    if (!IsThemed())
        m_bDrawBorder = TRUE;
}

void CThemedFlatButton::PaintBackground(CDC* pDC, RECT* pRect)
{
    if (IsThemed()) {
        HTHEME hTheme = m_pTheme->OpenThemeData(m_hWnd, m_bToolbarLook ? L"TOOLBAR" : L"BUTTON");
        if (hTheme != NULL) {
            int nState = kStateNormal;
            // The first match wins: a disabled button under the mouse gets state 4, not 2.
            if (m_bIsDisabled)
                nState = kStateDisabled;
            else if (m_bIsPressed)
                nState = kStatePressed;
            else if (m_bMouseOnButton)
                nState = kStateHot;
            else if (m_bIsDefault && (!m_bToolbarLook || m_bDrawBorder))
                nState = kStateDefault;
            m_pTheme->DrawThemeBackground(hTheme, m_hWnd, pDC->m_hDC, kPartButton, nState, pRect, NULL);
            m_pTheme->CloseThemeData(hTheme);
            return;
        }
    }
    CFlatButton::PaintBackground(pDC, pRect);
}

void CThemedFlatButton::PaintBorder(CDC* pDC, RECT* pRect)
{
    if (!IsThemed())
        CFlatButton::PaintBorder(pDC, pRect);
}
