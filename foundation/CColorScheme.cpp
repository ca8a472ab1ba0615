/*
 * Fills a table of colour slots from the built-in palette or, in high-contrast mode, from the
 * system colours. LoadColors calls m_Accessibility.Initialize and hands the high-contrast flag to
 * SetSlots, which writes the slots. Neither tells the windows, so a caller that reloads the
 * colours calls NotifyColorsChanged afterwards.
 */
#include "CColorScheme.h"

namespace {

// Stands for GetSysColor(COLOR_WINDOWTEXT) in the normal palette.
const DWORD kSystemWindowText = 0xFFFFFFFFu;
// Kept out of kPalette because it is a number that must not be swapped for a system colour.
const DWORD kCornerRadius = 5;

// Slot, normal palette (0x00BBGGRR), system colour in high-contrast mode.
// Slots 23 and 43 hold the flag and the corner radius and are set apart.
const struct {
    int nSlot;
    DWORD dwNormal;
    int nSysColor;
} kPalette[] = {
    { 1, 0xF8F8F8, COLOR_BTNFACE},
    { 2, 0xFFFFFF, COLOR_BTNFACE},
    { 3, 0x000000, COLOR_WINDOWTEXT},
    { 4, 0x947061, COLOR_BTNFACE},
    { 5, 0xDBF7F7, COLOR_BTNFACE},
    { 6, 0xFFFFFF, COLOR_WINDOW},
    { 7, 0xFFFFFF, COLOR_CAPTIONTEXT},
    { 8, 0x000000, COLOR_WINDOWTEXT},
    { 9, 0xFFFFFF, COLOR_CAPTIONTEXT},
    {10, 0xACA599, COLOR_WINDOWTEXT},
    {11, 0xBBB5AB, COLOR_ACTIVECAPTION},
    {12, 0xBBB5AB, COLOR_ACTIVECAPTION},
    {13, 0xADA495, COLOR_WINDOWTEXT},
    {14, 0x6B624F, COLOR_WINDOWTEXT},
    {15, 0xFFFFFF, COLOR_WINDOWTEXT},
    {16, 0xAAAAAA, COLOR_ACTIVECAPTION},
    {17, 0xFFFFFF, COLOR_ACTIVECAPTION},
    {18, 0xF7F7F7, COLOR_BTNFACE},
    {19, 0x6A614E, COLOR_ACTIVECAPTION},
    {20, 0xC7C4BB, COLOR_ACTIVECAPTION},
    {21, 0xFFFFFF, COLOR_CAPTIONTEXT},
    {22, 0x000000, COLOR_WINDOWTEXT},
    {24, kSystemWindowText, COLOR_WINDOWTEXT},
    {25, 0xFFFFFF, COLOR_BTNFACE},
    {26, 0xFFF3EF, COLOR_BTNFACE},
    {27, 0x000000, COLOR_WINDOWTEXT},
    {28, 0xF2F1EE, COLOR_BTNFACE},
    {29, 0x000000, COLOR_BTNTEXT},
    {30, 0xE6D2C5, COLOR_3DDKSHADOW},
    {31, 0xFFFFFF, COLOR_3DLIGHT},
    {32, 0xF2F1EE, COLOR_WINDOW},
    {33, 0xFFFFFF, COLOR_CAPTIONTEXT},
    {34, 0x00FF00, COLOR_CAPTIONTEXT},
    {35, 0xFFFFFF, COLOR_BTNTEXT},
    {36, 0xCFCAC1, COLOR_ACTIVECAPTION},
    {37, 0xABA292, COLOR_ACTIVECAPTION},
    {38, 0xEEEEEE, COLOR_INACTIVECAPTION},
    {39, 0xEEEEEE, COLOR_INACTIVECAPTION},
    {40, 0xAEAEAE, COLOR_3DDKSHADOW},
    {41, 0x808080, COLOR_3DLIGHT},
    {42, 0xDFAD91, COLOR_BTNFACE},
    {44, 0x7B5F4E, COLOR_BTNTEXT},
    {45, 0x000000, COLOR_BTNTEXT},
    {46, 0xEEEEEE, COLOR_BTNFACE},
    {47, 0xFF0000, COLOR_WINDOWTEXT},
    {48, 0x6B624F, COLOR_WINDOWTEXT},
    {49, 0x0000FF, COLOR_WINDOWTEXT},
    {50, 0xC8D0D4, COLOR_BTNFACE},
    {51, 0xE4E8EA, COLOR_BTNFACE},
    {52, 0x000000, COLOR_BTNTEXT},
    {53, 0x000000, COLOR_BTNTEXT},
    {54, 0x8C8C8C, COLOR_GRAYTEXT},
    {55, 0xDCDCDC, COLOR_BTNFACE},
    {56, 0x6A614E, COLOR_WINDOW},
    {57, 0xF2F1EE, COLOR_WINDOW},
    {58, 0x000000, COLOR_BTNTEXT},
    {59, 0xFFFFFF, COLOR_BTNTEXT},
    {60, 0x947061, COLOR_BTNFACE},
    {61, 0xE1E1E1, COLOR_BTNFACE},
    {62, 0x947061, COLOR_BTNTEXT},
};

// 62 slots less the two special ones leave 60 entries. Only the count is checked, so a slot listed
// twice in place of another would still compile.
static_assert(sizeof(kPalette) / sizeof(kPalette[0]) == CColorScheme::kSlotCount - 2,
              "every slot but the flag and the radius has a colour");

// SendMessage returns only after the window has handled the message, so the windows are served one
// by one. Returning TRUE keeps the enumeration going.
BOOL CALLBACK SendColorsChanged(HWND hWnd, LPARAM)
{
    SendMessageA(hWnd, WM_COLORS_CHANGED, 0, 0);
    return TRUE;
}

}  // namespace

// Until LoadColors runs, every colour reads as black and IsHighContrast gives FALSE.
CColorScheme::CColorScheme()
{
    for (DWORD& slot : m_Slots)
        slot = 0;
}

BOOL CColorScheme::LoadColors()
{
    m_Slots[31 - 1] = static_cast<DWORD>(-1);
    m_Slots[kHighContrastSlot - 1] = 0;
    // Must come before SetSlots, which is given the flag read from this object.
    m_Accessibility.Initialize();
    SetSlots(m_Accessibility.m_bHighContrast);
    return TRUE;
}

void CColorScheme::SetSlots(BOOL bHighContrast)
{
    m_Slots[kHighContrastSlot - 1] = bHighContrast;
    // Slot 34, for example, gets 0x00FF00 in normal mode and the caption text colour in high
    // contrast. The marker kSystemWindowText cannot clash with a palette colour, whose top byte is
    // zero.
    for (const auto& e : kPalette) {
        DWORD value = e.dwNormal;
        if (bHighContrast)
            value = GetSysColor(e.nSysColor);
        else if (value == kSystemWindowText)
            value = GetSysColor(COLOR_WINDOWTEXT);
        m_Slots[e.nSlot - 1] = value;
    }
    m_Slots[kCornerRadiusSlot - 1] = kCornerRadius;
}

// hWnd itself gets no message. The test for NULL matters, because EnumChildWindows would then go
// through all top-level windows of the desktop.
void CColorScheme::NotifyColorsChanged(HWND hWnd)
{
    // EnumChildWindows visits every descendant, not only the direct children.
    if (hWnd)
        EnumChildWindows(hWnd, SendColorsChanged, 0);
}
