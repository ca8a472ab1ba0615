/*
 * Replaces the solid brush in the DC, undoing the earlier selection first.
 */
#include "CBrushSelector.h"

CBrush* CBrushSelector::SetBrush(COLORREF colour)
{
    Restore();
    m_brush.CreateSolidBrush(colour);
    return CBrush::FromHandle((HBRUSH)SelectCreated(m_hFirstBrush, m_brush));
}
