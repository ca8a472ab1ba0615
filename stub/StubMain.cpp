// QXRZada_SFX: the application object and the program's entry point.
#include <afxwin.h>

#include "CRestoreStubApp.h"

CRestoreStubApp theApp;

extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
