// QXRExtractor: the restore utility for backups of the previous version.
#include "CRestoreUtilityApp.h"

extractor::CRestoreUtilityApp theApp;

extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
