// Message maps. A map is the body of the class's OnWndMsg override: one `if`
// per entry, tried in order, ending with the base class's OnWndMsg. Handlers
// are named as member pointers (&CMyDlg::OnOK). An entry that handles the
// message stores the result in *pResult and returns TRUE.
#pragma once
#include <windows.h>

// Signed mouse coordinates (windowsx.h is not used: its macros clash with CWnd).
#ifndef GET_X_LPARAM
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
// The cast to short restores the sign: a high word of 0xFFF6 gives -10 and not 65526, as happens
// on a monitor above the primary one.
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#endif

#define afx_msg

// Messages a parent sends back to the child control that caused them.
#define WM_REFLECT_BASE 0xBC00
#ifndef WM_CTLCOLOR
// Win32 sends a separate message for each kind of control. Reflection folds them into this single
// number, 0xBC00 + 0x0019 = 0xBC19, and carries the kind in lParam.
#define WM_CTLCOLOR 0x0019
#endif

// Leaves the class in its protected section, so members declared after it need their own access
// specifier.
#define DECLARE_MESSAGE_MAP() \
protected: \
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

// Opens the function that the entries fill as plain statements, so they can use message, wParam,
// lParam and pResult by name. The first entry that handles the message returns, so an earlier
// range hides a later single id within it. The typedef lets END_MESSAGE_MAP reach the base class
// without naming it again, and the void casts keep a map without entries free of unused-parameter
// warnings.
#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    BOOL theClass::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) \
    { \
        typedef baseClass TheBaseClass; \
        (void)wParam; \
        (void)lParam;

// Reached only when no entry has returned. It passes the message to the base class unchanged and
// closes the function opened by BEGIN_MESSAGE_MAP.
#define END_MESSAGE_MAP() \
        return TheBaseClass::OnWndMsg(message, wParam, lParam, pResult); \
    }

// The argument may hold several statements separated by semicolons, but a comma is allowed only
// inside parentheses, or the preprocessor would see two arguments. ON_COMMAND thus becomes {
// handler call; *pResult = 0; return TRUE; }.
#define AFX_MSG_DONE(expr) { expr; return TRUE; }

// ---- general messages ----------------------------------------------------
#define ON_MESSAGE(msg, fn) \
    if (message == (UINT)(msg)) AFX_MSG_DONE(*pResult = (this->*(fn))(wParam, lParam))
// The number is known only at run time, so it is read from a variable. RegisterWindowMessage
// returns 0 on failure, and 0 is also WM_NULL; the second test keeps a failed registration from
// matching that.
#define ON_REGISTERED_MESSAGE(nMessageVariable, fn) \
    if (message == (UINT)(nMessageVariable) && message != 0) \
        AFX_MSG_DONE(*pResult = (this->*(fn))(wParam, lParam))

// ---- commands and control notifications ----------------------------------
// Menu items and accelerators (code 1) count as plain commands, and so does a
// button click (BN_CLICKED is 0).
#define AFX_IS_COMMAND(id) \
    (message == WM_COMMAND && LOWORD(wParam) == (WORD)(id) && \
     (HIWORD(wParam) == 0 || (lParam == 0 && HIWORD(wParam) == 1)))
#define ON_COMMAND(id, fn) \
    if (AFX_IS_COMMAND(id)) AFX_MSG_DONE((this->*(fn))(); *pResult = 0)
// A handler that returns FALSE has declined: the entry does not return, and the search goes on
// with later entries and then the base class.
#define ON_COMMAND_EX(id, fn) \
    if (AFX_IS_COMMAND(id) && (this->*(fn))((UINT)(id))) AFX_MSG_DONE(*pResult = 0)
// Both ends are included, and the handler receives the actual id so that one function can serve
// the whole range. Ids are compared as 16-bit values, since that is what WM_COMMAND carries.
#define ON_COMMAND_RANGE(idFirst, idLast, fn) \
    if (message == WM_COMMAND && LOWORD(wParam) >= (WORD)(idFirst) && \
        LOWORD(wParam) <= (WORD)(idLast) && (HIWORD(wParam) == 0 || (lParam == 0 && HIWORD(wParam) == 1))) \
        AFX_MSG_DONE((this->*(fn))(LOWORD(wParam)); *pResult = 0)
