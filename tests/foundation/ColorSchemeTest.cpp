/*
 * Checks the colour table that CColorScheme fills, in its normal column and in its high-contrast
 * column. One list of sample slots serves both: the normal test compares fixed numbers, the
 * high-contrast test compares live system colours. LoadColors is expected to choose the column
 * from the system setting, while SetSlots forces it. The last two tests leave single slots aside
 * and check the flag that the UI classes read from the shared theColors, and the message sent down
 * a window tree after a change.
 */
#include "CColorScheme.h"
#include "HighContrastQuery.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// normal is a COLORREF, stored as 0x00BBGGRR, so 0x0000FF in slot 49 is pure red, not blue.
// sysColor is an index for GetSysColor, not a colour value.
struct SlotCase {
    int slot;
    DWORD normal;
    int sysColor;
};

// A sample across the table: first and last slots, the page-host colours, the
// side-bar block around the radius and the progress colours.
const SlotCase kSlots[] = {
    {1, 0xF8F8F8, COLOR_BTNFACE},    {2, 0xFFFFFF, COLOR_BTNFACE},
    {3, 0x000000, COLOR_WINDOWTEXT}, {4, 0x947061, COLOR_BTNFACE},
    {19, 0x6A614E, COLOR_ACTIVECAPTION}, {22, 0x000000, COLOR_WINDOWTEXT},
    {30, 0xE6D2C5, COLOR_3DDKSHADOW}, {31, 0xFFFFFF, COLOR_3DLIGHT},
    {42, 0xDFAD91, COLOR_BTNFACE},   {44, 0x7B5F4E, COLOR_BTNTEXT},
    {49, 0x0000FF, COLOR_WINDOWTEXT}, {54, 0x8C8C8C, COLOR_GRAYTEXT},
    {56, 0x6A614E, COLOR_WINDOW},    {62, 0x947061, COLOR_BTNTEXT},
};

}  // namespace

TEST(ColorScheme, NormalPaletteAfterLoad)
{
    HIGHCONTRASTA hc = {};
    hc.cbSize = sizeof(hc);
    SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0);
    // The fixed numbers below hold only in the normal column, so the test stops here when the
    // system setting is on.
    ASSERT_EQ(0u, hc.dwFlags & HCF_HIGHCONTRASTON) << "the test machine runs without high contrast";

    CColorScheme colors;
    EXPECT_TRUE(colors.LoadColors());
    EXPECT_FALSE(colors.IsHighContrast());
    EXPECT_EQ(0u, colors.GetColor(CColorScheme::kHighContrastSlot));
    EXPECT_EQ(5u, colors.GetColor(CColorScheme::kCornerRadiusSlot));
    // Slot 24 is a system colour in the normal column too, so it has no fixed number and can't
    // stand in kSlots.
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), colors.GetColor(24));
    for (const SlotCase& c : kSlots) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(c.normal, colors[c.slot]);
    }
}

// Wine cannot switch high contrast on, so the high-contrast column is filled directly.
TEST(ColorScheme, HighContrastTakesSystemColoursAndBack)
{
    CColorScheme colors;
    colors.SetSlots(TRUE);
    EXPECT_TRUE(colors.IsHighContrast());
    EXPECT_EQ(5u, colors.GetColor(CColorScheme::kCornerRadiusSlot));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), colors.GetColor(24));
    for (const SlotCase& c : kSlots) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(GetSysColor(c.sysColor), colors[c.slot]);
    }

    // Reloading the same object must overwrite what SetSlots(TRUE) left: slot 4 goes from
    // COLOR_BTNFACE back to 0x947061.
    colors.LoadColors();
    EXPECT_FALSE(colors.IsHighContrast());
    EXPECT_EQ(0x947061u, colors[4]);
    EXPECT_EQ(0xFFFFFFu, colors[31]);
}

// The UI library's page bases and host ask the application's scheme, not the system.
TEST(ColorScheme, TheUiClassesFollowTheApplicationsFlag)
{
    // theColors outlives this test, so it is copied first and put back at the end. The checks
    // between are EXPECT, which lets a failure still reach the restore.
    CColorScheme saved = theColors;
    theColors.SetSlots(TRUE);
    EXPECT_TRUE(IsHighContrastScheme());
    theColors.SetSlots(FALSE);
    EXPECT_FALSE(IsHighContrastScheme());
    theColors = saved;
}

namespace {

std::map<HWND, int> g_colorMessages;

LRESULT CALLBACK CountingProc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COLORS_CHANGED) {
        ++g_colorMessages[hWnd];
        // The message is not passed on to children here, so a count for the grandchild can only
        // come from NotifyColorsChanged itself.
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wp, lp);
}

}  // namespace

TEST(ColorScheme, ChangeMessageReachesEveryDescendant)
{
    EXPECT_EQ(0x4C8, WM_COLORS_CHANGED);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "QxColorCounter";
    RegisterClassA(&wc);
    HWND top = CreateWindowA("QxColorCounter", "", WS_OVERLAPPED, 0, 0, 50, 50, NULL, NULL, wc.hInstance, NULL);
    ASSERT_TRUE(top != NULL);
    HWND child = CreateWindowA("QxColorCounter", "", WS_CHILD, 0, 0, 10, 10, top, NULL, wc.hInstance, NULL);
    HWND grandchild = CreateWindowA("QxColorCounter", "", WS_CHILD, 0, 0, 5, 5, child, NULL, wc.hInstance, NULL);
    g_colorMessages.clear();

    CColorScheme::NotifyColorsChanged(top);

    // The root is left out of the notification; operator[] creates a zero entry for a window that
    // got no message.
    EXPECT_EQ(0, g_colorMessages[top]);
    EXPECT_EQ(1, g_colorMessages[child]);
    EXPECT_EQ(1, g_colorMessages[grandchild]);
    // Destroying the top window takes both descendants with it, and a class can be unregistered
    // only once its windows are gone.
    DestroyWindow(top);
    UnregisterClassA("QxColorCounter", wc.hInstance);
}
