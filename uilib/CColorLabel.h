// The window side of the colour labels: a static control class TStatic with
// the colours and blinking of CLabelColors. The blink timer starts when the
// label is subclassed or created, after the base's own handling of creation
// and before its handling of subclassing, and stops when it is destroyed.
#pragma once
#include <afxwin.h>

#include "CLabelColors.h"

template <class TStatic>
class CColorLabel : public TStatic, public CLabelColors
{
protected:
    void PreSubclassWindow() override
    {
        StartBlink(this);
        TStatic::PreSubclassWindow();
    }
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        if (TStatic::OnCreate(lpCreateStruct) == -1)
            return -1;
        StartBlink(this);
        return 0;
    }
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) { return ColorsFor(pDC, nCtlColor); }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd*, UINT nCtlColor) { return ReflectToSelf(this, pDC, nCtlColor); }
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        if (!OnBlinkTimer(this, nIDEvent))
            TStatic::OnTimer(nIDEvent);
    }
    afx_msg void OnDestroy()
    {
        StopBlink(this);
        TStatic::OnDestroy();
    }

    DECLARE_MESSAGE_MAP()
};

template <class TStatic>
BEGIN_MESSAGE_MAP(CColorLabel<TStatic>, TStatic)
    ON_WM_CREATE()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_CTLCOLOR()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()
