// A plain child window that hosts other controls; it paints itself black
// behind them.
#pragma once
#include <afxwin.h>

class CControlWnd : public CWnd
{
public:
    CControlWnd() {}
    BOOL Create(CWnd* pParent, const RECT& rect, UINT nID);

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
