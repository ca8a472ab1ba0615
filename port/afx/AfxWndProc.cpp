// The one window procedure and the one dialog procedure of the class library,
// the creation hook that attaches objects to new windows, and the routing of
// commands, notifications and reflected messages.
#include "afxwin.h"
#include "afxwndstate.h"

#include <exception>

// Takes an object through the life of its window: AttachAtCreate binds it to the new handle, Call
// runs each message through WindowProc with the thread's state saved around it, and
// FinishNcDestroy undoes the binding on the last message.
struct AfxWndDispatch
{
    static LRESULT Call(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void FinishNcDestroy(CWnd* pWnd, HWND hWnd);
    static void AttachAtCreate(CWnd* pWnd, HWND hWnd);
};

namespace {

LRESULT FailedResult(HWND hWnd, UINT message)
{
    switch (message) {
    case WM_CREATE:
        return -1;  // the window is not created
    case WM_PAINT:
        ::ValidateRect(hWnd, NULL);  // or it is painted again at once
        return 0;
    default:
        return 0;
    }
}

LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    AfxWndThreadState& ts = AfxGetWndThreadState();
    if (code == HCBT_CREATEWND && ts.pWndInit != NULL) {
        CWnd* pWnd = ts.pWndInit;
        // Cleared before attaching, so only the first window created after arming takes the
        // object. Windows created while that one is being built, such as its children, pass
        // through untouched.
        ts.pWndInit = NULL;
        try {
            AfxWndDispatch::AttachAtCreate(pWnd, reinterpret_cast<HWND>(wParam));
        } catch (...) {
            AfxReportCaughtException("The window creation hook");
        }
    }
    return ::CallNextHookEx(ts.hHookCreate, code, wParam, lParam);
}

// Offers a message to the control it came from. TRUE means the control's object handled it and the
// parent should stop; on FALSE *pResult is left as it was. A control without a permanent object is
// skipped.
BOOL ReflectToChild(HWND hWndParent, HWND hChild, UINT message, WPARAM wParam, LPARAM lParam,
                    LRESULT* pResult)
{
    if (hChild == NULL || hChild == hWndParent)
        return FALSE;
    CWnd* pChild = CWnd::FromHandlePermanent(hChild);
    if (pChild == NULL)
        return FALSE;
    LRESULT lResult = 0;
    if (!pChild->OnChildNotify(message, wParam, lParam, &lResult))
        return FALSE;
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}

}  // namespace

// Arms the thread's hook for the next window created. A hook already in place is reused and only
// the waiting object changes. Call AfxUnhookWindowCreate as soon as the creation call returns.
void AfxHookWindowCreate(CWnd* pWnd)
{
    AfxWndThreadState& ts = AfxGetWndThreadState();
    if (ts.hHookCreate == NULL)
        ts.hHookCreate = ::SetWindowsHookExA(WH_CBT, CbtFilterHook, NULL, ::GetCurrentThreadId());
    ts.pWndInit = pWnd;
}

void AfxUnhookWindowCreate()
{
    AfxWndThreadState& ts = AfxGetWndThreadState();
    if (ts.hHookCreate != NULL) {
        ::UnhookWindowsHookEx(ts.hHookCreate);
        ts.hHookCreate = NULL;
    }
    // If creation failed before the hook ran, the object is still waiting here and would otherwise
    // be attached to some later window.
    ts.pWndInit = NULL;
}

LRESULT AfxWndDispatch::Call(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    AfxWndThreadState& ts = AfxGetWndThreadState();
    // Handlers send messages that come back through here, so the outer message is kept by value
    // and restored at the end. Default() and GetCurrentMessage() in the outer handler then still
    // see their own message.
    MSG saved = ts.lastSent;
    ts.lastSent.hwnd = hWnd;
    ts.lastSent.message = message;
    ts.lastSent.wParam = wParam;
    ts.lastSent.lParam = lParam;
    ++ts.nDispatchDepth;
    LRESULT lResult = 0;
    // An exception must not unwind through the system code that called the window procedure, so it
    // is reported here and turned into a result.
    try {
        lResult = pWnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        AfxReportMessageException(hWnd, message);
        lResult = FailedResult(hWnd, message);
    }
    // Done even when the handler threw, since this is a window's last message. PostNcDestroy may
    // delete pWnd, so only the thread state and locals are used afterwards.
    if (message == WM_NCDESTROY) {
        AfxForgetTimers(hWnd);
        FinishNcDestroy(pWnd, hWnd);
    }
    --ts.nDispatchDepth;
    ts.lastSent = saved;
    return lResult;
}

