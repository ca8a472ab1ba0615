// A progress bar that paints itself: a gradient over any number of colours,
// an optional centred text in one colour over the filled part and another over
// the empty part, vertical and reversed orientation, and a snake mode in which
// a fixed-length segment runs back and forth.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include <vector>

// Style bits of the control besides PBS_VERTICAL.
#define PBS_SHOW_PERCENT   0x0100  // text: the percentage ("%d%%" unless the window text says otherwise)
#define PBS_SHOW_POSITION  0x0200  // text: the position ("%d")
#define PBS_TEXTMASK       0x0300
#define PBS_TIED_TEXT      0x1000  // text only on the filled part, and only when it fits there
#define PBS_RUBBER_BAR     0x2000  // the gradient is stretched over the filled part
#define PBS_REVERSE        0x4000  // fill from the right, or from the top when vertical
#define PBS_SNAKE          0x8000

class CKProgressCtrlX : public CProgressCtrl
{
public:
    // One stretch along the bar in position-free pixel units: 0 is where the
    // bar starts to grow, the length is the bar rectangle's width (or height).
    struct CSegment
    {
        int nStart;
        int nEnd;
        int Length() const { return nEnd - nStart; }
    };

    // What one paint pass works on.
    struct CDrawInfo
    {
        CDC* pDC;
        DWORD dwStyle;
        CRect rcBar;  // the client rectangle less the borders
        int nLower;
        int nUpper;
        int nPos;
    };

    CKProgressCtrlX();
    ~CKProgressCtrlX() override;

    // NULL, empty or a zero style switches the text off.
    void SetTextFormat(const char* szFormat, DWORD dwStyle);
    BOOL SetRange(int nLower, int nUpper, int nStep);
    int SetPos(int nPos);  // the previous position; 0 without a window
    CString GetProgressText() const { return m_strProgressText; }

    // Two or more colours from the start of the bar to its end.
    void SetGradientColors(const COLORREF* pColors, int nCount);
    // -1 for the background text colour keeps the colour it has.
    void SetTextColor(COLORREF clrOnBar, COLORREF clrOnBackground = (COLORREF)-1);
    void SetBorders(const CRect& rcBorders);
    void SetSnakeLength(int nLength) { m_nSnakeLength = nLength; }

    virtual void PaintMultiGradient(const CDrawInfo& info, CSegment gradient, CSegment clip);
    virtual void PaintGradient(const CDrawInfo& info, CSegment part, CSegment clip, COLORREF clrStart,
                               COLORREF clrEnd);
    virtual void PaintText(const CDrawInfo& info, CSegment whole, CSegment bar);
    virtual void PaintClippedText(const CDrawInfo& info, CSegment segment, const CString& strText, CPoint ptOrigin);
    // FALSE outside snake mode: the message then gets default processing.
    virtual BOOL SetSnakePos(int* pResult, int nPos, BOOL bIncrement);

    std::vector<COLORREF> m_Colors;
    COLORREF m_clrBackground;
    COLORREF m_clrTextOnBar;
    COLORREF m_clrTextOnBackground;
    int m_nTail;
    int m_nSnakeLength;
    int m_nStep;
    CRect m_rcBorders;

protected:
    // The real rectangle of a stretch along the bar.
    CRect SegmentRect(const CDrawInfo& info, CSegment segment) const;
    void Draw(CDC* pDC);
    void DrawInto(HDC hDC, const CRect& rcClip);

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnPaintMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetBarColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetBkColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetStep(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetPosMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeltaPos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStepIt(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strProgressText;
};
