/*
 * Keeps one record, m_IconData, as the state of a tray icon and sends it to the shell through
 * Notify. Create fills it and makes a hidden window; the setters change one part, narrow uFlags to
 * it and send a modify, while m_bIconHidden and m_bIconRemoved tell whether the icon is on show.
 * WindowProc receives the taskbar's messages and, when the icon reports to this window, its
 * callback; OnTimer runs the animation. The static methods that move a window to and from the tray
 * use no icon state.
 */
#include "CSystemTray.h"

#include <string.h>

IMPLEMENT_DYNCREATE(CSystemTray, CWnd)

namespace {

const UINT kTaskbarCreated = ::RegisterWindowMessageA("TaskbarCreated");

// Length the shell reads for the balloon-capable layout (488 bytes as
// 32-bit), whatever the headers' newest layout is.
const DWORD kIconDataSize = NOTIFYICONDATAA_V2_SIZE;

void CopyText(char* out, size_t size, LPCSTR text)
{
    // The size counts the terminator: a 128-byte tip holds at most 127 bytes of text, and the rest
    // is cut.
    lstrcpynA(out, text != NULL ? text : "", static_cast<int>(size));
}

BOOL ShellKnowsNotificationIcons()
{
    OSVERSIONINFOA info = {sizeof(info)};
    return ::GetVersionExA(&info) && info.dwMajorVersion >= 4;
}

BOOL ShellKnowsBalloons()
{
    OSVERSIONINFOA info = {sizeof(info)};
    // True for Windows 2000 (NT 5.0) and later; NT 4 fails on the major version, Windows Me (4.90)
    // on both tests.
    return ::GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 4;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSystemTray, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CSystemTray::CSystemTray()
    : m_bShellOK(ShellKnowsNotificationIcons()),
      m_bEnabled(FALSE),
      m_bIconHidden(FALSE),
      m_bIconRemoved(FALSE),
      m_bReAddPending(FALSE),
      m_bBalloonSupport(ShellKnowsBalloons()),
      m_nAnimTimer(0),
      m_nAnimIndex(0),
      m_nAnimSeconds(0),
      m_hSavedIcon(NULL),
      m_nMenuDefault(0),
      m_bMenuDefaultByPos(TRUE),
      m_pCommandWnd(NULL)
{
    memset(&m_IconData, 0, sizeof(m_IconData));
    m_IconData.cbSize = kIconDataSize;
}

CSystemTray::~CSystemTray()
{
    // Delete the icon before the window: the shell identifies it by window handle and id.
    RemoveIcon();
    RemoveIconList();
    if (m_hWnd != NULL)
        DestroyWindow();
}

HWND CSystemTray::GetHiddenParent()
{
    // One for the process: windows sent to the tray hang below it.
    static HWND hParent = NULL;
    if (hParent == NULL || !::IsWindow(hParent))
        hParent = ::CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 0, 0, NULL, NULL,
                                    ::GetModuleHandleA(NULL), NULL);
    return hParent;
}

BOOL CSystemTray::Create(CWnd* pParent, UINT uCallbackMessage, LPCSTR szTip, HICON hIcon, UINT uID, BOOL bHidden,
                         LPCSTR szBalloonTip, LPCSTR szBalloonTitle, DWORD dwBalloonIcon, UINT uBalloonTimeout)
{
    if (!m_bShellOK)
        return FALSE;
    if (m_hWnd == NULL) {
        // A top-level window, though not shown: message-only windows do not get broadcasts such as
        // TaskbarCreated. A second Create reuses it.
        if (!CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, NULL, NULL))
            return FALSE;
    }

    memset(&m_IconData, 0, sizeof(m_IconData));
    m_IconData.cbSize = kIconDataSize;
    // With a live parent the callback goes there, but the taskbar messages and the animation timer
    // still use this object's window.
    m_IconData.hWnd = pParent != NULL && pParent->m_hWnd != NULL ? pParent->m_hWnd : m_hWnd;
    m_IconData.uID = uID;
    m_IconData.hIcon = hIcon;
    m_IconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_IconData.uCallbackMessage = uCallbackMessage;
    CopyText(m_IconData.szTip, kTipLength, szTip);