void AfxWndDispatch::AttachAtCreate(CWnd* pWnd, HWND hWnd)
{
    if (!pWnd->Attach(hWnd) || (pWnd->m_nFlags & WF_ISDIALOG))
        return;  // a dialog's messages come through its dialog procedure
    // A window of a system class gets our procedure in front of its own.
    WNDPROC old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
    // This covers classes from AfxRegisterWndClass too, since they are registered with
    // DefWindowProcA. The old procedure becomes m_pfnSuper, which CWnd::DefWindowProc calls for
    // messages nobody handled.
    if (old != AfxWndProc) {
        pWnd->m_pfnSuper = old;
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
    }
}

// The window is gone: give the procedure back, forget the handle, and let the
// object clean up (it may delete itself).
void AfxWndDispatch::FinishNcDestroy(CWnd* pWnd, HWND hWnd)
{
    // A handler may have detached the object already; then there is no binding left to undo.
    if (pWnd->m_hWnd != hWnd)
        return;
    // Put back only while ours is still in front. If someone subclassed the window after us,
    // writing here would cut their procedure out of the chain.
    if (pWnd->m_pfnSuper != NULL &&
        ::GetWindowLongPtrA(hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(AfxWndProc))
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pWnd->m_pfnSuper));
    pWnd->m_pfnSuper = NULL;
    pWnd->m_nFlags &= ~WF_ISDIALOG;
    // The thread's main window is gone: so is the thread's reason to run.
    if (CWinThread* pThread = AfxGetThread()) {
        if (pThread->m_pMainWnd == pWnd) {
            pThread->m_pMainWnd = NULL;
            ::PostQuitMessage(0);
        }
        if (pThread->m_pActiveWnd == pWnd)
            pThread->m_pActiveWnd = NULL;
    }
    // Detach comes first because PostNcDestroy may delete the object; pWnd is not touched after
    // that call.
    pWnd->Detach();
    try {
        pWnd->PostNcDestroy();
    } catch (...) {
        AfxReportCaughtException("PostNcDestroy");
    }
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == NULL)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    return AfxWndDispatch::Call(pWnd, hWnd, message, wParam, lParam);
}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    AfxWndThreadState& ts = AfxGetWndThreadState();
    // CWnd::DefWindowProc sets this pair and calls DefDlgProcA, which asks this procedure before
    // doing its own work. FALSE sends it on to that work instead of into the handlers again. The
    // mark is cleared at once, so the same message sent again from inside is dispatched normally.
    if (ts.hPassDlg == hWnd && ts.nPassMsg == message) {
        ts.hPassDlg = NULL;  // DefDlgProc called from Default(): let it do its own work
        return FALSE;
    }
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == NULL)
        return FALSE;
    LRESULT lResult = AfxWndDispatch::Call(pWnd, hWnd, message, wParam, lParam);
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        // For these messages the dialog manager takes the return value itself as the answer, for
        // example the brush of a colour message, and does not look at DWLP_MSGRESULT.
        return static_cast<INT_PTR>(lResult);
    default:
        // Unhandled messages already had DefDlgProc's processing (Default).
        ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, lResult);
        // TRUE makes DefDlgProc answer with DWLP_MSGRESULT and skip its own processing.
        return TRUE;
    }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    BOOL bHandled;
    if (message == WM_COMMAND) {
        // OnCommand has no result parameter, so a handled command returns 0 from here.
        bHandled = OnCommand(wParam, lParam);
    } else if (message == WM_NOTIFY) {
        bHandled = OnNotify(wParam, lParam, &lResult);
    } else {
        bHandled = OnWndMsg(message, wParam, lParam, &lResult);
    }
    if (!bHandled)
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_nFlags & WF_ISDIALOG) {
        AfxWndThreadState& ts = AfxGetWndThreadState();
        // Default processing can nest: DefDlgProcA may send another message whose handler also
        // ends up here. Restoring the old pair keeps the outer pass intact.
        HWND hOldPass = ts.hPassDlg;
        UINT nOldPass = ts.nPassMsg;
        ts.hPassDlg = m_hWnd;
        ts.nPassMsg = message;
        LRESULT lResult = ::DefDlgProcA(m_hWnd, message, wParam, lParam);
        ts.hPassDlg = hOldPass;
        ts.nPassMsg = nOldPass;
        return lResult;
    }
    if (m_pfnSuper != NULL)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Replays the message being dispatched with its original parameters, so changes a handler made to
