/*
 * Shows an HTML page in a topmost popup and blocks the caller until something closes it. Create
 * makes the window, SetHtmlPage asks for the page, and StartModelLoob shows the tip, runs its own
 * message loop, destroys the window and returns the reason. The window's handlers do not end the
 * loop themselves: they call Close, which stores a reason in m_nCloseReason, and the loop tests
 * that between messages. Showing the tip again needs a new Create.
 */
#include "CXHelpTip.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CXHelpTip, CWnd)
    ON_WM_ACTIVATE()
    ON_WM_ACTIVATEAPP()
    ON_MESSAGE(CHtmlCtrl::kAppCommandMessage, &CXHelpTip::OnAppCommand)
END_MESSAGE_MAP()

namespace {

const int kFrame = 4;  // the info-coloured band around the page

// The non-client messages are included so that a click on a title bar or frame counts as well.
bool IsButtonDown(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

}  // namespace

CXHelpTip::CXHelpTip() : m_hWndPage(NULL), m_bRunning(false), m_nCloseReason(kNotClosed) {}

CXHelpTip::~CXHelpTip()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CXHelpTip::Create(CWnd* pPage, int left, int top, int cx, int cy, int, int controlHeight, int)
{
    if (m_hWnd != NULL || cx <= 2 * kFrame || cy <= 2 * kFrame)
        return FALSE;
    m_hWndPage = pPage != NULL ? pPage->m_hWnd : NULL;
    // An owned popup stays above its owner and is destroyed with it, which is why the loop checks
    // that the window still exists.
    HWND hOwner = m_hWndPage != NULL ? ::GetAncestor(m_hWndPage, GA_ROOT) : NULL;

    // Below the control, else above it, inside the monitor's work area.
    RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO mi = {sizeof(mi)};
    if (::GetMonitorInfoA(::MonitorFromPoint(POINT{left, top}, MONITOR_DEFAULTTONEAREST), &mi))
        work = mi.rcWork;
    // With a work area ending at 1040, a control at 1000 that is 20 high and a tip 200 high, y is
    // 1022; the tip would end at 1222, so it goes above, to 798.
    int y = top + controlHeight + 2;
    if (y + cy > work.bottom && top - cy - 2 >= work.top)
        y = top - cy - 2;
    // The lower limit is applied last, so a tip taller than the work area keeps its top in view.
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - cy));
    const int x = std::max<int>(work.left, std::min<int>(left, work.right - cx));

    LPCSTR wndClass =
        AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursorA(NULL, IDC_ARROW), ::GetSysColorBrush(COLOR_INFOBK));
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wndClass, "", WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, x, y, cx,
                  cy, hOwner, NULL))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    CRect page(kFrame, kFrame, client.right - kFrame, client.bottom - kFrame);
    if (!m_html.CreateHtmlWnd(page, this, kHtmlControlId, 0)) {
        // A failed Create leaves no window behind, so it can be called again.
        DestroyWindow();
        return FALSE;
    }
    // A tip is for reading: no context menu, no selecting.
    m_html.SetCancelRButton(TRUE);
    m_html.SetCancelMouseSelect(TRUE);
    return TRUE;
}

BOOL CXHelpTip::SetHtmlPage(const CString& pageName, const CString& modulePath)
{
    if (m_html.m_hWnd == NULL || pageName.IsEmpty())
        return FALSE;
    if (modulePath.IsEmpty())
        m_html.Navigate2(pageName);
    else
        m_html.NavigateRes(pageName, modulePath);
    // TRUE means that the page was asked for, not that it has loaded.
    return TRUE;
}

bool CXHelpTip::IsTipWindow(HWND hWnd) const
{
    return hWnd != NULL && (hWnd == m_hWnd || ::IsChild(m_hWnd, hWnd));
}

void CXHelpTip::Close(int reason)
{
    // The first reason stays: a command link followed by a deactivation still returns kAppCommand.
    // Outside the loop a call does nothing.
    if (m_bRunning && m_nCloseReason == kNotClosed)
        m_nCloseReason = reason;
}

int CXHelpTip::StartModelLoob()
{
    if (m_hWnd == NULL)
        return kDestroyed;
    m_nCloseReason = kNotClosed;
    // Set before the window is shown, so that a deactivation during the calls below already
    // counts.
    m_bRunning = true;
    ShowWindow(SW_SHOW);
    ::SetForegroundWindow(m_hWnd);
    ::SetActiveWindow(m_hWnd);
    m_html.SetFocus();
    while (m_nCloseReason == kNotClosed) {
        if (!::IsWindow(m_hWnd) || m_hWnd == NULL) {
            m_nCloseReason = kDestroyed;
            break;
        }
        MSG msg;
        // Takes the messages of all windows of the thread, so the rest of the program goes on
        // painting and clicks outside the tip are seen here.
        const BOOL got = ::GetMessageA(&msg, NULL, 0, 0);
        // 0 is WM_QUIT, which this call has taken from the queue; -1 is a failure, and nothing is
        // posted again for it.
        if (got <= 0) {
            if (got == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that owns it
            m_nCloseReason = kQuit;
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            m_nCloseReason = kEscape;
            break;
        }
        // A click elsewhere closes the tip and goes no further.
        if (IsButtonDown(msg.message) && !IsTipWindow(msg.hwnd)) {
            m_nCloseReason = kClickOutside;
            break;
        }
        // Gives the tip and its child windows their PreTranslateMessage, which MFC's own loop
        // would otherwise do.
        if (!CWnd::WalkPreTranslateTree(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    m_bRunning = false;
    if (m_hWnd != NULL)
        DestroyWindow();
    // The page may have been closed or hidden meanwhile; only a visible one gets the activation
    // back.
    if (m_hWndPage != NULL && ::IsWindow(m_hWndPage) && ::IsWindowVisible(m_hWndPage))
        ::SetActiveWindow(::GetAncestor(m_hWndPage, GA_ROOT));
    return m_nCloseReason;
}

void CXHelpTip::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    if (nState == WA_INACTIVE)
        Close(kDeactivated);
}

void CXHelpTip::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    CWnd::OnActivateApp(bActive, dwThreadID);
    if (!bActive)
        Close(kDeactivated);
}

// A command link of the tip's page is the page's command: it goes to the page
// with its text block, and the tip closes.
LRESULT CXHelpTip::OnAppCommand(WPARAM wParam, LPARAM lParam)
{
    HGLOBAL hText = reinterpret_cast<HGLOBAL>(lParam);
    // A successful post hands the text block over to the page. Without a page, or when the post
    // fails, nobody else would free it.
    if (hText != NULL && (m_hWndPage == NULL || !::PostMessageA(m_hWndPage, CHtmlCtrl::kAppCommandMessage, wParam, lParam)))
        ::GlobalFree(hText);
    Close(kAppCommand);
    return 0;
}