    if (m_bBalloonSupport && szBalloonTip != NULL && *szBalloonTip) {
        m_IconData.uFlags |= NIF_INFO;
        CopyText(m_IconData.szInfo, kBalloonLength, szBalloonTip);
        CopyText(m_IconData.szInfoTitle, kBalloonTitleLength, szBalloonTitle);
        m_IconData.uTimeout = uBalloonTimeout * 1000;
        m_IconData.dwInfoFlags = dwBalloonIcon;
    }
    m_bIconHidden = bHidden;
    // Marked removed until the shell accepts it. Since m_bEnabled is set regardless, ShowIcon can
    // add the icon later, after a failed add or a hidden start on an older shell.
    m_bIconRemoved = TRUE;
    m_bEnabled = TRUE;
    if (bHidden && m_bBalloonSupport) {
        // dwStateMask names the bits to change and dwState their new values, so the icon is added
        // without appearing.
        m_IconData.uFlags |= NIF_STATE;
        m_IconData.dwState = NIS_HIDDEN;
        m_IconData.dwStateMask = NIS_HIDDEN;
    }

    BOOL bResult = TRUE;
    if (!bHidden || m_bBalloonSupport) {
        bResult = Notify(NIM_ADD);
        m_bIconRemoved = !bResult;
    }
    // A balloon is shown once, not again with the next change.
    m_IconData.szInfo[0] = '\0';
    m_IconData.uFlags &= ~(NIF_INFO | NIF_STATE);
    return bResult;
}

BOOL CSystemTray::Notify(DWORD dwMessage)
{
    return ::Shell_NotifyIconA(dwMessage, &m_IconData);
}

BOOL CSystemTray::AddIcon()
{
    if (!IsEnabled())
        return FALSE;
    // Other methods leave uFlags narrowed to their own part, and RemoveIcon leaves it 0; an add
    // needs all three parts again.
    m_IconData.uFlags |= NIF_MESSAGE | NIF_ICON | NIF_TIP;
    if (!Notify(NIM_ADD))
        return FALSE;
    m_bIconRemoved = FALSE;
    m_bIconHidden = FALSE;
    m_bReAddPending = FALSE;
    return TRUE;
}

BOOL CSystemTray::RemoveIcon()
{
    if (!IsEnabled() || m_bIconRemoved)
        return FALSE;
    m_IconData.uFlags = 0;
    BOOL bResult = Notify(NIM_DELETE);
    // Recorded whatever the shell answered; m_bEnabled stays set so that AddIcon still works.
    m_bIconRemoved = TRUE;
    m_bReAddPending = FALSE;
    return bResult;
}

BOOL CSystemTray::HideIcon()
{
    if (!IsEnabled() || m_bIconRemoved || m_bIconHidden)
        return TRUE;
    if (!m_bBalloonSupport) {
        // RemoveIcon sets m_bIconRemoved, which makes ShowIcon add the icon again; m_bIconHidden
        // keeps OnTaskbarCreated from bringing it back by itself.
        RemoveIcon();
        m_bIconHidden = TRUE;
        return TRUE;
    }
    m_IconData.uFlags = NIF_STATE;
    m_IconData.dwState = NIS_HIDDEN;
    m_IconData.dwStateMask = NIS_HIDDEN;
    m_bIconHidden = Notify(NIM_MODIFY);
    return m_bIconHidden;
}

BOOL CSystemTray::ShowIcon()
{
    if (!IsEnabled())
        return FALSE;
    // Tested before m_bIconHidden because an icon hidden on an older shell has both flags set, and
    // a state change could not revive it.
    if (m_bIconRemoved)
        return AddIcon();
    if (!m_bIconHidden)
        return TRUE;
    m_IconData.uFlags = NIF_STATE;
    m_IconData.dwState = 0;
    m_IconData.dwStateMask = NIS_HIDDEN;
    if (!Notify(NIM_MODIFY))
        return FALSE;
    m_bIconHidden = FALSE;
    return TRUE;
}

BOOL CSystemTray::MoveToRight()
{
    RemoveIcon();
    return AddIcon();
}

BOOL CSystemTray::SetIconFocus()
{
    // NIM_SETFOCUS came with the same shell version as balloons, so one flag covers both.
    if (!IsEnabled() || !m_bBalloonSupport)
        return FALSE;
    return Notify(NIM_SETFOCUS);
}

