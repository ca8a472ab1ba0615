/*
 * Picks the colours: system colours under high contrast, otherwise fixed ones, except the page
 * background.
 */
#include "CUpdateColors.h"

CUpdateColors theUpdateColors;

void CUpdateColors::Fill()
{
    m_accessibility.Initialize();
    const BOOL bHigh = m_accessibility.m_bHighContrast;
    m_colors[kPageBack] = GetSysColor(COLOR_BTNFACE);
    // A COLORREF is 0x00BBGGRR: the red part of 0x947061 is 0x61.
    m_colors[kGradientStart] = bHigh ? GetSysColor(COLOR_ACTIVECAPTION) : 0x947061;
    m_colors[kGradientEnd] = bHigh ? GetSysColor(COLOR_ACTIVECAPTION) : 0xCEB59B;
    m_colors[kTextOnBar] = bHigh ? GetSysColor(COLOR_CAPTIONTEXT) : 0xFFFFFF;
    m_colors[kTextOnBack] = bHigh ? GetSysColor(COLOR_WINDOWTEXT) : 0x000000;
}
