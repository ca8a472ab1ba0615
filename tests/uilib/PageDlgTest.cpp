/*
 * Sends colour, erase and closing messages to a real page window and checks its answers. A small
 * canvas lends its DC in place of the control's, so that the brush and the colours the page sets
 * can be read back afterwards. PageFixture builds the page with one control of each kind. The
 * high-contrast answer can be replaced by a function, which outlives a test unless it is reset.
 */
#include "CKPageDlg.h"
#include "HighContrastQuery.h"

#include <gtest/gtest.h>

#include "Canvas.h"
#include "TestDialogs.h"
#include "TestSupport.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlue = RGB(0x10, 0x20, 0xC0);
const COLORREF kGreen = RGB(0x20, 0xA0, 0x30);
const COLORREF kBrown = RGB(0x80, 0x40, 0x10);

class TestPage : public CKPageDlg
{
public:
    TestPage() : CKPageDlg(4002) {}
};

struct PageFixture
{
    PageFixture()
    {
        EXPECT_TRUE(page.CreateIndirect(tmpl.Get(), NULL));
        SetClientSize(page.m_hWnd, 300, 200);
        hStatic = AddChild(page.m_hWnd, "Static", SS_LEFT, {10, 10, 100, 30});
        hButton = AddChild(page.m_hWnd, "Button", BS_AUTOCHECKBOX, {10, 40, 100, 60});
        hEdit = AddChild(page.m_hWnd, "Edit", 0, {10, 70, 100, 90});
        hList = AddChild(page.m_hWnd, "ListBox", 0, {10, 100, 100, 150});
    }
    ~PageFixture()
    {
        if (::IsWindow(page.m_hWnd))
            page.DestroyWindow();
        // Takes back the replacement made by the high-contrast test, so the next test sees the
        // normal answer.
        SetHighContrastQuery(NULL);
    }

    // What the page answers to WM_CTLCOLOR<kind> of the control, and the
    // colours it left in the control's device context.
    struct Colors
    {
        HBRUSH brush;
        COLORREF brushColor;
        COLORREF text;
        COLORREF back;
        int mode;
    };
    // The DC is first given odd colours and TRANSPARENT mode, so a value the page did not set
    // stands out: text still at RGB(1, 2, 3) means that the page left it alone.
    Colors Ask(UINT msg, HWND hCtrl)
    {
        Canvas canvas(4, 4);
        ::SetTextColor(canvas.dc(), RGB(1, 2, 3));
        ::SetBkColor(canvas.dc(), RGB(4, 5, 6));
        ::SetBkMode(canvas.dc(), TRANSPARENT);
        Colors c;
        c.brush = (HBRUSH)::SendMessageA(page.m_hWnd, msg, (WPARAM)canvas.dc(), (LPARAM)hCtrl);
        // The brush's colour as the control would paint with it.
        RECT rc = {0, 0, 4, 4};
        ::FillRect(canvas.dc(), &rc, c.brush);
        c.brushColor = c.brush != NULL ? canvas.Pixel(1, 1) : CLR_INVALID;
        c.text = ::GetTextColor(canvas.dc());
        c.back = ::GetBkColor(canvas.dc());
        c.mode = ::GetBkMode(canvas.dc());
        return c;
    }
    // The canvas starts as RGB(1, 2, 3), so getting that colour back means nothing was painted.
    // The sampled point (200, 150) lies right of the child controls, which end at x 100. The
    // message has to return TRUE whether or not the page painted.
    COLORREF Erased()
    {
        Canvas canvas(300, 200, RGB(1, 2, 3));
        EXPECT_EQ(TRUE, ::SendMessageA(page.m_hWnd, WM_ERASEBKGND, (WPARAM)canvas.dc(), 0));
        return canvas.Pixel(200, 150);
    }

    qxtest::AllowDialogs allow;
    EmptyDialogTemplate tmpl;
    TestPage page;
    HWND hStatic, hButton, hEdit, hList;
};

}  // namespace

TEST(PageDlgBase, ColoursNeverSetGiveTheSystemBackgroundAndWhiteControls)
{
    PageFixture f;
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), f.Erased());
    for (auto [msg, hCtrl] : {std::pair<UINT, HWND>(WM_CTLCOLORSTATIC, f.hStatic), {WM_CTLCOLORBTN, f.hButton},
                              {WM_CTLCOLOREDIT, f.hEdit}}) {
        SCOPED_TRACE(msg);
        PageFixture::Colors c = f.Ask(msg, hCtrl);
        EXPECT_EQ(kWhite, c.brushColor);
        EXPECT_EQ(kWhite, c.back);
        EXPECT_EQ(OPAQUE, c.mode);
    }
}