BOOL CSystemTray::SetIcon(HICON hIcon)
{
    if (!IsEnabled())
        return FALSE;
    m_IconData.uFlags = NIF_ICON;
    m_IconData.hIcon = hIcon;
    if (m_bIconHidden || m_bIconRemoved)
        return TRUE;  // shown when the icon comes back
    return Notify(NIM_MODIFY);
}

BOOL CSystemTray::SetIcon(LPCSTR lpszIconName)
{
    HICON hIcon = static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(), lpszIconName, IMAGE_ICON, 0, 0, 0));
    if (hIcon == NULL)
        return FALSE;
    // The shell keeps its own copy of the picture.
    BOOL bResult = SetIcon(hIcon);
    ::DestroyIcon(hIcon);
    return bResult;
}

BOOL CSystemTray::SetStandardIcon(LPCSTR lpIconName)
{
    // A NULL instance means a system icon, which is shared and must not be destroyed; the handle
    // overload leaves it alone.
    return SetIcon(::LoadIconA(NULL, lpIconName));
}

BOOL CSystemTray::SetTooltipText(LPCSTR pszTip)
{
    if (!IsEnabled())
        return FALSE;
    m_IconData.uFlags = NIF_TIP;
    CopyText(m_IconData.szTip, kTipLength, pszTip);
    if (m_bIconHidden || m_bIconRemoved)
        return TRUE;
    return Notify(NIM_MODIFY);
}

BOOL CSystemTray::SetTooltipText(UINT nID)
{
    CString text;
    text.LoadString(nID);
    return SetTooltipText(text);
}

BOOL CSystemTray::ShowBalloon(LPCSTR szText, LPCSTR szTitle, DWORD dwIcon, UINT uTimeout)
{
    if (!IsEnabled() || !m_bBalloonSupport)
        return FALSE;
    m_IconData.uFlags = NIF_INFO;
    CopyText(m_IconData.szInfo, kBalloonLength, szText);
    CopyText(m_IconData.szInfoTitle, kBalloonTitleLength, szTitle);
    m_IconData.dwInfoFlags = dwIcon;
    m_IconData.uTimeout = uTimeout * 1000;
    BOOL bResult = Notify(NIM_MODIFY);
    m_IconData.szInfo[0] = '\0';
    return bResult;
}

BOOL CSystemTray::SetIconList(UINT uFirstIconID, UINT uLastIconID)
{
    if (uFirstIconID > uLastIconID)
        return FALSE;
    RemoveIconList();
    try {
        // Both ends count: ids 10 to 12 load three icons. LoadIcon returns shared icons, so
        // dropping the list needs no DestroyIcon.
        for (UINT id = uFirstIconID; id <= uLastIconID; id++)
            m_arrAnimIcons.push_back(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)));
    } catch (const std::bad_alloc&) {
        AfxMessageBox("Not enough memory for the icon list", MB_OK | MB_ICONERROR);
        RemoveIconList();
        return FALSE;
    }
    return TRUE;
}

BOOL CSystemTray::SetIconList(const HICON* pHIconList, UINT nNumIcons)
{
    RemoveIconList();
    try {
        // Only the handles are copied; the caller's icons must outlive the list and remain the
        // caller's to destroy.
        m_arrAnimIcons.assign(pHIconList, pHIconList + nNumIcons);
    } catch (const std::bad_alloc&) {
        AfxMessageBox("Not enough memory for the icon list", MB_OK | MB_ICONERROR);
        RemoveIconList();
        return FALSE;
    }
    return TRUE;
}

void CSystemTray::RemoveIconList()
{
    m_arrAnimIcons.clear();
}

BOOL CSystemTray::Animate(UINT nDelayMilliSeconds, int nNumSeconds)
{
    if (m_arrAnimIcons.empty() || m_hWnd == NULL)
        return FALSE;
    // Ends a running animation first, which puts the resting icon back; otherwise GetIcon would
    // save one of the frames.
    StopAnimation();
    m_nAnimIndex = 0;
    m_hSavedIcon = GetIcon();
    m_AnimStart = COleDateTime::GetCurrentTime();
    m_nAnimSeconds = nNumSeconds;
    m_nAnimTimer = SetTimer(kAnimationTimer, nDelayMilliSeconds, NULL);
    return m_nAnimTimer != 0;
}

