/*
 * Restores the DC's first pen before making and selecting another.
 */
#include "CPenSelector.h"

CPen* CPenSelector::SetPen(COLORREF colour, int style, int width)
{
    Restore();
    m_pen.CreatePen(style, width, colour);
    return CPen::FromHandle((HPEN)SelectCreated(m_hFirstPen, m_pen));
}