// Matches the notification code and id without looking at lParam, and the handler gets neither.
// Use ON_CONTROL_RANGE when the handler needs the id.
#define ON_CONTROL(wNotifyCode, id, fn) \
    if (message == WM_COMMAND && HIWORD(wParam) == (WORD)(wNotifyCode) && LOWORD(wParam) == (WORD)(id)) \
        AFX_MSG_DONE((this->*(fn))(); *pResult = 0)
#define ON_CONTROL_RANGE(wNotifyCode, idFirst, idLast, fn) \
    if (message == WM_COMMAND && HIWORD(wParam) == (WORD)(wNotifyCode) && \
        LOWORD(wParam) >= (WORD)(idFirst) && LOWORD(wParam) <= (WORD)(idLast)) \
        AFX_MSG_DONE((this->*(fn))(LOWORD(wParam)); *pResult = 0)

// BN_CLICKED is 0, the code a menu item also sends, so this entry answers a menu item with the
// same id too. An accelerator sends 1 and is matched only by the command entries.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
// Changing a single-line edit's text from within the handler sends EN_CHANGE again, so such a
// handler needs a guard against re-entry.
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(CBN_EDITUPDATE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
// A static control sends this only with the SS_NOTIFY style. The code is 0 like BN_CLICKED, so an
// ON_COMMAND entry for the same id matches it as well, and the earlier entry wins.
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)

// Handlers: void fn(NMHDR* pNMHDR, LRESULT* pResult). The id is the sending
// window's control id, not idFrom: controls that notify with idFrom 0 still
// match their entries.
#define AFX_NMHDR() (reinterpret_cast<NMHDR*>(lParam))
// Keeps the low 16 bits of the id, so a control created with id -1 is seen as 65535.
#define AFX_NOTIFY_ID() ((UINT_PTR)(WORD)::GetDlgCtrlID(AFX_NMHDR()->hwndFrom))
// The result is cleared before the handler runs, so a handler that ignores pResult answers 0 and
// one that sets it keeps its value. Clearing it afterwards would destroy answers such as
// custom-draw flags. The cast to UINT matters because common control codes count down from zero
// and NMHDR stores them unsigned.
#define ON_NOTIFY(wNotifyCode, id, fn) \
    if (message == WM_NOTIFY && AFX_NMHDR()->code == (UINT)(wNotifyCode) && AFX_NOTIFY_ID() == (UINT_PTR)(id)) \
        AFX_MSG_DONE(*pResult = 0; (this->*(fn))(AFX_NMHDR(), pResult))
#define ON_NOTIFY_RANGE(wNotifyCode, idFirst, idLast, fn) \
    if (message == WM_NOTIFY && AFX_NMHDR()->code == (UINT)(wNotifyCode) && \
        AFX_NOTIFY_ID() >= (UINT_PTR)(idFirst) && AFX_NOTIFY_ID() <= (UINT_PTR)(idLast)) \
        AFX_MSG_DONE(*pResult = 0; (this->*(fn))((UINT)AFX_NOTIFY_ID(), AFX_NMHDR(), pResult))

// ---- reflected to the control itself ---------------------------------------
#define ON_NOTIFY_REFLECT(wNotifyCode, fn) \
    if (message == WM_REFLECT_BASE + WM_NOTIFY && AFX_NMHDR()->code == (UINT)(wNotifyCode)) \
        AFX_MSG_DONE(*pResult = 0; (this->*(fn))(AFX_NMHDR(), pResult))
// The handler returns FALSE to let the parent see the notification too.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, fn) \
    if (message == WM_REFLECT_BASE + WM_NOTIFY && AFX_NMHDR()->code == (UINT)(wNotifyCode)) { \
        *pResult = 0; \
        return (this->*(fn))(AFX_NMHDR(), pResult) ? TRUE : FALSE; \
    }
// Takes no id, because the message has come back to the control that sent it. The number tested is
// 0xBC00 + 0x0111 = 0xBD11.
#define ON_CONTROL_REFLECT(wNotifyCode, fn) \
    if (message == WM_REFLECT_BASE + WM_COMMAND && HIWORD(wParam) == (WORD)(wNotifyCode)) \
        AFX_MSG_DONE((this->*(fn))(); *pResult = 0)
// Unlike ON_COMMAND_EX, a FALSE answer leaves the function at once: later entries and the base
// class are not tried.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, fn) \
    if (message == WM_REFLECT_BASE + WM_COMMAND && HIWORD(wParam) == (WORD)(wNotifyCode)) { \
        *pResult = 0; \
        return (this->*(fn))() ? TRUE : FALSE; \
    }
