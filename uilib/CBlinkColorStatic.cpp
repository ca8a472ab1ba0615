/*
 * Passes a static control's messages to the colour and blink helpers: blinking starts on
 * subclassing or creation and stops on destruction, and timer ticks the blink code does not claim
 * go on to CStatic.
 */
#include "CBlinkColorStatic.h"

BEGIN_MESSAGE_MAP(CBlinkColorStatic, CStatic)
    ON_WM_CREATE()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_CTLCOLOR()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void CBlinkColorStatic::PreSubclassWindow()
{
    StartBlink(this);
    CStatic::PreSubclassWindow();
}

int CBlinkColorStatic::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CStatic::OnCreate(lpCreateStruct) == -1)
        return -1;
    StartBlink(this);
    return 0;
}

void CBlinkColorStatic::OnTimer(UINT_PTR nIDEvent)
{
    if (!OnBlinkTimer(this, nIDEvent))
        CStatic::OnTimer(nIDEvent);
}

void CBlinkColorStatic::OnDestroy()
{
    StopBlink(this);
    CStatic::OnDestroy();
}
