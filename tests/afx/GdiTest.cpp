/*
 * Checks the wrappers for device contexts, drawing objects, image lists and menus by looking at
 * pixels, handles and menu states. Canvas gives the drawing tests a bitmap in memory, so no window
 * is needed and GetPixel can read back what was drawn. Much of the rest is about ownership: an
 * object that created or attached a handle destroys it, while a wrapper obtained through
 * FromHandle or GetSubMenu is temporary and leaves the handle alone. AfxDeleteTempGdiObjects
 * stands in for idle time in these tests, and pointers to temporary wrappers must not be used
 * after it.
 */
#include <afxwin.h>
#include <afxcmn.h>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "test_controls_res.h"

namespace {

// Passed as the mask colour when the test strip goes into an image list; pixels of this colour
// become transparent.
const COLORREF kMagenta = RGB(255, 0, 255);

// A 32-bit bitmap selected into a memory context, undone in reverse order.
struct Canvas
{
    // Members are destroyed in reverse order, so the bitmap goes before the context. The
    // destructor's body runs ahead of both and selects the old bitmap back, because a bitmap still
    // selected in a context should not be deleted.
    CDC dc;
    CBitmap bitmap;
    CBitmap* pOld = NULL;

    Canvas(int cx, int cy)
    {
        // A new memory context holds a monochrome bitmap of one pixel, so nothing useful can be
        // drawn until the real one is selected. Asking for 32 bits outright keeps colours exact
        // whatever the screen's depth.
        dc.CreateCompatibleDC(NULL);
        bitmap.CreateBitmap(cx, cy, 1, 32, NULL);
        pOld = dc.SelectObject(&bitmap);
    }
    ~Canvas() { dc.SelectObject(pOld); }
};

}  // namespace

TEST(Gdi, SelectReturnsTheReplacedObjectAndRestores)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(NULL));
    CPen pen(PS_SOLID, 3, RGB(1, 2, 3));
    CBrush brush(RGB(4, 5, 6));
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, "Arial"));

    // A new context starts with the stock black pen and white brush. The font is read from the
    // context itself instead of being assumed.
    struct Case { const char* name; UINT type; HGDIOBJ initial; CGdiObject* pNew; } const kCases[] = {
        {"pen", OBJ_PEN, ::GetStockObject(BLACK_PEN), &pen},
        {"brush", OBJ_BRUSH, ::GetStockObject(WHITE_BRUSH), &brush},
        {"font", OBJ_FONT, ::GetCurrentObject(dc, OBJ_FONT), &font},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.initial, ::GetCurrentObject(dc, c.type));
        // The old object comes back as a wrapper around a stock handle, so handles are compared
        // here, not pointers.
        CGdiObject* pOld = dc.SelectObject(c.pNew);
        ASSERT_NE(nullptr, pOld);
        EXPECT_EQ(c.initial, pOld->GetSafeHandle());
        EXPECT_EQ(c.pNew->GetSafeHandle(), ::GetCurrentObject(dc, c.type));
        // Putting the old object back matters beyond the check: pen, brush and font are destroyed
        // before dc, and must not be selected in it then.
        dc.SelectObject(pOld);
        EXPECT_EQ(c.initial, ::GetCurrentObject(dc, c.type));
    }

    // The typed overloads give typed wrappers; a wrapped handle gives its owner.
    CPen* pOldPen = dc.SelectObject(&pen);
    EXPECT_TRUE(pOldPen->IsKindOf(RUNTIME_CLASS(CPen)));
    // pen's handle already belongs to a C++ object, so the selection gives back that very object
    // and not a new wrapper.
    EXPECT_EQ(&pen, dc.SelectObject(pOldPen));
    EXPECT_EQ(&pen, CPen::FromHandle(pen));
}

