// A section heading over a static text control: a line across the control at
// its vertical middle, interrupted by the control's text in bold. The owner
// sets the colour members directly.
#pragma once
#include <afxwin.h>

class CStaticTitle : public CStatic
{
    DECLARE_DYNAMIC(CStaticTitle)
public:
    CStaticTitle();

    COLORREF m_clrFace;
    COLORREF m_clrHighlight;  // the line (the top line of the raised style)
    COLORREF m_clrShadow;     // the bottom line of the raised style
    COLORREF m_clrText;
    WORD m_wLineStyle;  // 0 a one-pixel line, 1 a two-pixel raised line
    BOOL m_bBold;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    DECLARE_MESSAGE_MAP()
};
