// Bitmap drawing and menu helpers of the globals object; each uses a memory
// device context made for the call.
#include "CGlobals.h"

#include <afxwin.h>

namespace {

// Copies pixels one to one, without scaling. The bitmap must not be selected into another device
// context, or selecting it here fails.
void Blit(HBITMAP hBitmap, CDC* pDC, int x, int y, int cx, int cy, int srcX, int srcY)
{
    HDC hTarget = pDC->GetSafeHdc();
    HDC hMem = ::CreateCompatibleDC(hTarget);
    if (!hMem)
        return;
    // The old object goes back in before the context is deleted. That releases hBitmap, which
    // DrawBitmap(UINT) deletes straight after drawing.
    HGDIOBJ old = ::SelectObject(hMem, hBitmap);
    ::BitBlt(hTarget, x, y, cx, cy, hMem, srcX, srcY, SRCCOPY);
    ::SelectObject(hMem, old);
    ::DeleteDC(hMem);
}

}  // namespace

void CGlobals::DrawBitmap(UINT id, CDC* pDC, int x, int y)
{
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    HBITMAP hBitmap = ::LoadBitmapA(hInst, MAKEINTRESOURCEA(id));
    if (!hBitmap)
        return;
    // The overload taking a handle leaves the bitmap to its caller; this one loaded it and so
    // deletes it.
    DrawBitmap(hBitmap, pDC, x, y);
    ::DeleteObject(hBitmap);
}

void CGlobals::DrawBitmap(HBITMAP hBitmap, CDC* pDC, int x, int y)
{
    BITMAP bm = {};
    // A handle that is not a bitmap ends here with nothing drawn.
    if (!::GetObjectA(hBitmap, sizeof(bm), &bm))
        return;
    Blit(hBitmap, pDC, x, y, bm.bmWidth, bm.bmHeight, 0, 0);
}

void CGlobals::DrawBitmapPart(HBITMAP hBitmap, CDC* pDC, int x, int y, int srcX, int srcY, int cx, int cy)
{
    Blit(hBitmap, pDC, x, y, cx, cy, srcX, srcY);
}

void CGlobals::TileBitmapHorizontal(HBITMAP hBitmap, CDC* pDC, int x, int y, int width, int srcX, int srcY, int cx,
                                    int cy)
{
    // A step of 0 would keep the loop below from ending.
    if (cx <= 0)
        return;
    for (int px = x; px < x + width; px += cx)
        Blit(hBitmap, pDC, px, y, cx, cy, srcX, srcY);
}

void CGlobals::TileBitmapVertical(HBITMAP hBitmap, CDC* pDC, int x, int y, int height, int srcX, int srcY, int cx,
                                  int cy)
{
    if (cy <= 0)
        return;
    for (int py = y; py < y + height; py += cy) {
        // The last strip is cut to what remains: height 100 with cy 30 gives strips of 30, 30, 30
        // and 10.
        int h = y + height - py < cy ? y + height - py : cy;
        Blit(hBitmap, pDC, x, py, cx, h, srcX, srcY);
    }
}

void CGlobals::DisableMenuItems(CMenu* pMenu)
{
    UINT count = pMenu->GetMenuItemCount();
    // Going by position also reaches items without a command id, such as submenus.
    for (UINT i = 0; i < count; ++i)
        pMenu->EnableMenuItem(i, MF_BYPOSITION | MF_GRAYED);
}

void CGlobals::EnableMenuItems(CMenu* pMenu)
{
    UINT count = pMenu->GetMenuItemCount();
    for (UINT i = 0; i < count; ++i)
        pMenu->EnableMenuItem(i, MF_BYPOSITION | MF_ENABLED);
}
