// Real dialogs for the layout tests: an empty in-memory template (controls
// are added in pixels), client sizes set exactly, child rectangles read back,
// and a log of what a control was told to do.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <ostream>
#include <vector>

class EmptyDialogTemplate
{
public:
    explicit EmptyDialogTemplate(DWORD style = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_VISIBLE)
        : m_storage(16, 0)  // DWORD-aligned, as a template must be
    {
        DLGTEMPLATE* p = reinterpret_cast<DLGTEMPLATE*>(m_storage.data());
        p->style = style;
        p->cx = 100;
        p->cy = 80;
        // No menu, the dialog class, no title: three zero words after the header.
    }
    LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(m_storage.data()); }

private:
    std::vector<DWORD> m_storage;
};

inline void SetClientSize(HWND hWnd, int cx, int cy)
{
    RECT rw, rc;
    ::GetWindowRect(hWnd, &rw);
    ::GetClientRect(hWnd, &rc);
    ::SetWindowPos(hWnd, NULL, 0, 0, rw.right - rw.left - rc.right + cx, rw.bottom - rw.top - rc.bottom + cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

inline RECT ChildRect(HWND hChild)
{
    RECT rc;
    ::GetWindowRect(hChild, &rc);
    ::MapWindowPoints(NULL, ::GetParent(hChild), reinterpret_cast<LPPOINT>(&rc), 2);
    return rc;
}

inline HWND AddChild(HWND hParent, LPCSTR lpszClass, DWORD style, RECT rc, LPCSTR lpszText = "text")
{
    return ::CreateWindowExA(0, lpszClass, lpszText, WS_CHILD | WS_VISIBLE | style, rc.left, rc.top,
                             rc.right - rc.left, rc.bottom - rc.top, hParent, NULL, NULL, NULL);
}

// Records the moves and synchronous paints a control receives.
class WindowLog
{
public:
    explicit WindowLog(HWND hWnd) : m_hWnd(hWnd)
    {
        ::SetWindowSubclass(hWnd, Proc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~WindowLog()
    {
        if (::IsWindow(m_hWnd))
            ::RemoveWindowSubclass(m_hWnd, Proc, 1);
    }
    WindowLog(const WindowLog&) = delete;
    WindowLog& operator=(const WindowLog&) = delete;

    void Clear()
    {
        moves.clear();
        paints = 0;
    }

    std::vector<UINT> moves;  // SWP_ flags of each WM_WINDOWPOSCHANGING
    int paints = 0;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref)
    {
        WindowLog* log = reinterpret_cast<WindowLog*>(ref);
        if (msg == WM_WINDOWPOSCHANGING)
            log->moves.push_back(reinterpret_cast<WINDOWPOS*>(lp)->flags);
        else if (msg == WM_PAINT)
            ++log->paints;
        return ::DefSubclassProc(hWnd, msg, wp, lp);
    }

    HWND m_hWnd;
};

inline bool operator==(const RECT& a, const RECT& b)
{
    return ::EqualRect(&a, &b) != FALSE;
}

inline void PrintTo(const RECT& rc, std::ostream* os)
{
    *os << "(" << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom << ")";
}
