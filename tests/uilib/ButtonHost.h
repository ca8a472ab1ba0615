// A visible, topmost parent at the screen's corner, so that the window under
// a point of a button is that button; counts the clicks it is told about.
#pragma once
#include <afxwin.h>

#include "TestSupport.h"

class ButtonHost : public CWnd
{
public:
    ButtonHost()
    {
        CreateEx(WS_EX_TOPMOST, "STATIC", "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), NULL, 0);
        qxtest::PumpMessages();
    }
    ~ButtonHost() override { DestroyWindow(); }
    // A template button as a dialog has it, bound to the object.
    HWND AddButton(CWnd& button, DWORD dwStyle, int x, int id, const char* caption = "")
    {
        HWND hWnd = CreateWindowExA(0, "BUTTON", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | dwStyle, x, 10, 40,
                                    24, m_hWnd, (HMENU)(INT_PTR)id, NULL, NULL);
        button.SubclassWindow(hWnd);
        return hWnd;
    }
    int m_nClicks = 0;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            ++m_nClicks;
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};
