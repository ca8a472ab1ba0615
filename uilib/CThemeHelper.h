// Reaches the visual-style functions of UxTheme.dll at run time, so that the
// program also runs where that library is missing. Each call looks its
// function up when it is made; without it the stated fallback answers.
#pragma once
#include <windows.h>
#include <uxtheme.h>

class CThemeHelper
{
public:
    CThemeHelper();
    virtual ~CThemeHelper();
    CThemeHelper(const CThemeHelper&) = delete;
    CThemeHelper& operator=(const CThemeHelper&) = delete;

    HTHEME OpenThemeData(HWND hWnd, LPCWSTR classList);  // 0 when unavailable
    HRESULT CloseThemeData(HTHEME hTheme);               // E_FAIL when unavailable
    // The parent's background first (when the function exists and hWnd is
    // given), then the part itself.
    HRESULT DrawThemeBackground(HTHEME hTheme, HWND hWnd, HDC hDC, int part, int state, const RECT* pRect,
                                const RECT* pClip);
    BOOL IsAppThemed();  // FALSE when unavailable

    HMODULE m_hThemeDll;

private:
    FARPROC Find(const char* name) const;
};