TEST(PageDlgBase, SetColoursPaintTheBackgroundAndTheControls)
{
    PageFixture f;
    f.page.SetBackgroundColor(kBlue, TRUE);
    f.page.SetTextColor(kGreen, FALSE);
    EXPECT_EQ(kBlue, f.Erased());

    struct Case
    {
        UINT msg;
        HWND hCtrl;
        COLORREF brush, back;
    };
    // Static text and buttons blend into the page, while the edit box keeps a white ground. The
    // text colour applies to all three.
    const Case kCases[] = {
        {WM_CTLCOLORSTATIC, f.hStatic, kBlue, kBlue},
        {WM_CTLCOLORBTN, f.hButton, kBlue, kBlue},
        {WM_CTLCOLOREDIT, f.hEdit, kWhite, kWhite},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.msg);
        PageFixture::Colors c = f.Ask(k.msg, k.hCtrl);
        EXPECT_EQ(k.brush, c.brushColor);
        EXPECT_EQ(k.back, c.back);
        EXPECT_EQ(kGreen, c.text);
        EXPECT_EQ(OPAQUE, c.mode);
    }
    PageFixture::Colors dlg = f.Ask(WM_CTLCOLORDLG, f.page.m_hWnd);
    EXPECT_EQ(kGreen, dlg.text);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), dlg.brushColor) << "the dialog kind keeps the default brush";

    // List boxes keep the system's colours.
    Canvas ref(4, 4);
    // The expected colours come from giving the same message to DefWindowProc with a second DC, so
    // the comparison holds under whatever colours the system uses.
    PageFixture::Colors list = f.Ask(WM_CTLCOLORLISTBOX, f.hList);
    ::DefWindowProcA(f.page.m_hWnd, WM_CTLCOLORLISTBOX, (WPARAM)ref.dc(), (LPARAM)f.hList);
    EXPECT_EQ(::GetTextColor(ref.dc()), list.text);
    EXPECT_EQ(::GetBkColor(ref.dc()), list.back);

    // -1 leaves the text colour alone and removes the background brush, but
    // the controls keep the last background colour.
    f.page.SetTextColor((COLORREF)-1, FALSE);
    f.page.SetBackgroundColor((COLORREF)-1, TRUE);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), f.Erased());
    PageFixture::Colors c = f.Ask(WM_CTLCOLORSTATIC, f.hStatic);
    EXPECT_EQ(kGreen, c.text);
    EXPECT_EQ(kBlue, c.back);
    EXPECT_EQ(kBlue, c.brushColor);

    // A real colour after -1 brings the background brush back.
    f.page.SetBackgroundColor(kBrown, FALSE);
    EXPECT_EQ(kBrown, f.Erased());
}

TEST(PageDlgBase, HighContrastLeavesEveryControlColourToTheSystem)
{
    PageFixture f;
    f.page.SetBackgroundColor(kBlue, FALSE);
    f.page.SetTextColor(kGreen, FALSE);
    SetHighContrastQuery([]() -> BOOL { return TRUE; });
    for (UINT msg : {WM_CTLCOLORSTATIC, WM_CTLCOLORBTN, WM_CTLCOLOREDIT, WM_CTLCOLORDLG}) {
        SCOPED_TRACE(msg);
        PageFixture::Colors c = f.Ask(msg, msg == WM_CTLCOLORDLG ? f.page.m_hWnd : f.hStatic);
        Canvas ref(4, 4);
        ::DefWindowProcA(f.page.m_hWnd, msg, (WPARAM)ref.dc(), (LPARAM)f.hStatic);
        EXPECT_EQ(::GetTextColor(ref.dc()), c.text);
        EXPECT_EQ(::GetBkColor(ref.dc()), c.back);
        // The page's own blue must not come through in the brush either, not only in the DC's
        // colours.
        EXPECT_NE(kBlue, c.brushColor);
    }
}

TEST(PageDlgBase, EraseOffLeavesTheBackgroundToThePainting)
{
    PageFixture f;
    f.page.SetBackgroundColor(kBlue, FALSE);
    f.page.EnableEraseBackground(FALSE);
    // Runs the messages left over from the setup first, so that the update region found below
    // stems from the WM_ERASEBKGND that Erased sends.
    qxtest::PumpMessages();
    EXPECT_EQ(RGB(1, 2, 3), f.Erased());
    RECT update;
    EXPECT_TRUE(::GetUpdateRect(f.page.m_hWnd, &update, FALSE)) << "the client area waits for WM_PAINT";
    f.page.EnableEraseBackground(TRUE);
    EXPECT_EQ(kBlue, f.Erased());
}

TEST(PageDlg, EnterEscAndCloseNeverEndAPage)
{
    PageFixture f;
    EXPECT_TRUE(f.page.m_bFirstActivation);
    ::SendMessageA(f.page.m_hWnd, WM_COMMAND, IDOK, 0);
    ::SendMessageA(f.page.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    ::SendMessageA(f.page.m_hWnd, WM_CLOSE, 0, 0);
    ::SetFocus(f.hEdit);
    // Keys go through PreTranslateMessage, where a dialog normally turns Enter and Esc into IDOK
    // and IDCANCEL. That is a separate path from the commands sent above.
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        MSG msg = {f.hEdit, WM_KEYDOWN, key, 1};
        f.page.PreTranslateMessage(&msg);
    }
    qxtest::PumpMessages();
    ASSERT_TRUE(::IsWindow(f.page.m_hWnd));
    // Visibility is checked as well, because EndDialog on a modeless dialog hides the window
    // without destroying it.
    EXPECT_TRUE(::IsWindowVisible(f.page.m_hWnd));
}