#define ON_BN_CLICKED_REFLECT(fn) ON_CONTROL_REFLECT(BN_CLICKED, fn)
// HBRUSH CtlColor(CDC* pDC, UINT nCtlColor); NULL lets the parent answer.
#define ON_WM_CTLCOLOR_REFLECT() \
    if (message == WM_REFLECT_BASE + WM_CTLCOLOR) \
        AFX_MSG_DONE(*pResult = (LRESULT)CtlColor(CDC::FromHandle((HDC)wParam), (UINT)lParam))
// Calls a method with the fixed name DrawItem, so the class must have one. That method returns
// nothing, so the macro itself reports the message as handled with TRUE.
#define ON_WM_DRAWITEM_REFLECT() \
    if (message == WM_REFLECT_BASE + WM_DRAWITEM) \
        AFX_MSG_DONE(DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); *pResult = TRUE)
#define ON_WM_MEASUREITEM_REFLECT() \
    if (message == WM_REFLECT_BASE + WM_MEASUREITEM) \
        AFX_MSG_DONE(MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); *pResult = TRUE)
#define ON_WM_DELETEITEM_REFLECT() \
    if (message == WM_REFLECT_BASE + WM_DELETEITEM) \
        AFX_MSG_DONE(DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); *pResult = TRUE)
// The handler's value is the answer here: negative, zero or positive for the order of the two
// items.
#define ON_WM_COMPAREITEM_REFLECT() \
    if (message == WM_REFLECT_BASE + WM_COMPAREITEM) \
        AFX_MSG_DONE(*pResult = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)))
// The position is only 16 bits wide and is meaningful only for the thumb codes; longer ranges need
// GetScrollInfo.
#define ON_WM_HSCROLL_REFLECT() \
    if (message == WM_REFLECT_BASE + WM_HSCROLL) \
        AFX_MSG_DONE(HScroll(LOWORD(wParam), HIWORD(wParam)); *pResult = 0)
#define ON_WM_VSCROLL_REFLECT() \
    if (message == WM_REFLECT_BASE + WM_VSCROLL) \
        AFX_MSG_DONE(VScroll(LOWORD(wParam), HIWORD(wParam)); *pResult = 0)

// ---- window messages with cracked arguments -----------------------------
#define AFX_POINT_LPARAM() CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))
// For handlers without a return value. Zero is stored after the call, so the handler cannot choose
// another result.
#define AFX_ON_VOID(msg, call) if (message == (msg)) AFX_MSG_DONE(call; *pResult = 0)

// The handler's value decides whether the window comes to exist: 0 continues and -1 makes the
// creation fail.
#define ON_WM_CREATE() \
    if (message == WM_CREATE) AFX_MSG_DONE(*pResult = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)))
#define ON_WM_DESTROY() AFX_ON_VOID(WM_DESTROY, OnDestroy())
// After the handler returns, the macro writes only through pResult and does not touch the object
// again.
#define ON_WM_NCDESTROY() AFX_ON_VOID(WM_NCDESTROY, OnNcDestroy())
#define ON_WM_CLOSE() AFX_ON_VOID(WM_CLOSE, OnClose())
#define ON_WM_PAINT() AFX_ON_VOID(WM_PAINT, OnPaint())
// A nonzero result tells the system that the background has been erased. The CDC may be a
// temporary wrapper, so the handler must not keep it.
#define ON_WM_ERASEBKGND() \
    if (message == WM_ERASEBKGND) AFX_MSG_DONE(*pResult = OnEraseBkgnd(CDC::FromHandle((HDC)wParam)))
#define ON_WM_TIMER() AFX_ON_VOID(WM_TIMER, OnTimer((UINT_PTR)wParam))
// The client size cannot be negative, so the words are used unsigned. ON_WM_MOVE needs the signed
// macros: x = -8 arrives as 0xFFF8 and would otherwise read as 65528.
#define ON_WM_SIZE() AFX_ON_VOID(WM_SIZE, OnSize((UINT)wParam, LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_MOVE() AFX_ON_VOID(WM_MOVE, OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
#define ON_WM_SHOWWINDOW() AFX_ON_VOID(WM_SHOWWINDOW, OnShowWindow((BOOL)wParam, (UINT)lParam))
#define ON_WM_ENABLE() AFX_ON_VOID(WM_ENABLE, OnEnable((BOOL)wParam))
// The low word says how the window is activated or deactivated, and a nonzero high word means it
// is minimized. The other window's handle can be NULL.
#define ON_WM_ACTIVATE() \
    AFX_ON_VOID(WM_ACTIVATE, OnActivate(LOWORD(wParam), CWnd::FromHandle((HWND)lParam), (BOOL)HIWORD(wParam)))
