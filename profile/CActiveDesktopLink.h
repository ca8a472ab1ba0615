// What the Windows settings handler asks of the shell's Active Desktop: its
// state and the four calls that set a wallpaper through it. The real link
// talks to the shell; tests put fakes in its place.
#pragma once
#include <windows.h>

class CActiveDesktopLink
{
public:
    virtual ~CActiveDesktopLink() = default;
    // TRUE when the shell shows the desktop as a web page.
    virtual BOOL IsDesktopHtml();
    // The Active Desktop object, created for the calls below and released by
    // Close.
    virtual HRESULT Open();
    virtual HRESULT EnableActiveDesktop();
    virtual HRESULT SetWallpaper(LPCWSTR path);
    virtual HRESULT ApplyChanges();
    virtual void Close();

private:
    void* m_pDesktop = NULL;
    bool m_bComStarted = false;
};
