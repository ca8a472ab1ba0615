/*
 * Asks Windows for the high-contrast settings through an overridable query and keeps the on/off
 * bit.
 */
#include "CAccessibility.h"

BOOL CAccessibility::Initialize()
{
    m_bHighContrast = FALSE;
    HIGHCONTRASTA hc = {};
    hc.cbSize = sizeof(hc);  // 12 in the 32-bit program
    if (QueryHighContrast(hc))
        m_bHighContrast = (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
    return TRUE;
}

BOOL CAccessibility::QueryHighContrast(HIGHCONTRASTA& hc)
{
    return SystemParametersInfoA(SPI_GETHIGHCONTRAST, hc.cbSize, &hc, 0);
}
