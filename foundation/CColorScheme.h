// The user interface's colours: 62 slots read directly by slot number, from a
// palette of our own or, in high-contrast mode, from the system colours.
#pragma once
#include <windows.h>
#include "CAccessibility.h"

// Sent (no parameters) to every descendant of the main dialog after the slots were
// reloaded on WM_SYSCOLORCHANGE.
#ifndef WM_COLORS_CHANGED
#define WM_COLORS_CHANGED (WM_USER + 200)
#endif

class CColorScheme {
public:
    enum {
        kSlotCount = 62,
        kHighContrastSlot = 23,  // the high-contrast flag, not a colour
        kCornerRadiusSlot = 43,  // the number 5 in both modes
    };

    CColorScheme();
    virtual ~CColorScheme() {}

    BOOL LoadColors();  // always TRUE

    // Fills every slot from the palette, or from the system colours in high-contrast mode.
    void SetSlots(BOOL bHighContrast);

    // nSlot counts from 1, as the slots are numbered everywhere.
    COLORREF GetColor(int nSlot) const { return m_Slots[nSlot - 1]; }
    COLORREF operator[](int nSlot) const { return GetColor(nSlot); }
    BOOL IsHighContrast() const { return m_Slots[kHighContrastSlot - 1] != 0; }

    // Sends WM_COLORS_CHANGED to every descendant window of hWnd, deep.
    static void NotifyColorsChanged(HWND hWnd);

    DWORD m_Slots[kSlotCount];  // slot n is m_Slots[n - 1]
    CAccessibility m_Accessibility;
};

extern CColorScheme theColors;
