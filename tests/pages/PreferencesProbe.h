// Runs a page action that opens the Preferences through the program's own
// hook, and reports the page the real dialog showed first before cancelling it.
#pragma once
#include <afxwin.h>

#include <functional>

#include "CDlg_Preferences.h"
#include "LaterDialogs.h"

namespace preferences_probe {

inline UINT& ShownPage()
{
    static UINT shown = 0;
    return shown;
}

inline void CALLBACK LookAndCancel(HWND, UINT, UINT_PTR id, DWORD)
{
    CDlg_Preferences* pDlg = dynamic_cast<CDlg_Preferences*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
    if (pDlg == NULL)
        return;  // not up yet: the timer comes again
    ::KillTimer(NULL, id);
    ShownPage() = pDlg->m_Pages.GetCurrentPageDlg();
    pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// The template id of the page shown, 0 when no Preferences dialog opened.
inline UINT PageShownBy(const std::function<void()>& action)
{
    ShownPage() = 0;
    const UINT_PTR timer = ::SetTimer(NULL, 0, 20, LookAndCancel);
    action();
    ::KillTimer(NULL, timer);
    return ShownPage();
}

}  // namespace preferences_probe
