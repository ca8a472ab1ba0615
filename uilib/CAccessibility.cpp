#include "CAccessibility.h"

BOOL CAccessibility::Initialize()
{
    m_bHighContrast = FALSE;
    HIGHCONTRASTA hc = {};
    hc.cbSize = sizeof(hc);  // 12 in the 32-bit program
    if (SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0))
        m_bHighContrast = (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
    return TRUE;
}
