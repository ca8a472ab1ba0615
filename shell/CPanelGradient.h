// The gradient pair of the gradient caption panels: start colour at the left
// edge, end colour at the right.
#pragma once
#include <windows.h>

class CPanelGradient
{
public:
    CPanelGradient() : m_clrGradientStart(0), m_clrGradientEnd(0) {}
    virtual ~CPanelGradient() {}

    void SetGradientColors(COLORREF start, COLORREF end)
    {
        m_clrGradientStart = start;
        m_clrGradientEnd = end;
    }

    COLORREF m_clrGradientStart;
    COLORREF m_clrGradientEnd;
};
