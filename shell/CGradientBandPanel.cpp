#include "CGradientBandPanel.h"

#include "CColorScheme.h"
#include "DrawGradientRect.h"

void CGradientBandPanel::DrawBody()
{
    DrawFrame();
    CRect rc(m_rcBand.left, m_rcBand.top, m_rcBand.right, m_rcBand.bottom + m_nBorderWidth);
    if (theColors.IsHighContrast())
        DrawFlatBand(rc);
    else
        DrawGradientRect(m_pDC, &rc, m_clrGradientStart, m_clrGradientEnd, TRUE);
    DrawTitle();
}