BOOL CSystemTray::StepAnimation()
{
    if (m_arrAnimIcons.empty())
        return FALSE;
    // Advances before showing and wraps at the end: with three icons and the index at 0, the steps
    // show 1, 2, 0, 1.
    m_nAnimIndex = (m_nAnimIndex + 1) % static_cast<int>(m_arrAnimIcons.size());
    return SetIcon(m_arrAnimIcons[m_nAnimIndex]);
}

BOOL CSystemTray::StopAnimation()
{
    if (m_nAnimTimer == 0)
        return FALSE;
    KillTimer(m_nAnimTimer);
    m_nAnimTimer = 0;
    return SetIcon(m_hSavedIcon);
}

void CSystemTray::OnTimer(UINT_PTR nIDEvent)
{
    // KillTimer does not take back a WM_TIMER already queued; with m_nAnimTimer at 0 such a late
    // tick no longer steps the icon.
    if (nIDEvent != kAnimationTimer || m_nAnimTimer == 0) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    COleDateTimeSpan elapsed = COleDateTime::GetCurrentTime() - m_AnimStart;
    // Checked only when a tick arrives, so the animation can outlast its limit by a tick or so; a
    // limit of 0 never stops it.
    if (m_nAnimSeconds > 0 && elapsed.GetTotalSeconds() > m_nAnimSeconds)
        StopAnimation();
    else
        StepAnimation();
}

CWnd* CSystemTray::GetTargetWnd() const
{
    return m_pCommandWnd != NULL ? m_pCommandWnd : AfxGetMainWnd();
}

BOOL CSystemTray::SetCallbackMessage(UINT uCallbackMessage)
{
    if (!IsEnabled())
        return FALSE;
    m_IconData.uFlags = NIF_MESSAGE;
    m_IconData.uCallbackMessage = uCallbackMessage;
    return Notify(NIM_MODIFY);
}

BOOL CSystemTray::SetMenuDefaultItem(UINT uItem, BOOL bByPos)
{
    m_nMenuDefault = uItem;
    m_bMenuDefaultByPos = bByPos;
    return TRUE;
}

LRESULT CSystemTray::OnTrayNotification(WPARAM uID, LPARAM lEvent)
{
    // The shell passes the icon's id in wParam and the mouse message in lParam.
    if (uID != m_IconData.uID)
        return FALSE;
    if (lEvent != WM_RBUTTONUP && lEvent != WM_LBUTTONDBLCLK)
        return FALSE;

    // The icon's id doubles as the menu's resource id, so it must name a menu whose first item is
    // a popup. The menu is loaded afresh for each click, so what CustomizeMenu changes lasts for
    // one showing.
    HMENU hMenu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_IconData.uID));
    if (hMenu == NULL)
        return FALSE;
    HMENU hSubMenu = ::GetSubMenu(hMenu, 0);
    if (hSubMenu == NULL) {
        ::DestroyMenu(hMenu);
        return FALSE;
    }
    CWnd* pTarget = GetTargetWnd();
    HWND hTarget = pTarget != NULL ? pTarget->m_hWnd : NULL;

    if (lEvent == WM_RBUTTONUP) {
        ::SetMenuDefaultItem(hSubMenu, m_nMenuDefault, m_bMenuDefaultByPos);
        // Runs after the default is set, so an override may replace it. A double click skips this
        // step and uses the stored default.
        CustomizeMenu(CMenu::FromHandle(hSubMenu));
        POINT pos;
        ::GetCursorPos(&pos);
        ::SetForegroundWindow(hTarget);
        ::TrackPopupMenu(hSubMenu, TPM_LEFTBUTTON, pos.x, pos.y, 0, hTarget, NULL);
        // Makes the menu close when the user clicks elsewhere.
        ::PostMessageA(hTarget, WM_NULL, 0, 0);
    } else {
        ::SetForegroundWindow(hTarget);
        // WM_COMMAND needs an id, so a position is translated: position 0 gives the first item's
        // id.
        UINT uItem = m_bMenuDefaultByPos ? ::GetMenuItemID(hSubMenu, m_nMenuDefault) : m_nMenuDefault;
        ::PostMessageA(hTarget, WM_COMMAND, uItem, 0);
    }
    ::DestroyMenu(hMenu);
    return TRUE;
}

