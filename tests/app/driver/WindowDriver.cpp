// windowdriver <window title> <command id> [seconds]
// Waits for a top-level window of that title and sends it the command (2 is
// Cancel). Exit code 0 when it was sent, 1 when the window never came.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: windowdriver <title> <command id> [seconds]\n");
        return 2;
    }
    const int command = atoi(argv[2]);
    const DWORD limitMs = (argc > 3 ? static_cast<DWORD>(atoi(argv[3])) : 30) * 1000;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < limitMs) {
        HWND hWnd = FindWindowA(NULL, argv[1]);
        if (hWnd != NULL && IsWindowVisible(hWnd)) {
            PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
            return 0;
        }
        Sleep(100);
    }
    fprintf(stderr, "no window \"%s\"\n", argv[1]);
    return 1;
}