// its own arguments have no effect. It makes sense only while a handler is running.
LRESULT CWnd::Default()
{
    const MSG& msg = AfxGetWndThreadState().lastSent;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

const MSG* CWnd::GetCurrentMessage()
{
    // This is the thread's live record. A nested message overwrites it until that dispatch
    // returns, and the end of the current dispatch replaces it, so copy what must last longer.
    return &AfxGetWndThreadState().lastSent;
}

// The owner-draw, colour and scroll messages reach the parent's own map first;
// these entries of every map's end give the parent's default, which reflects
// them to the control and then does default processing.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_DRAWITEM:
        OnDrawItem((int)wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    case WM_MEASUREITEM:
        OnMeasureItem((int)wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    case WM_DELETEITEM:
        OnDeleteItem((int)wParam, reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    case WM_COMPAREITEM:
        *pResult = OnCompareItem((int)wParam, reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        return TRUE;
    // These message numbers are consecutive, so subtracting the first gives the CTLCOLOR_ type:
    // WM_CTLCOLORSTATIC is 0x0138 - 0x0132 = 6, CTLCOLOR_STATIC.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        *pResult = reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                        FromHandle(reinterpret_cast<HWND>(lParam)),
                                                        message - WM_CTLCOLORMSGBOX));
        return TRUE;
    case WM_HSCROLL:
        // Only 16 bits of the thumb position fit in wParam: 70000 arrives as 4464. Handlers of
        // longer ranges must ask the scroll bar itself. lParam is NULL for the window's own scroll
        // bar.
        OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        *pResult = 0;
        return TRUE;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        *pResult = 0;
        return TRUE;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // If the list box's object declines, FALSE leads to default processing.
        return ReflectToChild(m_hWnd, reinterpret_cast<HWND>(lParam), message, wParam, lParam, pResult);
    default:
        return FALSE;
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    // lParam is the control's handle for a control's notification and zero for a menu or
    // accelerator command, which goes straight to the message map.
    if (hWndCtrl != NULL) {
        if (AfxGetWndThreadState().hLockoutNotifyWindow == m_hWnd)
            return TRUE;  // UpdateData is filling the controls
        if (ReflectToChild(m_hWnd, hWndCtrl, WM_COMMAND, wParam, lParam, NULL))
            return TRUE;
    }
    LRESULT lResult = 0;
    return OnWndMsg(WM_COMMAND, wParam, lParam, &lResult);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (pNMHDR == NULL)
        return FALSE;
    // The control's own object gets the first chance; the parent's map sees the notification only
    // when it declines.
    if (ReflectToChild(m_hWnd, pNMHDR->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    return OnWndMsg(WM_NOTIFY, wParam, lParam, pResult);
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void*, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (pHandlerInfo != NULL || nCode != 0)
        return FALSE;  // only plain commands are routed here
    LRESULT lResult = 0;
    // Rebuilt as a menu-style command with no control and given straight to the message map, so an
    // override of OnCommand does not see it.
    return OnWndMsg(WM_COMMAND, MAKEWPARAM(nID, 0), 0, &lResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // The added base keeps a reflected message apart from the same message sent to the control
        // as a parent, so its map can have separate entries for both.
        if (!OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, &lResult))
            return FALSE;
        break;
    // All seven colour messages become one reflected message, with the type in lParam in place of
    // the control's handle, which the control knows already.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // A NULL brush leaves the colours to the parent.
        if (!OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, wParam, message - WM_CTLCOLORMSGBOX, &lResult) ||
            lResult == 0)
            return FALSE;
        break;
    default:
        return FALSE;
    }
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    // Works only inside the parent's handler, where the last message is the one to reflect and its
    // hwnd is the parent.
    const MSG& msg = AfxGetWndThreadState().lastSent;
    return ReflectToChild(msg.hwnd, hWndChild, msg.message, msg.wParam, msg.lParam, pResult);
}

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // The target window is asked first, then its parents outward. hWndStop is still asked before
    // the walk ends; NULL walks to the top. GetParent gives the owner of a popup, so the walk can
    // go on from a dialog to its owner.
    for (HWND hWnd = pMsg->hwnd; hWnd != NULL; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd != NULL && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::PostNcDestroy()
{
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Runs before the window exists, so an override can still change anything in cs. Returning
    // FALSE cancels the creation.
    if (cs.lpszClass == NULL)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(NULL, IDC_ARROW));
    return TRUE;
}

void CWnd::PreSubclassWindow()
{
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd != NULL)
        return FALSE;
    CREATESTRUCTA cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = (LONG)dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // No window means no WM_NCDESTROY, so the object's final cleanup is called here. An object
    // that deletes itself there is gone when FALSE comes back.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx,
                                  cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    AfxUnhookWindowCreate();
    // Judged by the local handle, not m_hWnd: when WM_CREATE failed, WM_NCDESTROY has run and
    // PostNcDestroy may already have deleted this object.
    return hWnd != NULL;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // A child window has no menu, so CreateWindowEx takes the HMENU argument as its ID.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                    static_cast<LPVOID>(pContext));
}

BOOL CWnd::DestroyWindow()
{
    HWND hWnd = m_hWnd;
    if (hWnd == NULL)
        return FALSE;
    BOOL bResult = ::DestroyWindow(hWnd);
    // An object attached without subclassing never sees WM_NCDESTROY. When it
    // did, it was detached and may already be deleted: only compare pointers.
    if (FromHandlePermanent(hWnd) == this)
        Detach();
    return bResult;
}

// Runs messages until EndModalLoop clears WF_CONTINUEMODAL, then returns the result given there.
// The caller sets that flag first; without it ContinueModal ends the loop before the first
// message.
int CWnd::RunModalLoop(DWORD dwFlags)
{
    AfxWndThreadState& ts = AfxGetWndThreadState();
    // Temporary objects can be freed at idle only when no handler below us
    // holds one.
    const bool bOutermost = ts.nDispatchDepth == 0;
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    m_nFlags |= WF_MODALLOOP;
    MSG msg = {};
    for (;;) {
        if (!ContinueModal())
            break;
        // While the queue is empty, the first pass shows the window, tells the parent and frees
        // temporaries. Later passes only send WM_KICKIDLE with counts 1, 2 and so on. Once it
        // answers 0, bIdle goes FALSE and the pump below may block.
        while (bIdle && !::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
            if (bShowIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent != NULL && lIdleCount == 0)
                ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            if (bOutermost && lIdleCount == 0) {
                AfxLockTempMaps();
                AfxUnlockTempMaps(TRUE);
                AfxDeleteTempGdiObjects();
            }
            // The dialog's idle work (updating its controls) runs while it answers TRUE.
            if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++))
                bIdle = FALSE;
        }
        // The pump took WM_QUIT out of the queue. It is posted again with the same exit code so
        // the loop outside this one ends too.
        if (!AfxPumpMessageForModal(msg)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
            return -1;
        }
        // Painting and the caret's blinking do not start a new idle round; idle work that repaints
        // something would otherwise keep setting itself off.
        if (msg.message != WM_PAINT && msg.message != 0x0118) {  // 0x0118: the caret's timer
            bIdle = TRUE;
            lIdleCount = 0;
        }
    }
    m_nFlags &= ~WF_MODALLOOP;
    return m_nModalResult;
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    // The loop tests the flag only between messages and may be blocked waiting for one. A second
    // call still replaces the result but posts nothing.
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        PostMessage(WM_NULL);  // wakes the loop
    }
}