void CSystemTray::OnTaskbarCreated()
{
    if (!IsEnabled() || m_bIconHidden)
        return;
    // The new taskbar has no icons: add ours as it was.
    m_bIconRemoved = TRUE;
    AddIcon();
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The nonzero test keeps WM_NULL (0) out while no callback message is set; the window test
    // leaves a parent's callbacks to the parent.
    if (message == m_IconData.uCallbackMessage && message != 0 && m_IconData.hWnd == m_hWnd)
        return OnTrayNotification(wParam, lParam);
    if (message == kTaskbarCreated || (message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA)) {
        OnTaskbarCreated();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSystemTray::GetTrayWndRect(LPRECT lprect)
{
    // Three tries, from exact to rough: the notification window less its clock, a strip of the
    // taskbar, then a corner of the work area.
    HWND hShellTray = ::FindWindowA("Shell_TrayWnd", NULL);
    HWND hNotify = hShellTray != NULL ? ::FindWindowExA(hShellTray, NULL, "TrayNotifyWnd", NULL) : NULL;
    if (hNotify != NULL) {
        ::GetWindowRect(hNotify, lprect);
        HWND hClock = ::FindWindowExA(hNotify, NULL, "TrayClockWClass", NULL);
        RECT clock;
        if (hClock != NULL && ::GetWindowRect(hClock, &clock)) {
            // With the tray spanning 1700 to 1920 and the clock starting at 1840, right becomes
            // 1840. In a vertical taskbar the clock sits below the icons, so bottom is cut
            // instead.
            if (clock.left > lprect->left)
                lprect->right = clock.left;  // a horizontal taskbar
            else if (clock.top > lprect->top)
                lprect->bottom = clock.top;
        }
        return;
    }

    APPBARDATA abd = {sizeof(abd)};
    if (hShellTray != NULL && ::SHAppBarMessage(ABM_GETTASKBARPOS, &abd)) {
        const int kLength = 84, kGap = 16;
        *lprect = abd.rc;
        switch (abd.uEdge) {
        case ABE_LEFT:
        case ABE_RIGHT:
            lprect->bottom = abd.rc.bottom - kGap;
            lprect->top = lprect->bottom - kLength;
            break;
        default:
            // For a taskbar ending at 1920, right is 1904 and left 1820.
            lprect->right = abd.rc.right - kGap;
            lprect->left = lprect->right - kLength;
            break;
        }
        return;
    }

    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    lprect->right = work.right;
    lprect->bottom = work.bottom;
    // A work area ending at (1920, 1040) gives left 1770 and top 1010.
    lprect->left = work.right - 150;
    lprect->top = work.bottom - 30;
}

namespace {

BOOL WindowAnimationOn()
{
    ANIMATIONINFO info = {sizeof(info)};
    return ::SystemParametersInfoA(SPI_GETANIMATION, sizeof(info), &info, 0) && info.iMinAnimate != 0;
}

}  // namespace

void CSystemTray::MinimiseToTray(CWnd* pWnd, BOOL bForceAnimation)
{
    if (pWnd == NULL || pWnd->m_hWnd == NULL)
        return;
    if (bForceAnimation || WindowAnimationOn()) {
        RECT from, to;
        ::GetWindowRect(pWnd->m_hWnd, &from);
        GetTrayWndRect(&to);
        ::DrawAnimatedRects(pWnd->m_hWnd, IDANI_CAPTION, &from, &to);
    }
    // A child of the hidden window has no taskbar button.
    ::SetParent(pWnd->m_hWnd, GetHiddenParent());
    pWnd->ModifyStyle(WS_VISIBLE, 0);
}

void CSystemTray::MaximiseFromTray(CWnd* pWnd, BOOL bForceAnimation)
{
    if (pWnd == NULL || pWnd->m_hWnd == NULL)
        return;
    if (bForceAnimation || WindowAnimationOn()) {
        RECT from, to;
        ::GetWindowRect(pWnd->m_hWnd, &to);
        GetTrayWndRect(&from);
        ::DrawAnimatedRects(pWnd->m_hWnd, IDANI_CAPTION, &from, &to);
    }
    ::SetParent(pWnd->m_hWnd, NULL);
    // Setting the style bit paints nothing; the RedrawWindow call below draws frame, background
    // and children at once.
    pWnd->ModifyStyle(0, WS_VISIBLE);
    ::RedrawWindow(pWnd->m_hWnd, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME | RDW_INVALIDATE | RDW_ERASE);
    ::SetActiveWindow(pWnd->m_hWnd);
    ::SetForegroundWindow(pWnd->m_hWnd);
}
