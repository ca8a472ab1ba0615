// mailwindow CLASS TITLE close|stay
// Shows a hidden top-level window of that class and title. "close" ends on
// WM_CLOSE, as the mail program does; "stay" ignores it, as a program busy
// with a dialog does. Either way the process ends after 30 seconds, so a test
// that forgets it leaves nothing behind.
#include <windows.h>

#include <string.h>

namespace {

bool g_close = true;
const UINT_PTR kLifeTimer = 1;
const UINT kLifeMs = 30000;

LRESULT CALLBACK WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CLOSE:
        if (g_close)
            DestroyWindow(hWnd);
        return 0;
    case WM_TIMER:
        DestroyWindow(hWnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hWnd, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (__argc != 4)
        return 2;
    g_close = strcmp(__argv[3], "stay") != 0;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = __argv[1];
    if (!RegisterClassA(&wc))
        return 3;
    HWND hWnd = CreateWindowExA(0, __argv[1], __argv[2], WS_POPUP, 0, 0, 10, 10, NULL, NULL, instance, NULL);
    if (hWnd == NULL)
        return 4;
    SetTimer(hWnd, kLifeTimer, kLifeMs, NULL);
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
