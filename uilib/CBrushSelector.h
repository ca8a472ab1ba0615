// Selects solid brushes of its own making into a DC; see CGdiSelector.
#pragma once
#include "CGdiSelector.h"

class CBrushSelector : public CGdiSelector
{
public:
    explicit CBrushSelector(CDC* pDC) : CGdiSelector(pDC), m_hFirstBrush(NULL) {}
    ~CBrushSelector() override { Restore(); }

    CBrush* SetBrush(COLORREF colour);  // returns the DC's first brush
    void Restore() { RestoreFirst(m_hFirstBrush, m_brush); }

private:
    CBrush m_brush;
    HGDIOBJ m_hFirstBrush;
};
