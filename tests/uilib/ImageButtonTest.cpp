/*
 * Paints an image button into an off-screen canvas and reads the pixels back, and sends it mouse,
 * focus and key messages to follow its state. The drawing tests mostly run a table of cases: each
 * case makes a fresh button on a shared host, sets style, colours, images and the hot flag
 * directly, and has the button draw itself once with a given item state. The canvas starts in a
 * colour of its own, so pixels the button left alone can be told from painted ones. Border and
 * face colours are looked up from the system at run time, so the expected values follow the
 * colours set on the machine.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ButtonHost.h"
#include "CImageButton.h"
#include "Canvas.h"

namespace {

const COLORREF kPaper = RGB(255, 0, 255);  // canvas colour: no system colour has it
const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kBlue = RGB(0, 0, 200);
const COLORREF kGrey = RGB(90, 90, 90);
// Stands for "no colour given". It is 0xFFFFFFFF, which RGB() can't produce because it leaves the
// high byte zero, so it can't clash with a real colour.
const COLORREF kNone = (COLORREF)-1;

COLORREF Sys(int index)
{
    return GetSysColor(index);
}

// The using declarations make these base class members public, so a test can set the hot flag
// without a mouse and can read the state that messages leave behind.
class TestButton : public CImageButton
{
public:
    using CImageButton::m_bHot;
    using CImageButton::m_bPushed;
    using CImageButton::m_bCaptured;
    using CImageButton::m_hCursor;
    using CImageButton::m_ToolTip;
    using CImageButton::m_hBitmapDisabled;

    // Asks for BS_DEFPUSHBUTTON, though the button is expected to end up as BS_OWNERDRAW; the test
    // of the created style relies on this request. The button sits at the host's origin, and its
    // id 100 is the one Paint puts into the draw request.
    BOOL Make(ButtonHost& host, const char* caption, int cx = 60, int cy = 24)
    {
        return Create(caption, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(0, 0, cx, cy), &host, 100);
    }
    // One WM_DRAWITEM with the given item state into the canvas.
    void Paint(Canvas& canvas, UINT nState)
    {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = 100;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = nState;
        dis.hwndItem = m_hWnd;
        dis.hDC = canvas.dc();
        // The button draws over its own client size, not the canvas size, so the canvas has to be
        // at least as large as the button for its right and bottom edges to be read.
        GetClientRect(&dis.rcItem);
        // The handler is called directly, not through a message to the parent, so the drawing is
        // finished when Paint returns.
        DrawItem(&dis);
    }
};

// A list of 8x8 images in plain colours, no mask.
HIMAGELIST SolidList(std::vector<COLORREF> colours)
{
    // Images are added in the order of the vector, so the position of a colour is its image index.
    // 24-bit colour keeps the colours exact, which the later pixel counts depend on. The caller
    // has to destroy the list.
    HIMAGELIST hList = ImageList_Create(8, 8, ILC_COLOR24, (int)colours.size(), 0);
    HDC hScreen = GetDC(NULL);
    for (COLORREF clr : colours) {
        HBITMAP hbm = CreateCompatibleBitmap(hScreen, 8, 8);
        HDC hDC = CreateCompatibleDC(hScreen);
        HGDIOBJ hOld = SelectObject(hDC, hbm);
        HBRUSH hBrush = CreateSolidBrush(clr);
        RECT rc = {0, 0, 8, 8};
        FillRect(hDC, &rc, hBrush);
        DeleteObject(hBrush);
        // The bitmap must leave this DC before the image list reads it, because GDI lets a bitmap
        // be selected into only one DC at a time.
        SelectObject(hDC, hOld);
        DeleteDC(hDC);
        ImageList_Add(hList, hbm, NULL);
        // ImageList_Add copies the pixels, so the bitmap can go at once.
        DeleteObject(hbm);
    }
    ReleaseDC(NULL, hScreen);
    return hList;
}

// Measures with DEFAULT_GUI_FONT, so the sizes expected from FitToContent hold only while the
// button measures its caption in that same font.
CSize CaptionExtent(const char* text)
{
    HDC hDC = GetDC(NULL);
    HGDIOBJ hOld = SelectObject(hDC, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {};
    GetTextExtentPoint32A(hDC, text, (int)strlen(text), &size);
    SelectObject(hDC, hOld);
    ReleaseDC(NULL, hDC);
    return CSize(size);
}

// One pixel and the system colour expected there. sysColor is an index such as COLOR_BTNFACE; Sys
// turns it into a colour when the pixel is compared.
struct Probe
{
    int x, y;
    int sysColor;
};

}  // namespace

TEST(ImageButton, BorderStylesByState)
{
    const int F = COLOR_BTNFACE, HL = COLOR_BTNHIGHLIGHT, LT = COLOR_3DLIGHT, SH = COLOR_BTNSHADOW,
              DK = COLOR_3DDKSHADOW;
    struct Case
    {
        const char* name;
        int style;
        BOOL hot;
        UINT state;
        std::vector<Probe> probes;  // corners of a 60x24 button and its second ring
    };
    // In a 60x24 button (0,0) and (59,23) lie on the outer ring, (1,1) and (58,22) on the second.
    // A single frame leaves the second ring in the face colour. Pressing swaps the light and dark
    // sides: for the 3D style (0,0) goes from highlight to dark shadow, and (59,23) from dark
    // shadow to highlight.
    const Case kCases[] = {
        {"3D", 0, FALSE, 0, {{0, 0, HL}, {1, 1, LT}, {59, 23, DK}, {58, 22, SH}, {2, 2, F}}},
        {"3D pressed", 0, FALSE, ODS_SELECTED, {{0, 0, DK}, {1, 1, SH}, {59, 23, HL}, {58, 22, LT}}},
        {"flat, mouse away: no border", 1, FALSE, 0, {{0, 0, F}, {1, 1, F}, {59, 23, F}}},
        {"flat, hot: one frame", 1, TRUE, 0, {{0, 0, HL}, {1, 1, F}, {59, 23, DK}, {58, 22, F}}},
        {"flat pressed: one sunken frame", 1, FALSE, ODS_SELECTED, {{0, 0, DK}, {1, 1, F}, {59, 23, HL}}},
        {"semi-flat: one frame", 2, FALSE, 0, {{0, 0, HL}, {1, 1, F}, {59, 23, DK}, {58, 22, F}}},
        {"semi-flat, hot: two frames", 2, TRUE, 0, {{0, 0, HL}, {1, 1, LT}, {59, 23, DK}, {58, 22, SH}}},
        {"no border, hot", 3, TRUE, 0, {{0, 0, F}, {1, 1, F}, {59, 23, F}}},
        {"no border, pressed", 3, FALSE, ODS_SELECTED, {{0, 0, F}, {59, 23, F}}},
    };
    ButtonHost host;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestButton button;
        ASSERT_TRUE(button.Make(host, ""));
        // Style and hot flag are set after creation and before the only paint, so the drawing has
        // to read them at paint time.
        button.m_nBorderStyle = c.style;
        button.m_bHot = c.hot;
        Canvas canvas(60, 24, kPaper);
        button.Paint(canvas, c.state);
        for (const Probe& p : c.probes)
            EXPECT_EQ(Sys(p.sysColor), canvas.Pixel(p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST(ImageButton, CreatedOwnerDrawnAndNeverTheDefaultButton)
{
    ButtonHost host;
    TestButton button;
    ASSERT_TRUE(button.Make(host, "Go"));
    EXPECT_EQ((DWORD)BS_OWNERDRAW, button.GetStyle() & BS_TYPEMASK);

    // A button that already exists is bound here instead of created, so the change to BS_OWNERDRAW
    // has to happen on the subclassing path as well as in Create.
    HWND hPlain = CreateWindowExA(0, "BUTTON", "Plain", WS_CHILD | BS_DEFPUSHBUTTON, 0, 30, 60, 24, host.m_hWnd,
                                  (HMENU)101, NULL, NULL);
    TestButton bound;
    ASSERT_TRUE(bound.SubclassWindow(hPlain));
    EXPECT_EQ((DWORD)BS_OWNERDRAW, bound.GetStyle() & BS_TYPEMASK);
}

TEST(ImageButton, FaceColoursByState)
{
    struct Case
    {
        const char* name;
        COLORREF face, faceHot, faceDisabled;
        BOOL transparent, hot;
        UINT state;
        COLORREF want;
    };
    const COLORREF F = GetSysColor(COLOR_BTNFACE);
    // The rows fix which colour wins. A disabled button takes its disabled colour, even when it is
    // transparent or has no face colour. Otherwise a transparent button paints nothing and the
    // paper shows. After that comes the hot colour, if the mouse is over the button and one was
    // given, then the face colour, then the system's button face.
    const Case kCases[] = {
        {"no colours", kNone, kNone, kNone, FALSE, FALSE, 0, F},
        {"only a face colour, hot", kGreen, kNone, kNone, FALSE, TRUE, 0, kGreen},
        {"hot face colour", kGreen, kBlue, kNone, FALSE, TRUE, 0, kBlue},
        {"hot face colour, mouse away", kGreen, kBlue, kNone, FALSE, FALSE, 0, kGreen},
        {"disabled face colour", kGreen, kNone, kGrey, FALSE, FALSE, ODS_DISABLED, kGrey},
        {"disabled face colour without a face colour", kNone, kNone, kGrey, FALSE, FALSE, ODS_DISABLED, kGrey},
        {"transparent paints nothing", kGreen, kNone, kGrey, TRUE, FALSE, 0, kPaper},
        {"transparent and disabled: the disabled face", kGreen, kNone, kGrey, TRUE, FALSE, ODS_DISABLED, kGrey},
    };
    ButtonHost host;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestButton button;
        ASSERT_TRUE(button.Make(host, ""));
        // Style 3 draws no border, so the corner pixel (0,0) belongs to the face and can be
        // compared with it.
        button.m_nBorderStyle = 3;
        button.m_bTransparent = c.transparent;
        if (c.face != kNone)
            button.SetFaceColor(c.face);
        if (c.faceHot != kNone)
            button.SetFaceColorHot(c.faceHot);
        // Called in each round, even with kNone twice, so passing kNone must mean the same as
        // setting no disabled colour. The two face setters are skipped instead.
        button.SetDisableColors(kNone, c.faceDisabled);
        button.m_bHot = c.hot;
        Canvas canvas(60, 24, kPaper);
        button.Paint(canvas, c.state);
        EXPECT_EQ(c.want, canvas.Pixel(0, 0));
        EXPECT_EQ(c.want, canvas.Pixel(30, 3));
    }
}

TEST(ImageButton, CaptionColoursAndTheEtchedDisabledLook)
{
    struct Case
    {
        const char* name;
        COLORREF text, textHot, textDisabled;
        BOOL hot;
        UINT state;
        COLORREF want;      // present in the face
        COLORREF wantNot;   // absent from it
    };
    const COLORREF kGrayText = GetSysColor(COLOR_GRAYTEXT);
    const COLORREF kHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Each row checks one colour that must occur and one that must not. The etched look needs two
    // colours at once, grey text and the highlight, so it takes two rows with the same settings.
    const Case kCases[] = {
        {"system text colour", kNone, kNone, kNone, FALSE, 0, GetSysColor(COLOR_BTNTEXT), kHighlight},
        {"own text colour", kBlue, kRed, kNone, FALSE, 0, kBlue, kRed},
        {"hot text colour", kBlue, kRed, kNone, TRUE, 0, kRed, kBlue},
        {"disabled: etched grey", kBlue, kNone, kNone, FALSE, ODS_DISABLED, kGrayText, kBlue},
        {"disabled: highlight under it", kBlue, kNone, kNone, FALSE, ODS_DISABLED, kHighlight, kBlue},
        {"disabled text colour", kBlue, kNone, kGreen, FALSE, ODS_DISABLED, kGreen, kGrayText},
    };
    ButtonHost host;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestButton button;
        ASSERT_TRUE(button.Make(host, "WWWW", 80, 24));
        button.m_nBorderStyle = 3;
        button.m_clrText = c.text;
        button.m_clrTextHot = c.textHot;
        button.SetDisableColors(c.textDisabled, kNone);
        button.m_bHot = c.hot;
        Canvas canvas(80, 24, kPaper);
        button.Paint(canvas, c.state);
        // One pixel of the wanted colour is enough, because the number depends on the font. The
        // unwanted colour must be missing from the whole canvas.
        EXPECT_GT(canvas.Count(c.want), 0);
        EXPECT_EQ(0, canvas.Count(c.wantNot));
    }
}

TEST(ImageButton, ImagePlacementAndThePressOffset)
{
    // 60x24 with the 3D border: the face inside it is (2,2)-(58,22).
    struct Case
    {
        const char* name;
        const char* caption;
        BOOL showText;
        int imagePos;
        UINT state;
        POINT want;  // top-left of the 8x8 image
    };
    // Centred, the image starts at 2 + (56 - 8) / 2 = 26 and 2 + (20 - 8) / 2 = 8. Beside or above
    // the caption it keeps 5 pixels from the edge of the face: 2 + 5 = 7 on the left, 58 - 5 - 8 =
    // 45 on the right. When pressed the face is (4,4)-(58,22), so a left image moves by 2 to 4 + 5
    // = 9, but a centred one only by 1, to 4 + (54 - 8) / 2 = 27 and 4 + (18 - 8) / 2 = 9.
    const Case kCases[] = {
        {"no caption: centred", "", TRUE, 0, 0, {26, 8}},
        {"caption hidden: centred", "Go", FALSE, 0, 0, {26, 8}},
        {"left of the caption", "Go", TRUE, 0, 0, {7, 8}},
        {"right of the caption", "Go", TRUE, 1, 0, {45, 8}},
        {"above the caption", "Go", TRUE, 2, 0, {26, 7}},
        // Pressing moves the face's left and top edges by (2, 2).
        {"left of the caption, pressed", "Go", TRUE, 0, ODS_SELECTED, {9, 9}},
        {"no caption, pressed", "", TRUE, 0, ODS_SELECTED, {27, 9}},
    };
    ButtonHost host;
    HIMAGELIST hList = SolidList({kRed});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestButton button;
        ASSERT_TRUE(button.Make(host, c.caption));
        button.m_bShowText = c.showText;
        button.m_nImagePos = c.imagePos;
        button.SetImageList(0, hList);
        Canvas canvas(60, 24, kPaper);
        button.Paint(canvas, c.state);
        // Size is compared along with position, so an image that is cut off or stretched fails
        // too.
        EXPECT_EQ(CRect(c.want, CSize(8, 8)), CRect(canvas.Bounds(kRed)));
    }
    // One list serves the buttons of all rounds, so it stays the property of the test and goes
    // only after the last button is gone.
    ImageList_Destroy(hList);
}

TEST(ImageButton, ImageListIndicesByState)
{
    // Normal, disabled, hot and pressed images in the default order 0, 1, 2, 3.
    HIMAGELIST hList = SolidList({kRed, kGrey, kGreen, kBlue});
    struct Case
    {
        const char* name;
        BOOL hot;
        UINT state;
        COLORREF want;
    };
    // The pressed and disabled rows are hot as well, so they also show that both states take
    // precedence over the hot image.
    const Case kCases[] = {
        {"normal", FALSE, 0, kRed},
        {"hot", TRUE, 0, kGreen},
        {"pressed", TRUE, ODS_SELECTED, kBlue},
        {"disabled", TRUE, ODS_DISABLED, kGrey},
    };
    ButtonHost host;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestButton button;
        ASSERT_TRUE(button.Make(host, ""));
        button.SetImageList(hList);
        button.m_bHot = c.hot;
        Canvas canvas(60, 24, kPaper);
        button.Paint(canvas, c.state);
        // 64 is the full 8x8 image: nothing may cover or clip part of it.
        EXPECT_EQ(64, canvas.Count(c.want));
    }

    TestButton button;
    ASSERT_TRUE(button.Make(host, ""));
    button.SetImageList(hList);
    // The arguments are not in the order of the default indices, which run normal, disabled, hot,
    // pressed. Here the normal state gets index 3, the blue image, so a plain paint must show 64
    // blue pixels.
    button.SetImagelistOrder(3, 2, 1, 0);  // normal, pressed, disabled, hot
    Canvas canvas(60, 24, kPaper);
    button.Paint(canvas, 0);
    EXPECT_EQ(64, canvas.Count(kBlue));
    ImageList_Destroy(hList);
}

TEST(ImageButton, FixedIndexKeepsStateListsGivenEarlier)
{
    HIMAGELIST hMain = SolidList({kRed});
    HIMAGELIST hHot = SolidList({kGreen});
    ButtonHost host;
    TestButton button;
    ASSERT_TRUE(button.Make(host, ""));
    button.SetImageList(0, hMain, hHot, NULL, NULL);
    // A NULL state list means "leave it as it is", not "remove it": the hot list from the call
    // before must survive this one.
    button.SetImageList(0, hMain, NULL, NULL, NULL);
    button.m_bHot = TRUE;
    Canvas canvas(60, 24, kPaper);
    button.Paint(canvas, 0);
    EXPECT_EQ(64, canvas.Count(kGreen));
    button.m_bHot = FALSE;
    // Painting over the same canvas is enough, since the red image lands on the place of the green
    // one.
    button.Paint(canvas, 0);
    EXPECT_EQ(64, canvas.Count(kRed));
    ImageList_Destroy(hMain);
    ImageList_Destroy(hHot);
}

TEST(ImageButton, DisabledBitmapHidesFaceColouredPixels)
{
    // Left half black, right half in the button face colour.
    const COLORREF F = GetSysColor(COLOR_BTNFACE);
    HDC hScreen = GetDC(NULL);
    HBITMAP hbm = CreateCompatibleBitmap(hScreen, 8, 8);
    HDC hDC = CreateCompatibleDC(hScreen);
    HGDIOBJ hOld = SelectObject(hDC, hbm);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixelV(hDC, x, y, x < 4 ? RGB(0, 0, 0) : F);
    // The bitmap has to be free of this DC before the button can select it into one of its own to
    // draw it.
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    ReleaseDC(NULL, hScreen);

    ButtonHost host;
    TestButton button;
    ASSERT_TRUE(button.Make(host, ""));
    button.m_nBorderStyle = 3;
    button.SetImage(hbm, TRUE);
    // The disabled picture has to exist as soon as SetImage returns, before any paint asks for it.
    ASSERT_NE(nullptr, button.m_hBitmapDisabled);
    Canvas canvas(60, 24, kPaper);
    button.Paint(canvas, ODS_DISABLED);
    // The image sits at (26,8); Windows embosses its dark half only.
    const COLORREF kShadow = GetSysColor(COLOR_BTNSHADOW);
    // The dark half covers x 26 to 29 and the face-coloured half x 30 to 33. The second count
    // starts at 31, so the column right at the seam is left out.
    EXPECT_GT(canvas.Count(kShadow, CRect(26, 8, 30, 16)), 0);
    EXPECT_EQ(0, canvas.Count(kShadow, CRect(31, 8, 34, 16)));
    EXPECT_EQ(F, canvas.Pixel(32, 12));

    // The normal state must still show the bitmap's own colours after the disabled picture was
    // made from it.
    button.Paint(canvas, 0);
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(27, 12));
    EXPECT_EQ(F, canvas.Pixel(32, 12));
}

TEST(ImageButton, FitToContent)
{
    const CSize text = CaptionExtent("Hello");
    struct Case
    {
        const char* name;
        const char* caption;
        int imagePos;
        bool withList;
        CSize want;
    };
    // With a caption of 27x13, an image beside it wants 10 + 8 + 27 + 10 = 55 by 13 + 10 = 23, and
    // an image above it wants 27 + 10 = 37 by 10 + 8 + 13 = 31. A list image without a caption
    // gets no margin at all.
    const Case kCases[] = {
        {"image left of the caption", "Hello", 0, true, CSize(10 + 8 + text.cx + 10, std::max(8, (int)text.cy) + 10)},
        {"image right of the caption", "Hello", 1, true, CSize(10 + 8 + text.cx + 10, std::max(8, (int)text.cy) + 10)},
        {"image above the caption", "Hello", 2, true, CSize(std::max(8, (int)text.cx) + 10, 10 + 8 + text.cy)},
        {"position 3 also above", "Hello", 3, true, CSize(std::max(8, (int)text.cx) + 10, 10 + 8 + text.cy)},
        {"image only", "", 0, true, CSize(8, 8)},
        {"caption only", "Hello", 0, false, CSize(10 + text.cx + 10, text.cy + 10)},
    };
    ButtonHost host;
    HIMAGELIST hList = SolidList({kRed});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestButton button;
        ASSERT_TRUE(button.Make(host, c.caption));
        button.m_nImagePos = c.imagePos;
        if (c.withList)
            button.SetImageList(0, hList);
        // TRUE only returns the size; FALSE also resizes the window. The window is measured after
        // both calls to tell them apart.
        EXPECT_EQ(c.want, button.FitToContent(TRUE));
        CRect rc;
        button.GetWindowRect(rc);
        EXPECT_EQ(CSize(60, 24), rc.Size()) << "calculation only";
        button.FitToContent(FALSE);
        button.GetWindowRect(rc);
        EXPECT_EQ(c.want, rc.Size());
    }
    ImageList_Destroy(hList);

    // An icon counts with its own size.
    TestButton button;
    ASSERT_TRUE(button.Make(host, ""));
    // LoadIcon returns a shared system icon, which must not be destroyed, so the button is given a
    // copy.
    button.SetImage(CopyIcon(LoadIcon(NULL, IDI_APPLICATION)), TRUE);
    const int cxIcon = GetSystemMetrics(SM_CXICON), cyIcon = GetSystemMetrics(SM_CYICON);
    // Unlike a lone list image, a lone icon gets margins: 32x32 gives 42x42.
    EXPECT_EQ(CSize(10 + cxIcon, cyIcon + 10), button.FitToContent(TRUE));
}

TEST(ImageButton, LongCaptionShowsAsTooltipAfterAResize)
{
    const char* kCaption = "A caption far too long for such a small button";
    ButtonHost host;
    TestButton button;
    ASSERT_TRUE(button.Make(host, kCaption, 50, 24));
    button.m_bAutoTooltip = TRUE;
    Canvas canvas(60, 24, kPaper);
    button.Paint(canvas, 0);
    EXPECT_EQ(nullptr, button.m_ToolTip.GetSafeHwnd()) << "checked only after a resize";

    // The width goes from 50 to 60, a real change, so Windows sends WM_SIZE. The caption is still
    // too long at 60, and the next paint creates the tooltip.
    button.SetWindowPos(NULL, 0, 0, 60, 24, SWP_NOMOVE | SWP_NOZORDER);
    button.Paint(canvas, 0);
    ASSERT_NE(nullptr, button.m_ToolTip.GetSafeHwnd());
    CString tip;
    button.m_ToolTip.GetText(tip, &button, 1);
    EXPECT_STREQ(kCaption, tip);
}

TEST(ImageButton, MouseStateAndClicks)
{
    ButtonHost host;
    TestButton button;
    ASSERT_TRUE(button.Make(host, "Go"));
    // Both points are in the button's client coordinates: (5,5) is inside its 60x24, (150,80) is
    // beyond it on both axes.
    const LPARAM kInside = MAKELPARAM(5, 5), kOutside = MAKELPARAM(150, 80);

    // The 3D style does not light up without a press.
    button.SendMessage(WM_MOUSEMOVE, 0, kInside);
    EXPECT_FALSE(button.m_bHot);

    button.m_nBorderStyle = 1;
    button.SendMessage(WM_MOUSEMOVE, 0, kInside);
    EXPECT_TRUE(button.m_bHot);
    // A window with the mouse capture goes on receiving moves from outside its area; this is how
    // the button can learn that the mouse has left it.
    EXPECT_TRUE(button.m_bCaptured);
    button.SendMessage(WM_MOUSEMOVE, 0, kOutside);
    EXPECT_FALSE(button.m_bHot);
    EXPECT_FALSE(button.m_bCaptured);

    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, kInside);
    EXPECT_TRUE(button.m_bPushed);
    EXPECT_EQ(button.m_hWnd, GetFocus());
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, kOutside);
    EXPECT_FALSE(button.m_bPushed) << "pushed only while the mouse is over it";
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, kInside);
    EXPECT_TRUE(button.m_bPushed);
    // The release over the button makes the click. Sliding off and back with the button held adds
    // none, so the host counts exactly one.
    button.SendMessage(WM_LBUTTONUP, 0, kInside);
    EXPECT_FALSE(button.m_bPushed);
    EXPECT_FALSE(button.m_bHot);
    EXPECT_EQ(1, host.m_nClicks);

    button.SendMessage(WM_MOUSEMOVE, 0, kInside);
    EXPECT_TRUE(button.m_bHot);
    button.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(button.m_bHot);
    // Makes the button hot again, so that disabling it has a state to clear. The capture must go
    // too, or the mouse would stay tied to a disabled window.
    button.SendMessage(WM_MOUSEMOVE, 0, kInside);
    button.EnableWindow(FALSE);
    EXPECT_FALSE(button.m_bHot);
    EXPECT_EQ(nullptr, GetCapture());
}

TEST(ImageButton, EnterClicksOnceFontAndCursor)
{
    ButtonHost host;
    TestButton button;
    ASSERT_TRUE(button.Make(host, "Go"));
    MSG msg = {button.m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
    // TRUE means the key is used up here and is not dispatched further, so Enter makes one click.
    // Space returns FALSE and goes on to the normal handling.
    EXPECT_TRUE(button.PreTranslateMessage(&msg));
    EXPECT_EQ(1, host.m_nClicks);
    msg.wParam = VK_SPACE;
    EXPECT_FALSE(button.PreTranslateMessage(&msg));

    HFONT hFont = (HFONT)GetStockObject(ANSI_FIXED_FONT);
    EXPECT_EQ(0, button.SendMessage(WM_SETFONT, (WPARAM)hFont, TRUE));
    // Reading the font back shows that the button keeps the handle it was sent. A stock font needs
    // no deleting.
    EXPECT_EQ((LRESULT)hFont, button.SendMessage(WM_GETFONT));

    // This program has no hand cursor resource: the class cursor stays.
    button.SetMouseCursorHand();
    EXPECT_EQ(nullptr, button.m_hCursor);
}
