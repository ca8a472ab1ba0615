// The update program's five colours, picked once at start-up from the
// high-contrast setting.
#pragma once
#include <windows.h>

#include "CAccessibility.h"

class CUpdateColors
{
public:
    enum Index { kPageBack = 1, kGradientStart, kGradientEnd, kTextOnBar, kTextOnBack };

    void Fill();
    COLORREF Get(int nIndex) const { return m_colors[nIndex]; }

    CAccessibility m_accessibility;

private:
    COLORREF m_colors[6] = {};
};

extern CUpdateColors theUpdateColors;
