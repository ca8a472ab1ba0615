/*
 * Applies the font style and starts blinking when a label is subclassed or created, passes
 * unclaimed timer ticks to the base, and stops blinking before the base handles destruction.
 */
#include "CColorStatic.h"

BEGIN_MESSAGE_MAP(CColorStatic, CFontStyleStatic)
    ON_WM_CREATE()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_CTLCOLOR()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void CColorStatic::PreSubclassWindow()
{
    StartBlink(this);
    ApplyFontStyle();
    CStatic::PreSubclassWindow();
}

int CColorStatic::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Creation must succeed before the font and timer are set up.
    if (CStatic::OnCreate(lpCreateStruct) == -1)
        return -1;
    ApplyFontStyle();
    StartBlink(this);
    return 0;
}

void CColorStatic::OnTimer(UINT_PTR nIDEvent)
{
    if (!OnBlinkTimer(this, nIDEvent))
        CFontStyleStatic::OnTimer(nIDEvent);
}

void CColorStatic::OnDestroy()
{
    StopBlink(this);
    CFontStyleStatic::OnDestroy();
}
