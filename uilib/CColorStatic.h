// A restyled label (CFontStyleStatic, bold by default) with its own text and
// background colours and optional blinking (CLabelColors).
#pragma once
#include "CFontStyleStatic.h"
#include "CLabelColors.h"

class CColorStatic : public CFontStyleStatic, public CLabelColors
{
protected:
    void PreSubclassWindow() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) { return ColorsFor(pDC, nCtlColor); }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd*, UINT nCtlColor) { return ReflectToSelf(this, pDC, nCtlColor); }
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
