/*
 * Creates a group box on a popup parent, gives it a colour and sends it an erase request with a
 * memory bitmap as the target, then reads the pixels back.
 */
#include "CKGroup.h"

#include <gtest/gtest.h>

TEST(GroupBox, ErasingFillsTheInsideWithItsColour)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "STATIC", "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 150), NULL, 0));
    CKGroup group;
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), group.m_clrBackground);
    ASSERT_TRUE(group.Create("Options", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(10, 10, 110, 90), &parent, 100));
    group.SetBackgroundColor(RGB(0x12, 0x34, 0x56));

    // Erase into a bitmap through the control's own window procedure.
    HDC hScreen = GetDC(NULL);
    HDC hMem = CreateCompatibleDC(hScreen);
    HBITMAP hBmp = CreateCompatibleBitmap(hScreen, 100, 80);
    HGDIOBJ hOld = SelectObject(hMem, hBmp);
    ReleaseDC(NULL, hScreen);

    group.UpdateWindow();
    // Empties the update region, so a region found after the erase can only come from the erase
    // itself.
    ValidateRect(group.GetSafeHwnd(), NULL);
    EXPECT_EQ(TRUE, ::SendMessageA(group.GetSafeHwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(hMem), 0));
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), GetPixel(hMem, 50, 40));
    // The control is 100x80, so (99, 79) is its last pixel: the fill reaches the edges.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), GetPixel(hMem, 99, 79));
    RECT update;
    EXPECT_TRUE(GetUpdateRect(group.GetSafeHwnd(), &update, FALSE)) << "the frame is painted again over the fill";

    SelectObject(hMem, hOld);
    DeleteObject(hBmp);
    DeleteDC(hMem);
    parent.DestroyWindow();
}
