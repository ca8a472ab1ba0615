/*
 * Checks which border, colours, font, margins and image the style methods of CGlobals give to an
 * image button. The slots of the global theColors first get values that all differ, so a style
 * that takes the wrong slot cannot match by chance. Each table row then styles a new button in a
 * host window that is never shown, and the button's fields are compared with the row. theColors is
 * shared state, so it is put back when the test ends.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>

#include "CColorScheme.h"
#include "CGlobals.h"
#include "CImageButton.h"

namespace {

// The using declarations make these inherited members public here, so the test can read them
// without any change to CImageButton.
class StyledButton : public CImageButton
{
public:
    using CImageButton::m_clrFace;
    using CImageButton::m_clrFaceHot;
    using CImageButton::m_clrFaceDisabled;
    using CImageButton::m_clrTextDisabled;
    using CImageButton::m_bImageList;
    using CImageButton::m_nImageIndex;
    using CImageButton::m_hImageList;
    using CImageButton::m_nHorzMargin;
    using CImageButton::m_nVertMargin;
    using CImageButton::m_nVertPadding;
};

// Differs from every RGB value, whose top byte is 0.
const COLORREF kNone = (COLORREF)-1;

// Gives every colour slot a value of its own for one test.
class DistinctSlots
{
public:
    // Saves the slots before changing them, and the destructor restores them however the test is
    // left. The count starts at 1, so the element at index 52 gets RGB(53, 153, 147). The parts
    // stay within a byte for up to 155 slots.
    DistinctSlots()
    {
        memcpy(m_saved, theColors.m_Slots, sizeof(m_saved));
        for (int n = 1; n <= CColorScheme::kSlotCount; ++n)
            theColors.m_Slots[n - 1] = RGB(n, 100 + n, 200 - n);
    }
    ~DistinctSlots() { memcpy(theColors.m_Slots, m_saved, sizeof(m_saved)); }

private:
    DWORD m_saved[CColorScheme::kSlotCount];
};

}  // namespace

TEST(GlobalsButtons, EachLookSetsBorderColoursFontAndImage)
{
    // Must come before the table, which reads theColors while it is being built.
    DistinctSlots slots;
    CGlobals globals;
    // The list is created empty, with room for four images. The checks need only its handle and
    // the index given to each style.
    globals.m_hImageList = ImageList_Create(16, 16, ILC_COLOR24, 4, 0);
    const HFONT kLarge = globals.m_fontLarge, kNormal = globals.m_fontNormal;
    struct Case
    {
        const char* name;
        std::function<void(StyledButton*)> style;
        int border;
        COLORREF text, textHot, face, faceHot;
        HFONT font;
        // true checks the margins and padding against 4, 0 and 2; false leaves them unchecked.
        bool panelMargins;
        int image;  // -2: no image list
    };
    const COLORREF kOwnText = RGB(1, 2, 3), kOwnFace = RGB(4, 5, 6);
    // Own colours replace both text and face. The link look still takes its hot text from slot 19,
    // while the tool look uses the own text colour for that as well.
    const Case kCases[] = {
        {"link", [&](StyledButton* b) { globals.StyleLinkButton(b, 1); }, 3, theColors[53], theColors[19],
         theColors[2], theColors[2], kLarge, false, 1},
        {"link with own colours", [&](StyledButton* b) { globals.StyleLinkButton(b, 2, kOwnText, kOwnFace); }, 3,
         kOwnText, theColors[19], kOwnFace, kOwnFace, kLarge, false, 2},
        {"panel", [&](StyledButton* b) { globals.StylePanelButton(b, 0); }, 3, theColors[29], theColors[29],
         theColors[28], theColors[28], kNormal, true, 0},
        {"panel 2", [&](StyledButton* b) { globals.StylePanelButton2(b, 3); }, 3, theColors[47], theColors[47],
         theColors[2], theColors[2], NULL, true, 3},
        {"panel 3", [&](StyledButton* b) { globals.StylePanelButton3(b, 3); }, 3, theColors[45], theColors[45],
         theColors[2], theColors[2], NULL, true, 3},
        {"tool", [&](StyledButton* b) { globals.StyleToolButton(b, 1); }, 3, theColors[47], theColors[47],
         theColors[1], theColors[1], kNormal, true, 1},
        {"tool with own colours", [&](StyledButton* b) { globals.StyleToolButton(b, 1, kOwnText, kOwnFace); }, 3,
         kOwnText, kOwnText, kOwnFace, kOwnFace, kNormal, true, 1},
        {"navigation", [&](StyledButton* b) { globals.StyleNavButton(b, 2); }, 2, theColors[53], theColors[52],
         theColors[50], theColors[51], NULL, false, 2},
        {"navigation without image", [&](StyledButton* b) { globals.StyleNavButton(b, -1); }, 2, theColors[53],
         theColors[52], theColors[50], theColors[51], NULL, false, -2},
    };
    CWnd host;
    // A popup without WS_VISIBLE, so the buttons have a parent and nothing appears on the screen.
    host.CreateEx(0, "STATIC", "host", WS_POPUP, CRect(0, 0, 200, 100), NULL, 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StyledButton button;
        // A new button for each row, so nothing set by an earlier style can make a later check
        // pass.
        ASSERT_TRUE(button.Create("Go", WS_CHILD, CRect(0, 0, 80, 24), &host, 100));
        c.style(&button);
        EXPECT_EQ(c.border, button.m_nBorderStyle);
        EXPECT_EQ(c.text, button.m_clrText);
        EXPECT_EQ(c.textHot, button.m_clrTextHot);
        EXPECT_EQ(c.face, button.m_clrFace);
        EXPECT_EQ(c.faceHot, button.m_clrFaceHot);
        // The font is asked of the window itself. NULL in the table means that the style sets
        // none.
        EXPECT_EQ((LRESULT)c.font, button.SendMessage(WM_GETFONT));
        if (c.panelMargins) {
            EXPECT_EQ(4, button.m_nHorzMargin);
            EXPECT_EQ(0, button.m_nVertMargin);
            EXPECT_EQ(2, button.m_nVertPadding);
        }
        // This row's style was given index -1, after which the button must have no image list at
        // all.
        if (c.image == -2) {
            EXPECT_FALSE(button.m_bImageList);
        } else {
            EXPECT_TRUE(button.m_bImageList);
            EXPECT_EQ(c.image, button.m_nImageIndex);
            EXPECT_EQ(globals.m_hImageList, button.m_hImageList);
        }
    }
    StyledButton nav;
    ASSERT_TRUE(nav.Create("Go", WS_CHILD, CRect(0, 0, 80, 24), &host, 101));
    // The table has no column for the disabled colours, so the navigation look is checked for them
    // here.
    globals.StyleNavButton(&nav, 0);
    EXPECT_EQ(theColors[54], nav.m_clrTextDisabled);
    EXPECT_EQ(theColors[55], nav.m_clrFaceDisabled);
    EXPECT_NE(kNone, nav.m_clrFaceDisabled);
    // The host takes its child button with it before the image list goes. The handle is then
    // cleared, so globals does not go out of scope holding a destroyed list.
    host.DestroyWindow();
    ImageList_Destroy(globals.m_hImageList);
    globals.m_hImageList = NULL;
}
