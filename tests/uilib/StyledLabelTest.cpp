/*
 * Static controls are placed on a bare page, turned into label objects by subclassing, and asked
 * for their font, colours and blink phase through window messages. The fixture owns the page and
 * the font, makes the controls and captures what a colour message does to a device context. Font
 * and blink settings have to be in place before SubclassWindow, which acts on them; colours are
 * picked up at the next colour message. Each label's window is destroyed while its C++ object
 * still exists.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include "CBlinkColorStatic.h"
#include "CColorStatic.h"
#include "CFontStyleStatic.h"
#include "Canvas.h"
#include "TestSupport.h"

namespace {

const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kBlue = RGB(0, 0, 200);
const COLORREF kGreen = RGB(0, 200, 0);
const int kLabelId = 101;

// What the dialog's colour message left on the DC and returned.
struct Answer
{
    HBRUSH brush;
    COLORREF text;
    COLORREF back;
    int mode;
};

// A page with one static control made the way a dialog template makes it, in
// the page's font, for the label classes to subclass as DDX_Control does.
class StyledLabel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_page.CreateEx(0, AfxRegisterWndClass(0), "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 80),
                                    NULL, 0));
        LOGFONTA lf = {};
        // A negative height asks for a character height of 13 pixels, not a cell height. The font
        // cases expect this -13 to survive a change of style.
        lf.lfHeight = -13;
        lf.lfWeight = FW_NORMAL;
        lstrcpyA(lf.lfFaceName, "Arial");
        m_hFont = CreateFontIndirectA(&lf);
    }
    void TearDown() override
    {
        // The window goes first, taking its child controls along, so nothing still uses the font
        // when it is deleted.
        m_page.DestroyWindow();
        DeleteObject(m_hFont);
    }

    // With withFont FALSE the control never receives WM_SETFONT and answers WM_GETFONT with 0. The
    // caller destroys the window or leaves it to the page.
    HWND MakeStatic(BOOL withFont = TRUE)
    {
        HWND hWnd = CreateWindowExA(0, "STATIC", "Skipped: 12", WS_CHILD | WS_VISIBLE, 10, 10, 200, 30,
                                    m_page.m_hWnd, (HMENU)(INT_PTR)kLabelId, NULL, NULL);
        if (withFont)
            SendMessageA(hWnd, WM_SETFONT, (WPARAM)m_hFont, FALSE);
        return hWnd;
    }

    Answer Ask(HWND hTarget, HWND hLabel, UINT message = WM_CTLCOLORSTATIC)
    {
        // The DC starts with colours that no case sets, so an attribute the label left alone can
        // be recognised. One pixel is enough, since only attributes are read.
        Canvas canvas(1, 1);
        SetTextColor(canvas.dc(), RGB(1, 2, 3));
        SetBkColor(canvas.dc(), RGB(4, 5, 6));
        SetBkMode(canvas.dc(), OPAQUE);
        Answer a;
        a.brush = (HBRUSH)SendMessageA(hTarget, message, (WPARAM)canvas.dc(), (LPARAM)hLabel);
        a.text = GetTextColor(canvas.dc());
        a.back = GetBkColor(canvas.dc());
        a.mode = GetBkMode(canvas.dc());
        return a;
    }
    // Sends to the page, as a real control does when it asks its parent for colours. The
    // three-argument form can address the label itself instead.
    Answer Ask(HWND hLabel, UINT message = WM_CTLCOLORSTATIC) { return Ask(m_page.m_hWnd, hLabel, message); }

    LOGFONTA FontOf(HWND hWnd)
    {
        // Stays all zero when the window has no font, giving height 0 and an empty face name.
        LOGFONTA lf = {};
        HFONT hFont = (HFONT)SendMessageA(hWnd, WM_GETFONT, 0, 0);
        if (hFont)
            GetObjectA(hFont, sizeof(lf), &lf);
        return lf;
    }

    CWnd m_page;
    HFONT m_hFont = NULL;
};

COLORREF SolidColor(HBRUSH hBrush)
{
    LOGBRUSH lb = {};
    GetObjectA(hBrush, sizeof(lb), &lb);
    // CLR_INVALID is no RGB value, so a hollow or pattern brush can never match an expected
    // colour.
    return lb.lbStyle == BS_SOLID ? lb.lbColor : CLR_INVALID;
}

}  // namespace

// Shows the order in which the flags act: those to set first, then those to clear. In the second
// case bold, italic and strikeout are set and bold is cleared, which leaves normal weight with
// italic and strikeout on. A height of 0 keeps the dialog's -13, while 8 replaces it.
TEST_F(StyledLabel, FontStyleSwitchesBitsOnThenOffAndKeepsTheRestOfTheDialogFont)
{
    struct Case
    {
        const char* name;
        int set, clear, height;
        LONG weight;
        BYTE italic, strike;
        LONG wantHeight;
    };
    const Case kCases[] = {
        {"construction values: bold", CFontStyleStatic::kBold, 0, 0, FW_BOLD, FALSE, FALSE, -13},
        {"a bit both set and cleared ends off", CFontStyleStatic::kBold | CFontStyleStatic::kItalic |
                                                    CFontStyleStatic::kStrikeOut,
         CFontStyleStatic::kBold, 0, FW_NORMAL, TRUE, TRUE, -13},
        {"height only", 0, 0, 8, FW_NORMAL, FALSE, FALSE, 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFontStyleStatic label;
        label.m_nSetFlags = c.set;
        label.m_nClearFlags = c.clear;
        label.m_nFontHeight = c.height;
        ASSERT_TRUE(label.SubclassWindow(MakeStatic()));
        LOGFONTA lf = FontOf(label.m_hWnd);
        // The window must use the font object the label owns, not merely one that looks the same.
        EXPECT_EQ(label.m_font.m_hObject, (HGDIOBJ)label.SendMessage(WM_GETFONT));
        EXPECT_EQ(c.weight, lf.lfWeight);
        EXPECT_EQ(c.italic, lf.lfItalic);
        EXPECT_EQ(c.strike, lf.lfStrikeOut);
        EXPECT_EQ(c.wantHeight, lf.lfHeight);
        EXPECT_STREQ("Arial", lf.lfFaceName);
        // Destroyed here so that the next case starts with a fresh control and the label object is
        // never left with a live window.
        label.DestroyWindow();
    }

    // Nothing to change: the label keeps the dialog's own font.
    CFontStyleStatic plain;
    // With no flags to set and the other values as constructed there is no change to make, so no
    // font of its own may be created.
    plain.m_nSetFlags = 0;
    ASSERT_TRUE(plain.SubclassWindow(MakeStatic()));
    EXPECT_EQ((HGDIOBJ)m_hFont, (HGDIOBJ)plain.SendMessage(WM_GETFONT));
    EXPECT_EQ(NULL, plain.m_font.m_hObject);
    plain.DestroyWindow();

    // A window without a font is left alone.
    CColorStatic bare;
    ASSERT_TRUE(bare.SubclassWindow(MakeStatic(FALSE)));
    EXPECT_EQ(NULL, bare.m_font.m_hObject);
    EXPECT_EQ(0, bare.SendMessage(WM_GETFONT));
    bare.DestroyWindow();
}

// One label goes through all the cases in turn, so each case also shows that colours left by the
// previous one are replaced.
TEST_F(StyledLabel, ColoursAnswerTheDialogsColourMessageByColourValueAndControlType)
{
    const DWORD kDefault = CLabelColors::kColorDefault;
    const DWORD kNone = CLabelColors::kColorNone;
    // kSystem means the label steps aside and the default brush is returned, kSolid that its own
    // m_brush is, and kHollow that the stock null brush is.
    enum BrushKind { kSystem, kSolid, kHollow };
    struct Case
    {
        const char* name;
        // DWORD and not COLORREF, because these values can also stand for the default, no colour
        // or a system colour index.
        DWORD text, back;
        BOOL opaque;
        UINT message;
        COLORREF wantText, wantBack;
        int wantMode;
        BrushKind brush;
    };
    const Case kCases[] = {
        {"given colours", kRed, kBlue, FALSE, WM_CTLCOLORSTATIC, kRed, kBlue, TRANSPARENT, kSolid},
        {"opaque", kRed, kBlue, TRUE, WM_CTLCOLORSTATIC, kRed, kBlue, OPAQUE, kSolid},
        {"top byte of an RGB value ignored", 0x12000000 | kRed, kBlue, FALSE, WM_CTLCOLORSTATIC, kRed, kBlue,
         TRANSPARENT, kSolid},
        {"no background: hollow, transparent", kRed, kNone, TRUE, WM_CTLCOLORSTATIC, kRed, RGB(4, 5, 6),
         TRANSPARENT, kHollow},
        {"system colour indexes", CLabelColors::SysColor(COLOR_HIGHLIGHT), CLabelColors::SysColor(COLOR_INFOBK),
         FALSE, WM_CTLCOLORSTATIC, GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_INFOBK), TRANSPARENT, kSolid},
        {"default background of an edit", kRed, kDefault, FALSE, WM_CTLCOLOREDIT, kRed, GetSysColor(COLOR_WINDOW),
         TRANSPARENT, kSolid},
        {"default background of a dialog", kRed, kDefault, FALSE, WM_CTLCOLORDLG, kRed,
         GetSysColor(COLOR_BTNFACE), TRANSPARENT, kSolid},
        {"default text of a button", kDefault, kGreen, FALSE, WM_CTLCOLORBTN, GetSysColor(COLOR_BTNTEXT), kGreen,
         TRANSPARENT, kSolid},
        {"default text of a static", kDefault, kGreen, FALSE, WM_CTLCOLORSTATIC, GetSysColor(COLOR_WINDOWTEXT),
         kGreen, TRANSPARENT, kSolid},
        {"scroll bar with the default background", kRed, kDefault, FALSE, WM_CTLCOLORSCROLLBAR, 0, 0, 0, kSystem},
        {"text set back to the default", kDefault, kDefault, FALSE, WM_CTLCOLORSTATIC, 0, 0, 0, kSystem},
    };
    CColorStatic label;
    ASSERT_TRUE(label.SubclassWindow(MakeStatic()));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Remembered before the message is sent, since answering it replaces the brush.
        HGDIOBJ hBefore = label.m_brush.m_hObject;
        label.m_crText = c.text;
        label.m_crBackground = c.back;
        label.m_bOpaque = c.opaque;
        Answer a = Ask(label.m_hWnd, c.message);
        // The wanted colours and mode in these rows are placeholders and are not compared. What
        // counts is that the brush equals the one DefWindowProc gives for the same message.
        if (c.brush == kSystem) {
            Canvas canvas(1, 1);
            EXPECT_EQ(DefWindowProcA(m_page.m_hWnd, c.message, (WPARAM)canvas.dc(), (LPARAM)label.m_hWnd),
                      (LRESULT)a.brush);
            continue;
        }
        EXPECT_EQ(c.wantText, a.text);
        EXPECT_EQ(c.wantBack, a.back);
        EXPECT_EQ(c.wantMode, a.mode);
        if (c.brush == kHollow) {
            EXPECT_EQ(GetStockObject(NULL_BRUSH), (HGDIOBJ)a.brush);
        } else {
            EXPECT_EQ(label.m_brush.m_hObject, (HGDIOBJ)a.brush);
            EXPECT_EQ(c.wantBack, SolidColor(a.brush));
        }
        // GetObjectType returns 0 for a handle that no longer names a GDI object. Without this
        // deletion every colour message would leak a brush.
        if (hBefore != NULL) {
            EXPECT_EQ(0u, GetObjectType(hBefore)) << "the previous brush is deleted";
        }
    }

    // Sent to the label itself, the message reaches the same answer.
    label.m_crText = kRed;
    label.m_crBackground = kBlue;
    Answer self = Ask(label.m_hWnd, label.m_hWnd);
    EXPECT_EQ(kRed, self.text);
    EXPECT_EQ(kBlue, SolidColor(self.brush));

    // A background bitmap becomes a pattern brush.
    const DWORD bits[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // Two by two pixels at 32 bits take exactly the four DWORDs above.
    label.m_bmpBackground.CreateBitmap(2, 2, 1, 32, bits);
    // Both colours go back to the default, so the bitmap alone can be the reason for the label to
    // answer.
    label.m_crText = kDefault;
    label.m_crBackground = kDefault;
    LOGBRUSH lb = {};
    GetObjectA(Ask(label.m_hWnd).brush, sizeof(lb), &lb);
    EXPECT_EQ((UINT)BS_PATTERN, lb.lbStyle);
    label.DestroyWindow();
}

// WM_PRINTCLIENT makes the label draw into a given DC, so the pixels can be read without depending
// on what is visible on screen.
TEST_F(StyledLabel, PaintsTheTextOnItsBackgroundOrOnThePagesWhenItHasNone)
{
    CBlinkColorStatic label;
    label.m_crText = kRed;
    label.m_crBackground = kBlue;
    ASSERT_TRUE(label.SubclassWindow(MakeStatic()));
    EXPECT_EQ((HGDIOBJ)m_hFont, (HGDIOBJ)label.SendMessage(WM_GETFONT)) << "no font style of its own";

    Canvas filled(200, 30, kGreen);
    label.SendMessage(WM_PRINTCLIENT, (WPARAM)filled.dc(), PRF_CLIENT);
    // The canvas has the label's size of 200 by 30, so (199, 29) is its last pixel, far from the
    // short text at the left.
    EXPECT_EQ(kBlue, filled.Pixel(199, 29));
    // A lower bound instead of an exact count, because the glyph shapes depend on the installed
    // font and its smoothing.
    EXPECT_GT(filled.Count(kRed), 10);

    // With no background the green of the new canvas has to show through around the text.
    label.m_crBackground = CLabelColors::kColorNone;
    Canvas hollow(200, 30, kGreen);
    label.SendMessage(WM_PRINTCLIENT, (WPARAM)hollow.dc(), PRF_CLIENT);
    EXPECT_EQ(kGreen, hollow.Pixel(199, 29));
    EXPECT_EQ(0, hollow.Count(kBlue));
    EXPECT_GT(hollow.Count(kRed), 10);
    label.DestroyWindow();
}

namespace {

// Both colour classes blink the same way.
template <class TLabel>
void CheckBlinking(CWnd& page, HWND hStatic, HWND hSecond)
{
    // Proves that the timer depends on the blink flags: without them even a WM_TIMER with the
    // right id leaves the phase at 0.
    TLabel still;
    ASSERT_TRUE(still.SubclassWindow(hSecond));
    EXPECT_EQ(0u, still.m_nTimerId) << "no blink flag, no timer";
    still.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(0, still.m_nBlinkPhase);

    TLabel label;
    label.m_bBlinkText = TRUE;
    label.m_bBlinkBackground = TRUE;
    label.m_crBlinkText[0] = kRed;
    label.m_crBlinkText[1] = kBlue;
    label.m_crBlinkBackground[0] = kGreen;
    label.m_crBlinkBackground[1] = kRed;
    // The short interval does not disturb the steps below: WM_TIMER is delivered by a message
    // loop, and none runs until PumpMessages is called.
    label.m_nBlinkInterval = 10;
    ASSERT_TRUE(label.SubclassWindow(hStatic));
    EXPECT_EQ(1u, label.m_nTimerId);

    Canvas canvas(1, 1);
    auto textNow = [&]() {
        // Asks through the page, so the text colour and the brush are renewed for the current
        // phase.
        page.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)canvas.dc(), (LPARAM)label.m_hWnd);
        return GetTextColor(canvas.dc());
    };
    EXPECT_EQ(kRed, textNow());
    // Clears the pending repaint, so that an update region found later must come from the timer
    // tick.
    ValidateRect(label.m_hWnd, NULL);
    label.SendMessage(WM_TIMER, 7);  // not the label's timer
    EXPECT_EQ(0, label.m_nBlinkPhase);
    label.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(1, label.m_nBlinkPhase);
    EXPECT_EQ(kBlue, textNow());
    // This is the brush made by the textNow call just above, so it carries the second background
    // colour.
    EXPECT_EQ(kRed, SolidColor((HBRUSH)label.m_brush.m_hObject));
    RECT update;
    EXPECT_TRUE(GetUpdateRect(label.m_hWnd, &update, FALSE)) << "the whole label is repainted";

    // The real timer keeps switching.
    DWORD start = GetTickCount();
    // Ends as soon as the phase leaves 1, or after about three seconds. The unsigned subtraction
    // stays right when the tick count wraps around.
    while (label.m_nBlinkPhase == 1 && GetTickCount() - start < 3000)
        qxtest::PumpMessages(5);
    EXPECT_EQ(0, label.m_nBlinkPhase);

    // Set to 1 so that the return to 0 on destruction can be told from a phase that was 0 already.
    label.m_nBlinkPhase = 1;
    label.DestroyWindow();
    EXPECT_EQ(0u, label.m_nTimerId);
    EXPECT_EQ(0, label.m_nBlinkPhase);
    still.DestroyWindow();
}

}  // namespace

TEST_F(StyledLabel, BlinksBetweenItsTwoPhasesUntilDestroyed)
{
    {
        SCOPED_TRACE("CColorStatic");
        // A failed ASSERT inside the helper returns only from the helper, so the second class is
        // still checked.
        CheckBlinking<CColorStatic>(m_page, MakeStatic(), MakeStatic());
    }
    {
        SCOPED_TRACE("CBlinkColorStatic");
        CheckBlinking<CBlinkColorStatic>(m_page, MakeStatic(), MakeStatic());
    }
}

TEST_F(StyledLabel, ACreatedLabelStartsBlinkingFromItsCreation)
{
    CColorStatic label;
    label.m_bBlinkBackground = TRUE;
    ASSERT_TRUE(label.Create("Warning", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &m_page, kLabelId));
    EXPECT_EQ(1u, label.m_nTimerId);
    // A window made with Create gets its font after creation, so the style has to be applied again
    // by hand. The bold result comes from the label's construction values.
    label.SetFont(CFont::FromHandle(m_hFont), FALSE);
    label.ApplyFontStyle();
    EXPECT_EQ(FW_BOLD, FontOf(label.m_hWnd).lfWeight);
    label.DestroyWindow();
    EXPECT_EQ(0u, label.m_nTimerId);
}
