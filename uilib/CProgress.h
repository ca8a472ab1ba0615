// The window-free part of the gradient progress bar: range, position, snake
// and text logic and the painting of a bar into a device context. Its style
// word uses the bits below; a window that uses it keeps them in its style.
#pragma once
#include "CGradient.h"

#ifndef PBS_SHOW_PERCENT
#define PBS_SHOW_PERCENT 0x0100   // text: the percentage
#define PBS_SHOW_POSITION 0x0200  // text: the position
#define PBS_TEXTMASK 0x0300
#define PBS_TIED_TEXT 0x1000      // text inside the filled part, when it fits there
#define PBS_RUBBER_BAR 0x2000     // the gradient is stretched over the filled part
#define PBS_REVERSE 0x4000        // the bar grows from the other end
#define PBS_SNAKE 0x8000          // a block moves instead of a growing bar
#endif
#define PBS_LEFT 0x0010    // text at the left (with PBS_RIGHT too: centred)
#define PBS_RIGHT 0x0020
#define PBS_TOP 0x0040     // text at the top (with PBS_BOTTOM too: centred)
#define PBS_BOTTOM 0x0080
#define PBS_CENTER 0x00F0

class CProgress : public CGradient
{
public:
    CProgress();
    ~CProgress() override;

    virtual DWORD GetBarStyle() const;
    virtual void ModifyBarStyle(DWORD dwRemove, DWORD dwAdd);
    // Writes the bar text; rcBar is the whole bar, rcFilled its filled part.
    virtual void DrawText(CDC* pDC, const CRect& rcBar, const CRect& rcFilled);
    virtual void DrawClippedText(CDC* pDC, const CString& strText, CPoint ptOrigin, const CRect& rcClip,
                                 const CRect& rcExclude, COLORREF clrText);
    // A snake step to nValue, or by nValue with bDelta.
    virtual void StepSnake(int nValue, BOOL bDelta);
    virtual CString FormatText(const CString& strFormat, double fValue);
    virtual double GetTextValue();
    virtual BOOL OnPosChanging(int nOldPos, int nNewPos);
    virtual void OnPosChanged(int nNewPos);

    // Paints the bar into rcClient of pDC, off-screen unless pDC prints.
    void Draw(CDC* pDC, CRect rcClient);

    int SetPos(int nPos);  // the previous position
    int OffsetPos(int nDelta);
    int GetPos() const { return m_nPos; }
    void SetRange(int nLower, int nUpper);
    // NULL or empty format, or style 0: no text.
    void SetTextFormat(const char* szFormat, DWORD dwTextStyle);
    BOOL SetShape(HRGN hRgn);
    void SetBorders(const CRect& rc) { m_rcBorders = rc; }

    CBrush* m_pbrBar;
    COLORREF m_clrBk;  // CLR_NONE: transparent
    CBrush* m_pbrBk;
    COLORREF m_clrTextOnBar;
    COLORREF m_clrTextOnBk;
    int m_nTail;
    int m_nSnakeSize;
    int m_nStep;
    int m_nLower;
    int m_nUpper;
    CRect m_rcBorders;
    CString m_strTextFormat;
    HFONT m_hFont;
    DWORD m_dwStyle;
    CRgn m_rgnShape;
    int m_nPos;
    int m_nAnimOffset;  // in position units

protected:
    // Sets a new position, clamped to the range.
    void ChangePos(int nPos);
    // Pixels along the bar for a position.
    int ToPixels(int nLength, int nValue) const;
};