BOOL AfxPumpMessageForModal(MSG& msg)
{
    // The application's loop, so its PreTranslateMessage sees the messages of
    // modal dialogs too; it offers them to the windows (CWinApp).
    CWinThread* pThread = AfxGetThread();
    if (pThread != NULL && pThread->IsKindOf(RUNTIME_CLASS(CWinApp))) {
        BOOL bResult = pThread->PumpMessage();
        // RunModalLoop reads the message number and, after WM_QUIT, the exit code from msg.
        msg = pThread->m_msgCur;
        return bResult;
    }
    // GetMessage returns 0 for WM_QUIT and -1 for an error; both end the loop.
    if (::GetMessageA(&msg, NULL, 0, 0) <= 0)
        return FALSE;
    if (msg.message == WM_KICKIDLE)
        return TRUE;
    if (!AfxPreTranslateGuarded(pThread, &msg, TRUE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

// Asks the thread object first and then, if wanted, the windows from the target outward. TRUE
// tells the caller not to translate or dispatch the message.
BOOL AfxPreTranslateGuarded(CWinThread* pThread, MSG* pMsg, BOOL bWalkWindows)
{
    try {
        if (pThread != NULL && pThread->PreTranslateMessage(pMsg))
            return TRUE;
        return bWalkWindows && CWnd::WalkPreTranslateTree(NULL, pMsg);
    } catch (...) {
        AfxReportMessageException(pMsg->hwnd, pMsg->message, "PreTranslateMessage");
        return TRUE;  // the message is dropped
    }
}

// Runs the caller's comparison inside a system sort, which an exception must not unwind through.
// The sort's parameter carries the guard, and the guard carries the caller's own lParamSort. The
// first exception is kept in error, and from then on each comparison answers 0 without calling
// pfnCompare, so the sort can finish; the order it leaves means nothing.
int CALLBACK AfxSortGuard::Call(LPARAM lParam1, LPARAM lParam2, LPARAM lThis)
{
    auto* pGuard = reinterpret_cast<AfxSortGuard*>(lThis);
    if (pGuard->error)
        return 0;
    try {
        return pGuard->pfnCompare(lParam1, lParam2, pGuard->lParamSort);
    } catch (...) {
        pGuard->error = std::current_exception();
        return 0;
    }
}
