/* Placeholder restore stub: it says that it cannot restore and exits with 1,
   so that nobody mistakes a self-extracting archive made now for a restore. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    (void)hInstance;
    (void)hPrevInstance;
    (void)lpCmdLine;
    (void)nCmdShow;
    MessageBoxA(NULL,
                "This self-extracting archive was made before the restore program was built; "
                "it cannot restore yet.",
                "QXRZada restore", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return 1;
}
