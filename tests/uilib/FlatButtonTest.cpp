/*
 * Tests the flat button through real windows: ButtonHost creates a BUTTON from a template style,
 * binds it to a TestFlat and counts the clicks that reach the parent. Looks are checked by
 * painting into a Canvas and reading pixels, behaviour by sending window messages and reading the
 * button's state. A button has to be bound with AddButton before it is painted or sent anything,
 * since binding gives it its window and its mode.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <vector>

#include "ButtonHost.h"
#include "CThemedFlatButton.h"
#include "Canvas.h"
#include "TestSupport.h"

namespace {

const COLORREF kPaper = RGB(255, 0, 255);
const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);

class TestFlat : public CThemedFlatButton
{
public:
    using CFlatButton::m_bMouseOnButton;
    using CFlatButton::m_bIsCheckBox;
    using CFlatButton::m_bIsDefault;
    using CFlatButton::m_bDrawBorder;
    using CFlatButton::m_cxIconIn;

    // Calls DrawItem with the structure a parent would pass on for WM_DRAWITEM, so a test chooses
    // the item state and the target itself. The rectangle comes from the window, so the canvas has
    // to be at least as large as the button.
    void Paint(Canvas& canvas, UINT nState)
    {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = nState;
        dis.hwndItem = m_hWnd;
        dis.hDC = canvas.dc();
        GetClientRect(&dis.rcItem);
        DrawItem(&dis);
    }
};

// A 16x16 icon of one colour, fully opaque.
HICON SolidIcon(COLORREF clr)
{
    HDC hScreen = GetDC(NULL);
    HBITMAP hColor = CreateCompatibleBitmap(hScreen, 16, 16);
    HDC hDC = CreateCompatibleDC(hScreen);
    HGDIOBJ hOld = SelectObject(hDC, hColor);
    // The one black pixel at (0, 0) marks the corner, which shows where the icon was drawn and
    // whether a conversion leaves black alone.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            SetPixelV(hDC, x, y, x == 0 && y == 0 ? RGB(0, 0, 0) : clr);
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    ReleaseDC(NULL, hScreen);
    // One bit per pixel, 2 bytes a row and 32 in all. A zero mask bit means opaque, so the colour
    // bitmap shows everywhere.
    std::vector<BYTE> zeros(16 * 16 / 8, 0);
    HBITMAP hMask = CreateBitmap(16, 16, 1, 1, zeros.data());
    ICONINFO info = {TRUE, 0, 0, hMask, hColor};
    HICON hIcon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so these remain the caller's to delete.
    DeleteObject(hColor);
    DeleteObject(hMask);
    return hIcon;
}

struct Probe
{
    int x, y;
    COLORREF want;
};

}  // namespace

TEST(FlatButton, FaceAndBorderByLookAndState)
{
    const COLORREF F = GetSysColor(COLOR_BTNFACE), HL = GetSysColor(COLOR_BTNHIGHLIGHT),
                   LT = GetSysColor(COLOR_3DLIGHT), SH = GetSysColor(COLOR_BTNSHADOW),
                   DK = GetSysColor(COLOR_3DDKSHADOW), BLACK = RGB(0, 0, 0);
    struct Case
    {
        const char* name;
        BOOL flat, lit;
        DWORD templateStyle;
        UINT state;
        std::vector<Probe> probes;  // a 40x24 button
    };
    // The probes sit on the outer ring, (0, 0) and (39, 23), and on the ring inside it, (1, 1) and
    // (38, 22). A black frame takes the outer ring and moves the raised edge in by one pixel: the
    // highlight goes from (0, 0) to (1, 1) and the dark shadow from (39, 23) to (38, 22). The flat
    // look has no such frame, even with BS_DEFPUSHBUTTON.
    const Case kCases[] = {
        {"raised", FALSE, FALSE, 0, 0, {{0, 0, HL}, {1, 1, LT}, {39, 23, DK}, {38, 22, SH}, {5, 5, F}}},
        {"raised default button: black frame", FALSE, FALSE, BS_DEFPUSHBUTTON, 0,
         {{0, 0, BLACK}, {39, 23, BLACK}, {1, 1, HL}, {38, 22, DK}}},
        {"raised focused: black frame", FALSE, FALSE, 0, ODS_FOCUS, {{0, 0, BLACK}, {1, 1, HL}}},
        {"raised pressed", FALSE, FALSE, 0, ODS_SELECTED, {{0, 0, SH}, {39, 23, SH}, {1, 1, F}}},
        {"flat, dark", TRUE, FALSE, BS_DEFPUSHBUTTON, 0, {{0, 0, F}, {39, 23, F}}},
        {"flat, lit", TRUE, TRUE, 0, 0, {{0, 0, HL}, {39, 23, SH}, {1, 1, F}}},
        {"flat pressed: sunken", TRUE, FALSE, 0, ODS_SELECTED, {{0, 0, SH}, {39, 23, HL}}},
    };
    ButtonHost host;
    // No visual styles: the themed button draws the classic look.
    CThemeHelper noTheme;
    FreeLibrary(noTheme.m_hThemeDll);
    noTheme.m_hThemeDll = NULL;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new button for each case, because the template style is taken in when the window is
        // bound.
        TestFlat button;
        host.AddButton(button, c.templateStyle, 10, 100);
        // The border is off on a freshly bound button and goes on with SetThemeHelper, so that
        // call has to precede the painting for the edge probes to hold.
        EXPECT_FALSE(button.m_bDrawBorder);
        button.SetThemeHelper(&noTheme);
        EXPECT_TRUE(button.m_bDrawBorder);
        button.SetFlat(c.flat);
        button.m_bMouseOnButton = c.lit;
        Canvas canvas(40, 24, kPaper);
        button.Paint(canvas, c.state);
        for (const Probe& p : c.probes)
            EXPECT_EQ(p.want, canvas.Pixel(p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST(FlatButton, TemplateStyleDecidesDefaultAndCheckBoxMode)
{
    struct Case
    {
        const char* name;
        DWORD style;
        BOOL isDefault, isCheckBox;
        UINT dlgCodeBit;
    };
    const Case kCases[] = {
        {"push button", BS_PUSHBUTTON, FALSE, FALSE, DLGC_UNDEFPUSHBUTTON},
        {"default push button", BS_DEFPUSHBUTTON, TRUE, FALSE, DLGC_DEFPUSHBUTTON},
        {"check box", BS_AUTOCHECKBOX, FALSE, TRUE, DLGC_UNDEFPUSHBUTTON},
    };
    ButtonHost host;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestFlat button;
        host.AddButton(button, c.style, 10, 100);
        // Binding replaces the button type with BS_OWNERDRAW in all three cases. The window style
        // no longer tells the types apart afterwards; the two flags and the dialog code have to.
        EXPECT_EQ((DWORD)BS_OWNERDRAW, button.GetStyle() & 0x1F);
        EXPECT_EQ(c.isDefault, button.m_bIsDefault);
        EXPECT_EQ(c.isCheckBox, button.m_bIsCheckBox);
        EXPECT_TRUE(button.SendMessage(WM_GETDLGCODE) & c.dlgCodeBit);
    }

    // The dialog manager moves the default frame with BM_SETSTYLE.
    TestFlat button;
    host.AddButton(button, BS_PUSHBUTTON, 10, 100);
    // The new default state must land in m_bIsDefault and the dialog code without reaching the
    // window style, or the button would stop being owner-drawn.
    button.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_TRUE(button.m_bIsDefault);
    EXPECT_TRUE(button.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
    EXPECT_EQ((DWORD)BS_OWNERDRAW, button.GetStyle() & 0x1F);
    button.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_FALSE(button.m_bIsDefault);
}

TEST(FlatButton, CheckBoxModeTogglesOnClickAndAnswersCheckMessages)
{
    ButtonHost host;
    TestFlat box, push;
    HWND hBox = host.AddButton(box, BS_AUTOCHECKBOX, 10, 100);
    host.AddButton(push, BS_PUSHBUTTON, 60, 101);
    box.SetThemeHelper(NULL);

    // Down and up both fall inside the 40x24 client area, which is what makes them a click.
    SendMessage(hBox, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessage(hBox, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(1, host.m_nClicks) << "the parent sees the click too";
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(BST_CHECKED, SendMessage(hBox, BM_GETCHECK, 0, 0));
    EXPECT_EQ(hBox, GetFocus());

    // Checked paints pressed: sunken in the flat look.
    Canvas canvas(40, 24, kPaper);
    // The item state is 0, so the pressed look can come only from the check state.
    box.Paint(canvas, 0);
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), canvas.Pixel(0, 0));

    SendMessage(hBox, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_FALSE(box.IsChecked());
    // Any state other than unchecked counts as checked; there is no third state to read back
    // through IsChecked.
    SendMessage(hBox, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_TRUE(box.IsChecked());

    // Outside check-box mode the check state does not change.
    push.SetChecked(TRUE);
    EXPECT_FALSE(push.IsChecked());
}

TEST(FlatButton, ADoubleClickCountsAsTwoClicks)
{
    ButtonHost host;
    TestFlat button;
    HWND hWnd = host.AddButton(button, BS_PUSHBUTTON, 10, 100);
    const UINT kSequence[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    for (UINT message : kSequence) {
        MSG msg = {hWnd, message, message == WM_LBUTTONUP ? 0u : (WPARAM)MK_LBUTTON, MAKELPARAM(5, 5)};
        // Goes the way of an MFC message loop: the button's PreTranslateMessage sees the message
        // first, and it is dispatched only if nobody consumed it. SendMessage would skip that
        // stage. Windows delivers the second press of a quick pair as WM_LBUTTONDBLCLK, so the
        // sequence holds two presses and two releases.
        if (!CWnd::WalkPreTranslateTree(host.m_hWnd, &msg))
            DispatchMessageA(&msg);
    }
    EXPECT_EQ(2, host.m_nClicks);
}

TEST(FlatButton, HoverLightsAndEnds)
{
    ButtonHost host;
    TestFlat button;
    HWND hWnd = host.AddButton(button, BS_PUSHBUTTON, 10, 100);
    const LPARAM kOver = MAKELPARAM(5, 5);
    struct Step
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        BOOL lit;
    };
    // The steps share one button, so each starts from the state the one before it left. Every way
    // of going dark is preceded by a lit step, which makes its FALSE a real change. The last
    // point, (100, 50) in button coordinates, is (110, 60) in the host: outside the button but
    // still over its parent.
    const Step kSteps[] = {
        {"entering with the left button down", WM_MOUSEMOVE, MK_LBUTTON, kOver, FALSE},
        {"entering", WM_MOUSEMOVE, 0, kOver, TRUE},
        {"staying", WM_MOUSEMOVE, 0, MAKELPARAM(6, 6), TRUE},
        {"leaving", WM_MOUSELEAVE, 0, 0, FALSE},
        {"back", WM_MOUSEMOVE, 0, kOver, TRUE},
        {"losing the focus", WM_KILLFOCUS, 0, 0, FALSE},
        {"back again", WM_MOUSEMOVE, 0, kOver, TRUE},
        {"window deactivated", WM_ACTIVATE, WA_INACTIVE, 0, FALSE},
        {"moving over the parent", WM_MOUSEMOVE, 0, MAKELPARAM(100, 50), FALSE},
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.name);
        SendMessage(hWnd, s.message, s.wParam, s.lParam);
        EXPECT_EQ(s.lit, button.m_bMouseOnButton);
    }
    button.SetFlat(FALSE);
    SendMessage(hWnd, WM_MOUSEMOVE, 0, kOver);
    EXPECT_FALSE(button.m_bMouseOnButton) << "only the flat look lights up";
}

TEST(FlatButton, DisablingTheFocusedButtonMovesTheFocusOn)
{
    ButtonHost host;
    TestFlat first, second;
    HWND hFirst = host.AddButton(first, BS_PUSHBUTTON, 10, 100);
    HWND hSecond = host.AddButton(second, BS_PUSHBUTTON, 60, 101);
    SetFocus(hFirst);
    ASSERT_EQ(hFirst, GetFocus());
    // The second button is the only other tab stop in the host, so it is the one place the focus
    // can move on to.
    EnableWindow(hFirst, FALSE);
    EXPECT_EQ(hSecond, GetFocus());
}

TEST(FlatButton, IconsPlacementAndSetterResults)
{
    ButtonHost host;
    TestFlat button;
    host.AddButton(button, BS_PUSHBUTTON, 10, 100);
    EXPECT_EQ((DWORD)FLATBTN_OK, button.SetIcon(SolidIcon(kRed), SolidIcon(kGreen)));
    EXPECT_EQ(16, button.m_cxIconIn) << "twice the hot spot";

    struct Case
    {
        const char* name;
        BOOL lit;
        UINT state;
        COLORREF want;
        POINT at;  // the icon's top-left in a 40x24 button
    };
    // Centring gives (40 - 16) / 2 = 12 across and (24 - 16) / 2 = 4 down. The pressed look adds
    // its offset to both, giving (13, 5), and takes the first icon although the button is not lit.
    const Case kCases[] = {
        {"dark: second icon, centred", FALSE, 0, kGreen, {12, 4}},
        {"lit: first icon", TRUE, 0, kRed, {12, 4}},
        {"pressed: first icon moved by (1, 1)", FALSE, ODS_SELECTED, kRed, {13, 5}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        button.m_bMouseOnButton = c.lit;
        Canvas canvas(40, 24, kPaper);
        button.Paint(canvas, c.state);
        // The black corner does not shrink the bounds: the rest of row 0 and column 0 still has
        // the icon's colour, so they span the full 16x16.
        EXPECT_EQ(CRect(c.at, CSize(16, 16)), CRect(canvas.Bounds(c.want)));
        // The icon's top-left pixel is black.
        EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(c.at.x, c.at.y));
    }

    EXPECT_EQ((DWORD)FLATBTN_BADICON, button.SetIcon((HICON)(INT_PTR)0x1234, NULL));
    EXPECT_EQ((DWORD)FLATBTN_OK, button.SetPressedOffset(1));
    EXPECT_EQ((DWORD)FLATBTN_BADPRESSSTYLE, button.SetPressedOffset(2));
}

TEST(FlatButton, GrayIconKeepsBlackAndTheMask)
{
    HICON hIcon = SolidIcon(RGB(200, 100, 50));
    HICON hGray = CFlatButton::MakeGrayIcon(hIcon);
    ASSERT_NE(nullptr, hGray);
    ICONINFO info;
    // GetIconInfo hands out copies of both bitmaps, which are deleted below apart from the icon
    // itself.
    ASSERT_TRUE(GetIconInfo(hGray, &info));
    HDC hDC = CreateCompatibleDC(NULL);
    HGDIOBJ hOld = SelectObject(hDC, info.hbmColor);
    // 59.8 + 58.7 + 5.7 = 124.2, cut to 124 by the cast.
    const BYTE lum = (BYTE)(200 * 0.299 + 100 * 0.587 + 50 * 0.114);
    EXPECT_EQ(RGB(lum, lum, lum), GetPixel(hDC, 5, 5));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(hDC, 0, 0));
    // Selecting the mask also releases the colour bitmap from the DC. A black mask pixel is a 0
    // bit, which means opaque.
    SelectObject(hDC, info.hbmMask);
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(hDC, 5, 5)) << "opaque as before";
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(hGray);
    DestroyIcon(hIcon);
}
