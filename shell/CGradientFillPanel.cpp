#include "CGradientFillPanel.h"

#include "CPenSelector.h"
#include "DrawGradientRect.h"

void CGradientFillPanel::DrawBody()
{
    DrawGradientRect(m_pDC, &m_rcOuter, m_clrGradientStart, m_clrGradientEnd, TRUE);
    DrawTitle();
    CPenSelector pen(m_pDC);
    pen.SetPen(m_clrFrame, PS_SOLID, m_nBorderWidth - 1);
    m_pDC->MoveTo(m_rcOuter.left, m_rcOuter.bottom);
    m_pDC->LineTo(m_rcOuter.right, m_rcOuter.bottom);
}