TEST(Gdi, DrawingLandsOnTheBitmap)
{
    Canvas c(40, 30);
    c.dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    // The right and bottom bounds are excluded, so the frame runs from 2 to 11. The second colour
    // is drawn over the shared corners, which makes (11, 2) and (2, 11) blue.
    c.dc.Draw3dRect(CRect(2, 2, 12, 12), RGB(255, 0, 0), RGB(0, 0, 255));
    CPen pen(PS_SOLID, 1, RGB(0, 128, 0));
    CBrush brush(RGB(200, 200, 0));
    CPen* pOldPen = c.dc.SelectObject(&pen);
    CBrush* pOldBrush = c.dc.SelectObject(&brush);
    c.dc.Rectangle(20, 2, 30, 12);  // green frame, yellow inside
    c.dc.MoveTo(0, 20);
    c.dc.LineTo(10, 20);  // the end point is not drawn
    // Deselected here because pen and brush are destroyed before the canvas, which was declared
    // first.
    c.dc.SelectObject(pOldBrush);
    c.dc.SelectObject(pOldPen);
    c.dc.SetPixel(35, 25, RGB(9, 8, 7));
    CBrush fill(RGB(0, 0, 90));
    // Covers x 30 to 32 and y 20 to 22; the cases look at the last pixel inside and the first one
    // outside.
    c.dc.FillRect(CRect(30, 20, 33, 23), &fill);

    struct Case { const char* name; int x, y; COLORREF want; } const kCases[] = {
        {"3d top-left corner", 2, 2, RGB(255, 0, 0)},
        {"3d top edge", 10, 2, RGB(255, 0, 0)},
        {"3d top-right corner", 11, 2, RGB(0, 0, 255)},
        {"3d bottom-left corner", 2, 11, RGB(0, 0, 255)},
        {"3d right edge", 11, 6, RGB(0, 0, 255)},
        {"3d inside", 6, 6, RGB(255, 255, 255)},
        {"3d outside", 12, 12, RGB(255, 255, 255)},
        {"rectangle frame", 20, 5, RGB(0, 128, 0)},
        {"rectangle inside", 25, 7, RGB(200, 200, 0)},
        {"line", 9, 20, RGB(0, 128, 0)},
        {"line end", 10, 20, RGB(255, 255, 255)},
        {"pixel", 35, 25, RGB(9, 8, 7)},
        {"fill", 32, 22, RGB(0, 0, 90)},
        {"fill right edge excluded", 33, 22, RGB(255, 255, 255)},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.want, c.dc.GetPixel(k.x, k.y));
    }

    // FillSolidRect leaves the background colour it used.
    EXPECT_EQ(RGB(0, 0, 255), c.dc.GetBkColor());
}

