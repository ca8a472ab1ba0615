// Per-process state of the class library: the program's module, the module
// that resources are loaded from, and the application object. It lives in one
// module, so a library can make itself the resource module for the program.
#pragma once
#include <windows.h>

class CWinApp;

HINSTANCE AfxGetInstanceHandle();
void AfxSetInstanceHandle(HINSTANCE hInst);
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);

CWinApp* AfxGetApp();
void AfxSetApp(CWinApp* pApp);  // set by the application object's constructor
LPCSTR AfxGetAppName();         // the program's title, or its file name without extension
void AfxSetAppName(LPCSTR lpszName);
