/*
 * Carries out each action through Win32, the shell or COM, behind virtual methods that an
 * installed object can replace. Callers go through GetOutsideActions, which picks the installed
 * object or else the one static real object. That pointer is the state shared between calls, apart
 * from two libraries that are loaded on first use and kept. If such a library or its entry point
 * is missing, the action quietly does nothing.
 */
#include "COutsideActions.h"
#include "SystemLibrary.h"

#include <exdisp.h>
#include <intshcut.h>
#include <shellapi.h>
#include <shlobj.h>

static COutsideActions g_realActions;
static COutsideActions* g_pActions = NULL;

// The object is not owned here: it must stay alive until another is installed. Passing the
// returned pointer back in restores the former state, so replacements can be nested. The pointer
// is changed without a lock.
COutsideActions* SetOutsideActions(COutsideActions* pActions)
{
    COutsideActions* previous = g_pActions;
    g_pActions = pActions;
    return previous;
}

// The choice is made anew on each call, so a reference kept across SetOutsideActions can still
// lead to the earlier object.
COutsideActions& GetOutsideActions()
{
    return g_pActions ? *g_pActions : g_realActions;
}

void COutsideActions::Execute(HWND hWnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, int nShow)
{
    ::ShellExecuteA(hWnd, verb, file, parameters, NULL, nShow);
}

void COutsideActions::DisplayHelpTopic(HWND hWndCaller, LPCSTR path)
{
    const UINT kDisplayTopic = 0;  // HH_DISPLAY_TOPIC
    typedef HWND(WINAPI * HtmlHelpFn)(HWND, LPCSTR, UINT, DWORD_PTR);
    // Loaded once and kept: the help window lives in this module.
    static HMODULE hHelp = LoadSystemLibrary("hhctrl.ocx");
    if (!hHelp)
        return;
    HtmlHelpFn fn = reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void*>(::GetProcAddress(hHelp, "HtmlHelpA")));
    if (fn)
        fn(hWndCaller, path, kDisplayTopic, 0);
}

BOOL COutsideActions::OpenLink(HWND hWndParent, LPCSTR url)
{
    static const CLSID kInternetShortcut = {0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
    static const IID kUniformResourceLocatorA = {0xFBF23B80, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
    BOOL opened = FALSE;
    // S_OK and S_FALSE both count as success and both need a matching CoUninitialize. A failure
    // such as RPC_E_CHANGED_MODE means COM already runs in another mode on this thread; the work
    // goes on, but nothing may be undone at the end.
    HRESULT hrInit = ::CoInitialize(NULL);
    IUniformResourceLocatorA* pUrl = NULL;
    if (SUCCEEDED(::CoCreateInstance(kInternetShortcut, NULL, CLSCTX_INPROC_SERVER, kUniformResourceLocatorA,
                                     reinterpret_cast<void**>(&pUrl))) &&
        pUrl) {
        // The flag lets an address without a scheme, such as a bare host name, be completed.
        if (SUCCEEDED(pUrl->SetURL(url, IURL_SETURL_FL_GUESS_PROTOCOL))) {
            URLINVOKECOMMANDINFOA info = {};
            info.dwcbSize = sizeof(info);
            info.dwFlags = IURL_INVOKECOMMAND_FL_ALLOW_UI;
            info.hwndParent = hWndParent;
            info.pcszVerb = "open";
            opened = SUCCEEDED(pUrl->InvokeCommand(&info));
        }
        // The interface has to be released before CoUninitialize may unload the server behind it.
        pUrl->Release();
    }
    if (SUCCEEDED(hrInit))
        ::CoUninitialize();
    // ShellExecute reports success as a value above 32, which is why the handle is compared as a
    // number.
    if (!opened)
        opened = (INT_PTR)::ShellExecuteA(hWndParent, "open", url, NULL, NULL, SW_SHOW) > 32;
    return opened;
}

void COutsideActions::NavigateBrowser(LPCSTR url)
{
    // {0002DF01-0000-0000-C000-000000000046}
    static const CLSID kInternetExplorer = {0x0002DF01, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    HRESULT hrInit = ::CoInitialize(NULL);
    IWebBrowser2* pBrowser = NULL;
    if (SUCCEEDED(::CoCreateInstance(kInternetExplorer, NULL, CLSCTX_LOCAL_SERVER, IID_IWebBrowser2,
                                     reinterpret_cast<void**>(&pBrowser))) &&
        pBrowser) {
        VARIANT target, empty;
        ::VariantInit(&target);
        ::VariantInit(&empty);
        target.vt = VT_BSTR;
        target.bstrVal = CString(url).AllocSysString();
        // The browser starts hidden and is shown only once the navigation has been accepted.
        if (SUCCEEDED(pBrowser->Navigate2(&target, &empty, &empty, &empty, &empty))) {
            SHANDLE_PTR hWnd = 0;
            if (SUCCEEDED(pBrowser->get_HWND(&hWnd)) && hWnd)
                ::ShowWindow(reinterpret_cast<HWND>(hWnd), SW_SHOWMAXIMIZED);
            pBrowser->put_Visible(VARIANT_TRUE);
        }
        ::VariantClear(&target);
        pBrowser->Release();
    }
    if (SUCCEEDED(hrInit))
        ::CoUninitialize();
}

// The dialog hands over an item list that the caller must free. A virtual folder has no file
// system path, so choosing one also gives "".
CString COutsideActions::BrowseForFolder(HWND hWndOwner, LPCSTR title, UINT flags)
{
    BROWSEINFOA bi = {};
    bi.hwndOwner = hWndOwner;
    bi.lpszTitle = title;
    bi.ulFlags = flags;
    CString result;
    LPITEMIDLIST pidl = ::SHBrowseForFolderA(&bi);
    if (pidl) {
        char path[MAX_PATH] = "";
        if (::SHGetPathFromIDListA(pidl, path))
            result = path;
        ::CoTaskMemFree(pidl);
    }
    return result;
}

void COutsideActions::PlaySoundFile(LPCSTR path)
{
    const DWORD kFilename = 0x00020000;  // SND_FILENAME
    const DWORD kAsync = 0x0001;         // SND_ASYNC
    typedef BOOL(WINAPI * PlaySoundFn)(LPCSTR, HMODULE, DWORD);
    // Kept loaded: an asynchronous sound plays on inside it.
    static HMODULE hWinmm = LoadSystemLibrary("winmm.dll");
    if (!hWinmm)
        return;
    PlaySoundFn fn = reinterpret_cast<PlaySoundFn>(reinterpret_cast<void*>(::GetProcAddress(hWinmm, "PlaySoundA")));
    if (fn)
        fn(path, NULL, kFilename | kAsync);
}

BOOL COutsideActions::EndProcess(DWORD processId, UINT exitCode)
{
    HANDLE hProcess = ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
    if (hProcess == NULL)
        return FALSE;
    // Termination is only started here; the process may still exist for a moment after TRUE comes
    // back.
    BOOL bDone = ::TerminateProcess(hProcess, exitCode);
    ::CloseHandle(hProcess);
    return bDone;
}

BOOL COutsideActions::ExitSystem(UINT flags, DWORD reason)
{
    // TRUE means that the shutdown has begun, not that it will finish. Switching off or restarting
    // needs the shutdown privilege already enabled in this process.
    return ::ExitWindowsEx(flags, reason);
}
