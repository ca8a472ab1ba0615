// A colour gradient over any number of colours, painted as a list of steps
// (a colour and a width in pixels each) along one of four directions, with an
// optional offset that rotates it and a palette for palette displays.
#pragma once
#include <afxwin.h>

#include <vector>

class CGradient
{
public:
    struct CStep
    {
        COLORREF clr;
        int nWidth;
    };
    typedef std::vector<CStep> CStepArray;

    enum { kMaxPaletteColors = 236 };

    CGradient();
    virtual ~CGradient();
    CGradient(const CGradient&) = delete;
    CGradient& operator=(const CGradient&) = delete;

    // Paints the range [nFrom, nTo) of a gradient that runs over the whole of
    // rc (in the orientation), rotated by nOffset pixels.
    virtual void PaintGradient(CDC* pDC, const CRect& rc, int nFrom, int nTo, int nOffset);
    // Steps of [nFrom, nTo) of a gradient nLength pixels long, rotated by nOffset.
    virtual void BuildSteps(CStepArray& steps, int nLength, int nFrom, int nTo, int nOffset, int nMaxColors);
    virtual void BuildMultiColorSteps(CStepArray& steps, int nLength, int nFrom, int nTo, int nMaxColors);
    virtual void BuildTwoColorSteps(CStepArray& steps, COLORREF clrFrom, COLORREF clrTo, int nLength, int nFrom,
                                    int nTo, int nMaxSteps);

    // nCount colours follow; the stops become equal shares.
    void SetGradientColorsEx(int nCount, ...);
    void SetGradientColors(const COLORREF* pColors, int nCount);
    // The palette of the gradient's colours, made when first asked for.
    CPalette* GetPalette();

    std::vector<COLORREF> m_Colors;
    BOOL m_bUsePalette;
    CPalette m_Palette;
    std::vector<double> m_Stops;  // per segment, percent of the length
    int m_nOrientation;           // 0 left to right, 1 right to left, 2 top to bottom, 3 bottom to top
    float m_fScale;
};
