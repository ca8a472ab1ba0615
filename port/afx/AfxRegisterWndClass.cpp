/*
 * Registers a window class once for each distinct set of attributes and returns a name that stays
 * valid while the process runs.
 */
#include "afxwin.h"

#include <mutex>
#include <set>
#include <string>

LPCSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // The attributes make the name, so equal requests share one class.
    static std::mutex s_lock;
    static std::set<std::string>* s_names = new std::set<std::string>;  // outlives every window
    HINSTANCE hInst = AfxGetInstanceHandle();
    char name[128];
    wsprintfA(name, "Afx:%p:%x:%p:%p:%p", hInst, nClassStyle, hCursor, hbrBackground, hIcon);

    // Held from lookup to insert, or two threads could both try to register the same name.
    std::lock_guard<std::mutex> guard(s_lock);
    auto found = s_names->find(name);
    if (found != s_names->end())
        return found->c_str();
    WNDCLASSA wc = {};
    if (!::GetClassInfoA(hInst, name, &wc)) {
        wc.style = nClassStyle;
        wc.lpfnWndProc = ::DefWindowProcA;  // CreateEx puts AfxWndProc in front
        wc.hInstance = hInst;
        wc.hIcon = hIcon;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.lpszClassName = name;
        if (!::RegisterClassA(&wc))
            AfxThrowNotSupportedException();
    }
    // A std::set does not move its elements when it grows, so names handed out earlier stay valid.
    return s_names->insert(name).first->c_str();
}
