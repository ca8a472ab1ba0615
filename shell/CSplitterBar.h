// A thin bar the user drags to share the width (or height) between two
// neighbouring controls. While the button is down a double line follows the
// mouse on the screen; on release the bar moves there and tells its owner how
// far it moved (WM_NOTIFY, code SPN_MOVED), and the owner resizes the neighbours.
#pragma once
#include <afxwin.h>

const UINT SPN_MOVED = 1094;

struct SPLITTER_NOTIFY
{
    NMHDR hdr;
    int delta;  // pixels moved, positive to the right or down
};

class CSplitterBar : public CStatic
{
public:
    enum { kVertical = 1, kHorizontal = 2, kThickness = 5 };

    CSplitterBar();

    // Narrower than tall: a vertical bar (moves left and right); else horizontal.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Allowed positions of the bar's centre, in the parent's client coordinates.
    void SetRange(int nMin, int nMax);
    // nCentre -1: the bar's present centre.
    void SetRangeAround(int nBefore, int nAfter, int nCentre = -1);
    // side 1 moves a control's right edge by +delta, side 2 its left edge by -delta.
    static void ChangeWidth(CWnd* pWnd, int nDelta, int nSide);

    virtual void DrawDragLine(CDC* pDC, int x, int y);

    BOOL m_bDragging;
    int m_nOrientation;
    int m_nLineX;  // screen position of the line drawn last
    int m_nLineY;
    int m_nMin;
    int m_nMax;
    int m_nStart;  // screen coordinate of the centre when the drag began

protected:
    // The centre in the parent's client coordinates.
    CPoint Centre() const;
    void DrawLineOnScreen();

    afx_msg void OnPaint();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    static HCURSOR s_hCursorWE;
    static HCURSOR s_hCursorNS;
};
