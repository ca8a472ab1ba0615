// Selects pens of its own making into a DC; see CGdiSelector.
#pragma once
#include "CGdiSelector.h"

class CPenSelector : public CGdiSelector
{
public:
    explicit CPenSelector(CDC* pDC) : CGdiSelector(pDC), m_hFirstPen(NULL) {}
    ~CPenSelector() override { Restore(); }

    // A second call first puts the DC's first pen back, so that pen is the
    // one returned and the one restored at the end.
    CPen* SetPen(COLORREF colour, int style = PS_SOLID, int width = 0);
    void Restore() { RestoreFirst(m_hFirstPen, m_pen); }

private:
    CPen m_pen;
    HGDIOBJ m_hFirstPen;
};
