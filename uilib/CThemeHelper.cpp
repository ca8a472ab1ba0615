/*
 * Draws with the visual-style functions while never linking to them. The constructor loads the
 * library once and the handle lives as long as the object; every wrapper passes through Find,
 * casts the address to the function's real signature and calls it. A missing library and a missing
 * function look the same to the wrappers, since Find gives NULL for both.
 */
#include "CThemeHelper.h"
#include "SystemLibrary.h"

CThemeHelper::CThemeHelper() : m_hThemeDll(LoadSystemLibrary("UxTheme.dll"))
{
}

CThemeHelper::~CThemeHelper()
{
    if (m_hThemeDll)
        ::FreeLibrary(m_hThemeDll);
}

FARPROC CThemeHelper::Find(const char* name) const
{
    return m_hThemeDll ? ::GetProcAddress(m_hThemeDll, name) : NULL;
}

HTHEME CThemeHelper::OpenThemeData(HWND hWnd, LPCWSTR classList)
{
    typedef HTHEME(WINAPI * Fn)(HWND, LPCWSTR);
    Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(Find("OpenThemeData")));
    return fn ? fn(hWnd, classList) : NULL;
}

HRESULT CThemeHelper::CloseThemeData(HTHEME hTheme)
{
    typedef HRESULT(WINAPI * Fn)(HTHEME);
    Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(Find("CloseThemeData")));
    return fn ? fn(hTheme) : E_FAIL;
}

HRESULT CThemeHelper::DrawThemeBackground(HTHEME hTheme, HWND hWnd, HDC hDC, int part, int state,
                                          const RECT* pRect, const RECT* pClip)
{
    typedef HRESULT(WINAPI * ParentFn)(HWND, HDC, const RECT*);
    typedef HRESULT(WINAPI * Fn)(HTHEME, HDC, int, int, const RECT*, const RECT*);
    ParentFn parent = reinterpret_cast<ParentFn>(reinterpret_cast<void*>(Find("DrawThemeParentBackground")));
    // The parent goes first because a themed part may leave pixels such as rounded corners
    // uncovered. Its result is dropped: only the part's own drawing decides the return value.
    if (parent && hWnd)
        parent(hWnd, hDC, pRect);
    Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(Find("DrawThemeBackground")));
    return fn ? fn(hTheme, hDC, part, state, pRect, pClip) : E_FAIL;
}

BOOL CThemeHelper::IsAppThemed()
{
    typedef BOOL(WINAPI * Fn)();
    Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(Find("IsAppThemed")));
    return fn ? fn() : FALSE;
}
