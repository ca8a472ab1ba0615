/*
 * Drives the shell's Active Desktop COM object to set the wallpaper. Open creates the object,
 * EnableActiveDesktop and SetWallpaper stage changes, ApplyChanges puts them into effect, and
 * Close releases everything. Until Open succeeds, those three return E_POINTER. COM is started per
 * thread, so Open and Close belong on the same one. IsDesktopHtml needs no Open.
 */
#include "CActiveDesktopLink.h"
#include "SystemLibrary.h"

#include <objbase.h>
#include <wininet.h>
#include <shlobj.h>
#include <shlguid.h>

namespace {

IActiveDesktop* Desktop(void* p)
{
    return static_cast<IActiveDesktop*>(p);
}

}  // namespace

BOOL CActiveDesktopLink::IsDesktopHtml()
{
    HMODULE hShell = LoadSystemLibrary("shell32.dll");
    if (hShell == NULL)
        return FALSE;
    typedef void(WINAPI * GetSettings)(LPSHELLFLAGSTATE, DWORD);
    // Looked up at run time, so a missing export means FALSE.
    GetSettings pfn = reinterpret_cast<GetSettings>(reinterpret_cast<void*>(::GetProcAddress(hShell, "SHGetSettings")));
    BOOL bOn = FALSE;
    if (pfn != NULL) {
        SHELLFLAGSTATE state = {};
        pfn(&state, SSF_DESKTOPHTML);
        bOn = state.fDesktopHTML ? TRUE : FALSE;
    }
    ::FreeLibrary(hShell);
    return bOn;
}

HRESULT CActiveDesktopLink::Open()
{
    Close();
    // S_FALSE, for COM already started on this thread, counts as success and also needs its
    // CoUninitialize. After a failure none is owed, yet creation is still tried.
    m_bComStarted = SUCCEEDED(::CoInitialize(NULL));
    IActiveDesktop* pDesktop = NULL;
    const HRESULT hr = ::CoCreateInstance(CLSID_ActiveDesktop, NULL, CLSCTX_INPROC_SERVER, IID_IActiveDesktop,
                                          reinterpret_cast<void**>(&pDesktop));
    if (FAILED(hr) || pDesktop == NULL) {
        Close();
        return FAILED(hr) ? hr : E_FAIL;
    }
    m_pDesktop = pDesktop;
    return S_OK;
}

HRESULT CActiveDesktopLink::EnableActiveDesktop()
{
    if (m_pDesktop == NULL)
        return E_POINTER;
    COMPONENTSOPT options = {};
    options.dwSize = sizeof(options);
    options.fEnableComponents = TRUE;
    options.fActiveDesktop = TRUE;
    return Desktop(m_pDesktop)->SetDesktopItemOptions(&options, 0);
}

HRESULT CActiveDesktopLink::SetWallpaper(LPCWSTR path)
{
    return m_pDesktop != NULL ? Desktop(m_pDesktop)->SetWallpaper(path, 0) : E_POINTER;
}

HRESULT CActiveDesktopLink::ApplyChanges()
{
    return m_pDesktop != NULL ? Desktop(m_pDesktop)->ApplyChanges(AD_APPLY_ALL) : E_POINTER;
}

void CActiveDesktopLink::Close()
{
    if (m_pDesktop != NULL) {
        // The object must be released before COM is shut down.
        Desktop(m_pDesktop)->Release();
        m_pDesktop = NULL;
    }
    if (m_bComStarted) {
        ::CoUninitialize();
        m_bComStarted = false;
    }
}