TEST(Gdi, BlitsBetweenContexts)
{
    Canvas src(8, 8), dst(8, 8);
    src.dc.FillSolidRect(0, 0, 8, 8, RGB(10, 20, 30));
    dst.dc.FillSolidRect(0, 0, 8, 8, RGB(0, 0, 0));
    // Three pixels from 2 cover 2, 3 and 4, so (4, 4) is the last one copied and (5, 5) keeps its
    // black.
    ASSERT_TRUE(dst.dc.BitBlt(2, 2, 3, 3, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(RGB(10, 20, 30), dst.dc.GetPixel(2, 2));
    EXPECT_EQ(RGB(10, 20, 30), dst.dc.GetPixel(4, 4));
    EXPECT_EQ(RGB(0, 0, 0), dst.dc.GetPixel(5, 5));

    // The window origin moves drawing into the caller's coordinates.
    CPoint old = dst.dc.SetWindowOrg(100, 100);
    EXPECT_EQ(CPoint(0, 0), old);
    // With the origin at 100, the logical point 101 lands on device pixel 1.
    dst.dc.SetPixel(101, 101, RGB(1, 1, 1));
    // GetPixel takes logical coordinates too, so the origin goes back before the pixel is looked
    // up at (1, 1).
    dst.dc.SetWindowOrg(old);
    EXPECT_EQ(RGB(1, 1, 1), dst.dc.GetPixel(1, 1));
}

TEST(Gdi, ObjectsAreDeletedWithTheirWrappers)
{
    std::vector<HGDIOBJ> handles;
    for (int i = 0; i < 50; ++i) {
        CPen pen(PS_SOLID, 1, RGB(i, 0, 0));
        CBrush brush(RGB(0, i, 0));
        CRgn rgn;
        rgn.CreateRectRgn(0, 0, i + 1, i + 1);
        CBitmap bitmap;
        bitmap.CreateBitmap(4, 4, 1, 32, NULL);
        CFont font;
        font.CreatePointFont(80 + i, "Arial");
        CDC dc;
        dc.CreateCompatibleDC(NULL);
        // Only the handle values are kept; the wrappers still own the objects and delete them at
        // the end of each pass. The check waits until the loop is over, because the system may
        // give a freed value to a later object, which would then look like a leak.
        handles.insert(handles.end(), {pen.m_hObject, brush.m_hObject, rgn.m_hObject, bitmap.m_hObject,
                                       font.m_hObject, dc.m_hDC});
    }
    // Each handle, checked by itself: the system's count of GDI objects is
    // always 0 under Wine.
    for (HGDIOBJ h : handles)
        EXPECT_EQ(0u, ::GetObjectType(h));

    // Detach hands the handle over; Attach takes one.
    CBrush brush(RGB(1, 2, 3));
    // After Detach the brush has nothing left to delete, so the handle's life depends on whoever
    // attaches it.
    HGDIOBJ h = brush.Detach();
    EXPECT_EQ(nullptr, brush.m_hObject);
    {
        CGdiObject owner;
        // Even the plain base class deletes what it has attached, so the handle is gone once this
        // block ends.
        ASSERT_TRUE(owner.Attach(h));
        EXPECT_EQ(&owner, CGdiObject::FromHandle(h));
    }
    EXPECT_EQ(0u, ::GetObjectType(h));
}

TEST(Gdi, TemporaryWrappersLiveUntilIdle)
{
    HBRUSH hBrush = ::CreateSolidBrush(RGB(7, 7, 7));
    CBrush* pTemp = CBrush::FromHandle(hBrush);
    ASSERT_NE(nullptr, pTemp);
    // The first call made a temporary wrapper and entered it in the handle map; the second finds
    // it there.
    EXPECT_EQ(pTemp, CBrush::FromHandle(hBrush));
    EXPECT_EQ(nullptr, CBrush::FromHandle(NULL));
    HDC hDC = ::CreateCompatibleDC(NULL);
    CDC* pTempDC = CDC::FromHandle(hDC);
    EXPECT_EQ(hDC, pTempDC->GetSafeHdc());

    CPen owned(PS_SOLID, 1, RGB(0, 0, 0));
    // pTemp and pTempDC are dead after this call. The checks below go by the raw handles or look
    // the wrapper up again.
    AfxDeleteTempGdiObjects();

    // Temporaries never own their handles; owners stay mapped.
    EXPECT_EQ(UINT(OBJ_BRUSH), ::GetObjectType(hBrush));
    EXPECT_EQ(UINT(OBJ_MEMDC), ::GetObjectType(hDC));
    EXPECT_EQ(&owned, CPen::FromHandle(owned));
    EXPECT_EQ(hBrush, CBrush::FromHandle(hBrush)->m_hObject);
    // Drops the wrapper the last check created before its handle is deleted, so the map keeps no
    // entry for a value the system may use again.
    AfxDeleteTempGdiObjects();
    ::DeleteObject(hBrush);
    ::DeleteDC(hDC);
}

TEST(Gdi, PointFontHeightFollowsTheScreen)
{
    HDC hScreen = ::GetDC(NULL);
    int dpi = ::GetDeviceCaps(hScreen, LOGPIXELSY);
    ::ReleaseDC(NULL, hScreen);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, "Arial"));
    LOGFONTA lf;
    ASSERT_EQ(int(sizeof(lf)), font.GetLogFont(&lf));
    // The size is in tenths of a point and an inch has 72 points, hence 720. At 96 dots per inch,
    // 96 * 90 / 720 gives 12, and the negative sign asks for character height without internal
    // leading.
    EXPECT_EQ(-::MulDiv(dpi, 90, 720), lf.lfHeight);
    EXPECT_STREQ("Arial", lf.lfFaceName);
}

