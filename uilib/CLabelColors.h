// The colour and blink part of the colour labels (CColorStatic,
// CBlinkColorStatic): text and background colours answered through the
// reflected WM_CTLCOLOR, a background pattern, and a timer that alternates
// two sets of colours. The owner sets the members directly, before the label
// is subclassed or followed by an invalidation of its window.
//
// A colour value is read as: kColorNone (background: no fill); any other
// value with the top byte 0xFF: the system's default for the control type;
// top byte 0x80: the system colour whose index is in the low 24 bits;
// anything else: an RGB colour.
#pragma once
#include <afxwin.h>

class CLabelColors
{
public:
    static const DWORD kColorNone = 0xFFFFFFFF;
    static const DWORD kColorDefault = 0xFF000000;
    static DWORD SysColor(int index) { return 0x80000000 | (DWORD)index; }

    CLabelColors();
    virtual ~CLabelColors() {}
    CLabelColors(const CLabelColors&) = delete;
    CLabelColors& operator=(const CLabelColors&) = delete;

    UINT_PTR m_nTimerId;  // 0 while no timer runs
    int m_nBlinkPhase;    // 0 or 1
    UINT m_nBlinkInterval;
    BOOL m_bBlinkText;
    BOOL m_bBlinkBackground;
    BOOL m_bNearestColors;
    BOOL m_bOpaque;
    DWORD m_crText;
    DWORD m_crBlinkText[2];
    DWORD m_crBackground;
    CBitmap m_bmpBackground;
    DWORD m_crBlinkBackground[2];
    CBitmap m_bmpBlinkBackground[2];
    CBrush m_brush;  // handed to the system; kept until the next answer

protected:
    // The answer to a reflected WM_CTLCOLOR; NULL leaves the system's colours.
    HBRUSH ColorsFor(CDC* pDC, UINT nCtlColor);
    // A colour message sent to the label itself goes to its reflected answer.
    HBRUSH ReflectToSelf(CWnd* pLabel, CDC* pDC, UINT nCtlColor);
    void StartBlink(CWnd* pLabel);
    // FALSE when the timer is not the label's own.
    BOOL OnBlinkTimer(CWnd* pLabel, UINT_PTR nIDEvent);
    void StopBlink(CWnd* pLabel);
};
