// mainwindowprobe <title> <picture.bmp> [x y cx cy]
// Waits for the visible top-level window of that title and prints what a
// person would see of it: its rectangle and the screen's, whether it has a
// menu bar, the side bar (child 100) with its panels and the page host
// (child 0xFFFF). It then tries to make the window 600 x 400 and prints the
// size it got, puts it at the given rectangle (when given), photographs it
// into the picture and closes it with WM_CLOSE. Exit code 0 when it was
// found, 1 when not.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

void PrintRect(const char* name, HWND hWnd, HWND hRelative)
{
    RECT rc;
    GetWindowRect(hWnd, &rc);
    if (hRelative != NULL)
        MapWindowPoints(HWND_DESKTOP, hRelative, reinterpret_cast<POINT*>(&rc), 2);
    printf("%s=%ld %ld %ld %ld\n", name, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

// Direct children of the side bar: its panels.
int CountPanels(HWND hBar)
{
    int count = 0;
    for (HWND h = GetWindow(hBar, GW_CHILD); h != NULL; h = GetWindow(h, GW_HWNDNEXT))
        count += IsWindowVisible(h) ? 1 : 0;
    return count;
}

BOOL SavePicture(HWND hWnd, const char* path)
{
    RECT rc;
    GetWindowRect(hWnd, &rc);
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    HDC hScreen = GetDC(NULL);
    HDC hMem = CreateCompatibleDC(hScreen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = NULL;
    HBITMAP hBitmap = CreateDIBSection(hScreen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ hOld = SelectObject(hMem, hBitmap);
    BitBlt(hMem, 0, 0, cx, cy, hScreen, rc.left, rc.top, SRCCOPY);
    SelectObject(hMem, hOld);
    const DWORD stride = ((cx * 3) + 3) & ~3u;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
    fh.bfSize = fh.bfOffBits + stride * cy;
    FILE* f = fopen(path, "wb");
    BOOL ok = f != NULL;
    if (ok) {
        fwrite(&fh, sizeof(fh), 1, f);
        fwrite(&bi.bmiHeader, sizeof(bi.bmiHeader), 1, f);
        fwrite(bits, stride * cy, 1, f);
        fclose(f);
    }
    DeleteObject(hBitmap);
    DeleteDC(hMem);
    ReleaseDC(NULL, hScreen);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: mainwindowprobe <title> <picture.bmp> [x y cx cy]\n");
        return 2;
    }
    HWND hWnd = NULL;
    for (int i = 0; i < 300 && hWnd == NULL; i++) {
        HWND h = FindWindowA(NULL, argv[1]);
        if (h != NULL && IsWindowVisible(h))
            hWnd = h;
        else
            Sleep(100);
    }
    if (hWnd == NULL) {
        fprintf(stderr, "no window \"%s\"\n", argv[1]);
        return 1;
    }
    // Let the start-up finish painting.
    Sleep(1500);
    printf("screen=%d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    printf("fullscreen=%d %d\n", GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
    PrintRect("window", hWnd, NULL);
    // Menus belong to their process under Wine: the probe sees only that
    // there is one and the room it takes above the client area.
    RECT window, client;
    GetWindowRect(hWnd, &window);
    GetClientRect(hWnd, &client);
    printf("menu=%d\n", GetMenu(hWnd) != NULL ? 1 : 0);
    printf("nonclient=%ld %d\n", (window.bottom - window.top) - client.bottom,
           GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
    HWND hBar = GetDlgItem(hWnd, 100);
    HWND hPages = GetDlgItem(hWnd, 0xFFFF);
    if (hBar != NULL) {
        PrintRect("sidebar", hBar, hWnd);
        printf("panels=%d\n", CountPanels(hBar));
    }
    if (hPages != NULL)
        PrintRect("pages", hPages, hWnd);
    // The corner picture's middle pixel (the home view's picture).
    HDC hDC = GetDC(hWnd);
    printf("corner=%06lx\n", (unsigned long)GetPixel(hDC, 5, 24));
    ReleaseDC(hWnd, hDC);
    SavePicture(hWnd, argv[2]);

    SetWindowPos(hWnd, NULL, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
    PrintRect("shrunk", hWnd, NULL);
    if (hBar != NULL)
        PrintRect("sidebar_after", hBar, hWnd);
    if (hPages != NULL)
        PrintRect("pages_after", hPages, hWnd);
    if (argc >= 7)
        MoveWindow(hWnd, atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), TRUE);
    Sleep(200);
    PrintRect("final", hWnd, NULL);
    fflush(stdout);
    PostMessageA(hWnd, WM_CLOSE, 0, 0);
    return 0;
}