TEST(Gdi, BitmapAndImageListFromResources)
{
    CBitmap strip;
    ASSERT_TRUE(strip.LoadBitmap(IDB_TEST_STRIP));
    BITMAP bm;
    strip.GetBitmap(&bm);
    EXPECT_EQ(48, bm.bmWidth);
    EXPECT_EQ(16, bm.bmHeight);

    CImageList images;
    // No count is passed: it follows from the bitmap's width, 48 / 16 = 3 images.
    ASSERT_TRUE(images.Create(IDB_TEST_STRIP, 16, 1, kMagenta));
    EXPECT_EQ(3, images.GetImageCount());
    EXPECT_EQ(&images, CImageList::FromHandle(images));

    // Draw each image over grey: the square shows, the magenta is masked out.
    const COLORREF kSquare[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    Canvas c(16, 16);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Refilling the canvas for each image keeps the previous square from showing through. (8,
        // 8) lies inside the square and (1, 1) in the masked border.
        c.dc.FillSolidRect(0, 0, 16, 16, RGB(128, 128, 128));
        ASSERT_TRUE(images.Draw(&c.dc, i, CPoint(0, 0), ILD_TRANSPARENT));
        EXPECT_EQ(kSquare[i], c.dc.GetPixel(8, 8));
        EXPECT_EQ(RGB(128, 128, 128), c.dc.GetPixel(1, 1));
    }
}

TEST(Gdi, ImageListEditing)
{
    CImageList images;
    // Starts with no images and grows by 4 at a time. ILC_MASK gives the list the mask that Add
    // fills from the magenta pixels.
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4));
    CBitmap strip;
    ASSERT_TRUE(strip.LoadBitmap(IDB_TEST_STRIP));
    // Add answers the index of the first new image: 0 for the strip, and 3 for the icon added
    // after its three images.
    EXPECT_EQ(0, images.Add(&strip, kMagenta));
    EXPECT_EQ(3, images.GetImageCount());

    // The extracted icon is a separate object that the caller has to destroy. The list copies it
    // on Add and Replace, so it can go right after them.
    HICON hIcon = images.ExtractIcon(1);
    ASSERT_NE(nullptr, hIcon);
    EXPECT_EQ(3, images.Add(hIcon));
    EXPECT_EQ(0, images.Replace(0, hIcon));
    ::DestroyIcon(hIcon);
    EXPECT_EQ(4, images.GetImageCount());

    Canvas c(16, 16);
    c.dc.FillSolidRect(0, 0, 16, 16, RGB(0, 0, 0));
    images.Draw(&c.dc, 0, CPoint(0, 0), ILD_TRANSPARENT);
    EXPECT_EQ(RGB(0, 255, 0), c.dc.GetPixel(8, 8));  // image 1 now at 0

    // Takes out the icon that was added at the end and leaves the three images of the strip.
    EXPECT_TRUE(images.Remove(3));
    EXPECT_EQ(3, images.GetImageCount());
    // The setter answers the previous colour, and a new list has none.
    EXPECT_EQ(CLR_NONE, images.SetBkColor(RGB(1, 2, 3)));
    EXPECT_EQ(RGB(1, 2, 3), images.GetBkColor());

    CImageList copy;
    ASSERT_TRUE(copy.Create(&images));
    EXPECT_EQ(3, copy.GetImageCount());
    // From here on the test owns the handle and has to destroy it itself, which is the last step.
    HIMAGELIST h = copy.Detach();
    EXPECT_EQ(nullptr, copy.GetSafeHandle());
    CImageList* pTemp = CImageList::FromHandle(h);
    EXPECT_EQ(3, pTemp->GetImageCount());
    AfxDeleteTempGdiObjects();
    EXPECT_EQ(3, ImageList_GetImageCount(h));  // the temporary did not destroy it
    ImageList_Destroy(h);
}

