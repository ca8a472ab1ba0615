/*
 * Holds the instance and resource handles, the application object and the application name for the
 * whole module. Values not set fall back when read: the resource handle to the instance handle,
 * and that to the module of the running executable.
 */
#include "afx.h"

#include <string.h>

namespace {

struct ModuleState
{
    HINSTANCE hInstance = NULL;
    HINSTANCE hResource = NULL;
    CWinApp* pApp = NULL;
    CString appName;
};

ModuleState& State()
{
    // Built on the first call, so constructors of static objects elsewhere can use it whatever the
    // initialisation order.
    static ModuleState s;
    return s;
}

}  // namespace

HINSTANCE AfxGetInstanceHandle()
{
    ModuleState& s = State();
    return s.hInstance != NULL ? s.hInstance : ::GetModuleHandleA(NULL);
}

void AfxSetInstanceHandle(HINSTANCE hInst)
{
    State().hInstance = hInst;
}

HINSTANCE AfxGetResourceHandle()
{
    ModuleState& s = State();
    return s.hResource != NULL ? s.hResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    State().hResource = hInstResource;
}

HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType)
{
    HINSTANCE h = AfxGetResourceHandle();
    if (::FindResourceA(h, lpszName, lpszType) != NULL)
        return h;
    HINSTANCE hApp = AfxGetInstanceHandle();
    if (hApp != h && ::FindResourceA(hApp, lpszName, lpszType) != NULL)
        return hApp;
    // Found in neither module: the caller still gets a handle, and its own lookup will fail.
    return h;
}

CWinApp* AfxGetApp()
{
    return State().pApp;
}

void AfxSetApp(CWinApp* pApp)
{
    State().pApp = pApp;
}

LPCSTR AfxGetAppName()
{
    ModuleState& s = State();
    if (s.appName.IsEmpty()) {
        char path[MAX_PATH] = "";
        ::GetModuleFileNameA(AfxGetInstanceHandle(), path, MAX_PATH);
        CString name(path);
        // A path ending in \tool.exe gives "tool.exe" and then "tool"; without a backslash, -1 + 1
        // keeps the whole path.
        name = name.Mid(name.ReverseFind('\\') + 1);
        int dot = name.ReverseFind('.');
        s.appName = dot > 0 ? name.Left(dot) : name;
    }
    return s.appName;
}

void AfxSetAppName(LPCSTR lpszName)
{
    State().appName = lpszName;
}
