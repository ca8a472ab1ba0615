// Helpers shared by the control tests: a top-level window that records what
// its child controls tell it.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include <vector>

struct SeenMessage
{
    UINT message;
    UINT code;  // the notification code for WM_NOTIFY
    WPARAM wParam;
    LPARAM lParam;
    HWND hwndFrom;
    UINT_PTR idFrom;
};

class CRecordingParent : public CWnd
{
public:
    // Messages in [first, last] and WM_NOTIFY with codes in that range are kept.
    CRecordingParent(UINT nFirst, UINT nLast) : m_nFirst(nFirst), m_nLast(nLast) {}
    BOOL CreateTop(int cx, int cy)
    {
        return CreateEx(0, AfxRegisterWndClass(0), "control test", WS_POPUP | WS_VISIBLE, CRect(0, 0, cx, cy), NULL, 0);
    }

    std::vector<SeenMessage> seen;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_NOTIFY) {
            auto* nm = reinterpret_cast<NMHDR*>(lParam);
            if (nm->code >= m_nFirst && nm->code <= m_nLast)
                seen.push_back({message, nm->code, wParam, lParam, nm->hwndFrom, nm->idFrom});
        } else if (message >= m_nFirst && message <= m_nLast) {
            seen.push_back({message, 0, wParam, lParam, NULL, 0});
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }

private:
    UINT m_nFirst;
    UINT m_nLast;
};