TEST(Gdi, MenuFromResource)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
    ASSERT_EQ(2u, menu.GetMenuItemCount());
    CString text;
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ("&Help", text);

    CMenu* pFile = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, pFile);
    // The second lookup finds the wrapper made by the first, so the pointers match until the
    // temporaries are deleted.
    EXPECT_EQ(pFile, menu.GetSubMenu(0));
    // The first item is a command, and an item without a sub-menu gives NULL.
    EXPECT_EQ(nullptr, pFile->GetSubMenu(0));
    ASSERT_EQ(4u, pFile->GetMenuItemCount());
    EXPECT_EQ(UINT(ID_TEST_OPEN), pFile->GetMenuItemID(0));
    EXPECT_EQ(0u, pFile->GetMenuItemID(2));  // separator

    struct Case { const char* name; UINT id; UINT state; } const kStates[] = {
        {"open", ID_TEST_OPEN, MF_ENABLED | MF_UNCHECKED},
        {"save", ID_TEST_SAVE, MF_GRAYED},
        {"wrap", ID_TEST_WRAP, MF_CHECKED},
    };
    for (const Case& c : kStates) {
        SCOPED_TRACE(c.name);
        // MF_ENABLED and MF_UNCHECKED are both zero, so an item in its plain state compares as 0
        // once the other bits are masked off.
        EXPECT_EQ(c.state, pFile->GetMenuState(c.id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
    }

    // Check and enable answer the previous state; the menu bar reaches them too.
    EXPECT_EQ(UINT(MF_CHECKED), menu.CheckMenuItem(ID_TEST_WRAP, MF_BYCOMMAND | MF_UNCHECKED));
    // A search by command goes down into sub-menus, so calls on the menu bar change items of the
    // first sub-menu. A search by position stays within the menu it is called on.
    EXPECT_EQ(UINT(MF_GRAYED), menu.EnableMenuItem(ID_TEST_SAVE, MF_BYCOMMAND | MF_ENABLED));
    EXPECT_EQ(UINT(MF_ENABLED), pFile->EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED));
    // An id that is not in the menu gives -1, which cannot be mistaken for a previous state.
    EXPECT_EQ(UINT(-1), pFile->CheckMenuItem(9999, MF_BYCOMMAND | MF_CHECKED));
    EXPECT_EQ(0u, pFile->GetMenuState(ID_TEST_WRAP, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(0u, pFile->GetMenuState(ID_TEST_SAVE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(UINT(MF_GRAYED), pFile->GetMenuState(ID_TEST_OPEN, MF_BYCOMMAND) & MF_GRAYED);

    // Editing.
    ASSERT_TRUE(pFile->AppendMenu(MF_STRING, 2100, "&Quit"));
    ASSERT_TRUE(pFile->InsertMenu(0, MF_BYPOSITION | MF_STRING, 2101, "&New"));
    // Changes the id along with the text, so the item answers to 2102 afterwards and no longer to
    // 2100.
    ASSERT_TRUE(pFile->ModifyMenu(2100, MF_BYCOMMAND | MF_STRING, 2102, "E&xit"));
    EXPECT_EQ(6u, pFile->GetMenuItemCount());
    EXPECT_EQ(2101u, pFile->GetMenuItemID(0));
    pFile->GetMenuString(2102, text, MF_BYCOMMAND);
    EXPECT_EQ("E&xit", text);
    EXPECT_TRUE(pFile->RemoveMenu(2101, MF_BYCOMMAND));
    // With "&New" gone from the front, the four items from the resource are at 0 to 3 again and
    // "E&xit" is at 4.
    EXPECT_TRUE(pFile->DeleteMenu(4, MF_BYPOSITION));  // E&xit
    EXPECT_EQ(4u, pFile->GetMenuItemCount());

    // A temporary sub-menu wrapper does not destroy the menu at idle.
    HMENU hFile = pFile->GetSafeHmenu();
    // The handle was fetched beforehand, because pFile is a temporary wrapper and ends here.
    AfxDeleteTempGdiObjects();
    EXPECT_TRUE(::IsMenu(hFile));
    HMENU hMenu = menu.GetSafeHmenu();
    // Destroying a menu also destroys its sub-menus, so the sub-menu needs no call of its own.
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(::IsMenu(hMenu));
}

TEST(Gdi, PopupMenuBuiltInCode)
{
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 1, "One");
    popup.AppendMenu(MF_STRING, 10, "Ten");
    popup.AppendMenu(MF_SEPARATOR);
    // With MF_POPUP the id argument carries the sub-menu's handle. popup then destroys it along
    // with itself, so sub has to give it up through Detach or it would be destroyed twice.
    popup.AppendMenu(MF_POPUP, (UINT_PTR)sub.Detach(), "More");
    EXPECT_EQ(3u, popup.GetMenuItemCount());
    // A sub-menu has no command id and gives -1, unlike a separator, which gives 0.
    EXPECT_EQ(UINT(-1), popup.GetMenuItemID(2));  // a sub-menu
    ASSERT_NE(nullptr, popup.GetSubMenu(2));
    EXPECT_EQ(1u, popup.GetSubMenu(2)->GetMenuItemCount());
}