#define ON_WM_ACTIVATEAPP() AFX_ON_VOID(WM_ACTIVATEAPP, OnActivateApp((BOOL)wParam, (DWORD)lParam))
#define ON_WM_SETFOCUS() AFX_ON_VOID(WM_SETFOCUS, OnSetFocus(CWnd::FromHandle((HWND)wParam)))
#define ON_WM_KILLFOCUS() AFX_ON_VOID(WM_KILLFOCUS, OnKillFocus(CWnd::FromHandle((HWND)wParam)))
// The messages from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC are consecutive, so the subtraction
// gives the CTLCOLOR_ constants 0 to 6; WM_CTLCOLOREDIT, 0x0133 - 0x0132, gives 1. The entry
// returns TRUE whatever brush comes back, so the handler must call the base version itself for
// colours it does not set.
#define ON_WM_CTLCOLOR() \
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) \
        AFX_MSG_DONE(*pResult = (LRESULT)OnCtlColor(CDC::FromHandle((HDC)wParam), \
                                                     CWnd::FromHandle((HWND)lParam), message - WM_CTLCOLORMSGBOX))
#define ON_WM_DRAWITEM() \
    if (message == WM_DRAWITEM) \
        AFX_MSG_DONE(OnDrawItem((int)wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); *pResult = TRUE)
#define ON_WM_MEASUREITEM() \
    if (message == WM_MEASUREITEM) \
        AFX_MSG_DONE(OnMeasureItem((int)wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); *pResult = TRUE)
#define ON_WM_DELETEITEM() \
    if (message == WM_DELETEITEM) \
        AFX_MSG_DONE(OnDeleteItem((int)wParam, reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); *pResult = TRUE)
#define ON_WM_COMPAREITEM() \
    if (message == WM_COMPAREITEM) \
        AFX_MSG_DONE(*pResult = OnCompareItem((int)wParam, reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)))
// The point is in client coordinates and can be negative while the mouse is captured and outside
// the window.
#define ON_WM_LBUTTONDOWN() AFX_ON_VOID(WM_LBUTTONDOWN, OnLButtonDown((UINT)wParam, AFX_POINT_LPARAM()))
#define ON_WM_LBUTTONUP() AFX_ON_VOID(WM_LBUTTONUP, OnLButtonUp((UINT)wParam, AFX_POINT_LPARAM()))
#define ON_WM_LBUTTONDBLCLK() AFX_ON_VOID(WM_LBUTTONDBLCLK, OnLButtonDblClk((UINT)wParam, AFX_POINT_LPARAM()))
#define ON_WM_RBUTTONDOWN() AFX_ON_VOID(WM_RBUTTONDOWN, OnRButtonDown((UINT)wParam, AFX_POINT_LPARAM()))
#define ON_WM_RBUTTONUP() AFX_ON_VOID(WM_RBUTTONUP, OnRButtonUp((UINT)wParam, AFX_POINT_LPARAM()))
#define ON_WM_RBUTTONDBLCLK() AFX_ON_VOID(WM_RBUTTONDBLCLK, OnRButtonDblClk((UINT)wParam, AFX_POINT_LPARAM()))
#define ON_WM_MOUSEMOVE() AFX_ON_VOID(WM_MOUSEMOVE, OnMouseMove((UINT)wParam, AFX_POINT_LPARAM()))
// Arrives only after a TrackMouseEvent request, and each request is used up by one message.
#define ON_WM_MOUSELEAVE() AFX_ON_VOID(WM_MOUSELEAVE, OnMouseLeave())
// The point is in screen coordinates, unlike the one in the button and move messages. The delta is
// signed, with 120 for one notch.
#define ON_WM_MOUSEWHEEL() \
    if (message == WM_MOUSEWHEEL) \
        AFX_MSG_DONE(*pResult = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), \
                                             AFX_POINT_LPARAM()))
#define ON_WM_MOUSEACTIVATE() \
    if (message == WM_MOUSEACTIVATE) \
        AFX_MSG_DONE(*pResult = OnMouseActivate(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam)))
