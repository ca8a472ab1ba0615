// Runs a script inside a dialog's modal loop, as a person at the dialog would
// act once it is up.
#pragma once
#include <afxwin.h>

#include <functional>
#include <utility>

namespace qxtest {

inline std::function<void()> g_modalScript;

inline void CALLBACK RunModalScript(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(NULL, id);
    std::function<void()> script = std::move(g_modalScript);
    g_modalScript = nullptr;
    if (script)
        script();
}

// Runs the dialog modally; the script runs once the dialog is up.
inline INT_PTR DoModalWith(CDialog& dlg, std::function<void()> script)
{
    g_modalScript = std::move(script);
    const UINT_PTR timer = ::SetTimer(NULL, 0, 10, RunModalScript);
    const INT_PTR result = dlg.DoModal();
    if (g_modalScript) {
        ::KillTimer(NULL, timer);  // the dialog ended before the script ran
        g_modalScript = nullptr;
    }
    return result;
}

}  // namespace qxtest