// A TRUE result stops further processing, so the cursor set by the handler stays.
#define ON_WM_SETCURSOR() \
    if (message == WM_SETCURSOR) \
        AFX_MSG_DONE(*pResult = OnSetCursor(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_NCHITTEST() \
    if (message == WM_NCHITTEST) AFX_MSG_DONE(*pResult = OnNcHitTest(AFX_POINT_LPARAM()))
// The point is in screen coordinates. A menu opened from the keyboard sends 0xFFFFFFFF, which
// becomes (-1, -1), and the handler must then pick a position itself.
#define ON_WM_CONTEXTMENU() \
    AFX_ON_VOID(WM_CONTEXTMENU, OnContextMenu(CWnd::FromHandle((HWND)wParam), AFX_POINT_LPARAM()))
// lParam is zero when the scroll bar is part of the window and not a separate control.
#define ON_WM_HSCROLL() \
    AFX_ON_VOID(WM_HSCROLL, OnHScroll(LOWORD(wParam), HIWORD(wParam), \
                                      (CScrollBar*)CWnd::FromHandle((HWND)lParam)))
#define ON_WM_VSCROLL() \
    AFX_ON_VOID(WM_VSCROLL, OnVScroll(LOWORD(wParam), HIWORD(wParam), \
                                      (CScrollBar*)CWnd::FromHandle((HWND)lParam)))
// Expands to three arguments, so it can stand only inside a call's parentheses: the key or
// character, the repeat count and the flags. Bit 30 of lParam, set when the key was already down,
// is 0x4000 in the flags.
#define AFX_KEY_ARGS() (UINT)wParam, LOWORD(lParam), HIWORD(lParam)
#define ON_WM_KEYDOWN() AFX_ON_VOID(WM_KEYDOWN, OnKeyDown(AFX_KEY_ARGS()))
#define ON_WM_KEYUP() AFX_ON_VOID(WM_KEYUP, OnKeyUp(AFX_KEY_ARGS()))
#define ON_WM_SYSKEYDOWN() AFX_ON_VOID(WM_SYSKEYDOWN, OnSysKeyDown(AFX_KEY_ARGS()))
#define ON_WM_CHAR() AFX_ON_VOID(WM_CHAR, OnChar(AFX_KEY_ARGS()))
#define ON_WM_GETDLGCODE() if (message == WM_GETDLGCODE) AFX_MSG_DONE(*pResult = OnGetDlgCode())
// The system uses the low four bits of the command, and they are passed on here; compare nothing
// but the id masked with 0xFFF0.
#define ON_WM_SYSCOMMAND() AFX_ON_VOID(WM_SYSCOMMAND, OnSysCommand((UINT)wParam, lParam))
// The structure arrives filled with defaults and is changed in place. This message can come before
// WM_CREATE, so the handler must not rely on anything set up in OnCreate.
#define ON_WM_GETMINMAXINFO() \
    AFX_ON_VOID(WM_GETMINMAXINFO, OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)))
#define ON_WM_HELPINFO() \
    if (message == WM_HELP) AFX_MSG_DONE(*pResult = OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam)))
#define ON_WM_QUERYDRAGICON() \
    if (message == WM_QUERYDRAGICON) AFX_MSG_DONE(*pResult = (LRESULT)OnQueryDragIcon())
#define ON_WM_SYSCOLORCHANGE() AFX_ON_VOID(WM_SYSCOLORCHANGE, OnSysColorChange())
// The string is the name of the changed section or setting and can be NULL.
#define ON_WM_SETTINGCHANGE() \
    AFX_ON_VOID(WM_SETTINGCHANGE, OnSettingChange((UINT)wParam, reinterpret_cast<LPCSTR>(lParam)))
#define ON_WM_CANCELMODE() AFX_ON_VOID(WM_CANCELMODE, OnCancelMode())
// The macro does not release the drop handle; the handler has to call DragFinish when it has read
// the file names.
#define ON_WM_DROPFILES() AFX_ON_VOID(WM_DROPFILES, OnDropFiles((HDROP)wParam))
// The handler's value is passed back because some events are questions, which BROADCAST_QUERY_DENY
// refuses. The meaning of the second argument depends on the event.
#define ON_WM_DEVICECHANGE() \
    if (message == WM_DEVICECHANGE) AFX_MSG_DONE(*pResult = OnDeviceChange((UINT)wParam, (DWORD_PTR)lParam))
