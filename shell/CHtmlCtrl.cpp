#include "CHtmlCtrl.h"

#include <string.h>

#include "CGlobals.h"
#include "CLogger.h"

IMPLEMENT_DYNAMIC(CHtmlCtrl, CHtmlView)

BEGIN_MESSAGE_MAP(CHtmlCtrl, CHtmlView)
    ON_WM_DESTROY()
    ON_WM_MOUSEACTIVATE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

const char kAppCommandScheme[] = "KEVENT:";

CString LongFullPath(LPCSTR path)
{
    char full[MAX_PATH * 2];
    DWORD n = ::GetFullPathNameA(path, sizeof(full), full, NULL);
    if (n == 0 || n >= sizeof(full))
        return CString();
    char longPath[MAX_PATH * 2];
    n = ::GetLongPathNameA(full, longPath, sizeof(longPath));
    return n == 0 || n >= sizeof(longPath) ? CString(full) : CString(longPath);
}

CString FolderOf(const CString& path)
{
    const int cut = path.ReverseFind('\\');
    return cut < 0 ? CString() : path.Left(cut);
}

}  // namespace

CHtmlCtrl::CHtmlCtrl() : m_bCancelRButton(FALSE), m_bCancelMouseSelect(FALSE) {}

CHtmlCtrl::~CHtmlCtrl() {}

BOOL CHtmlCtrl::CreateFromStatic(UINT nID, CWnd* pParent)
{
    CStatic placeholder;
    if (pParent == NULL || !placeholder.SubclassDlgItem(nID, pParent))
        return FALSE;
    CRect rect;
    placeholder.GetWindowRect(&rect);
    pParent->ScreenToClient(&rect);
    // Keep the placeholder's place in the tab order.
    HWND hPrevious = ::GetWindow(placeholder.m_hWnd, GW_HWNDPREV);
    placeholder.DestroyWindow();
    if (!CreateHtmlWnd(rect, pParent, nID, 0))
        return FALSE;
    ::SetWindowPos(m_hWnd, hPrevious != NULL ? hPrevious : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CHtmlCtrl::CreateHtmlWnd(CRect rect, CWnd* pParent, UINT nID, DWORD dwStyle)
{
    if (!Create(NULL, NULL, dwStyle | WS_CHILD | WS_VISIBLE, rect, pParent, nID))
        return FALSE;
    // Dropping a file on the control must not navigate it away.
    SetRegisterAsDropTarget(FALSE);
    return TRUE;
}

void CHtmlCtrl::NavigateRes(const CString& page, const CString& module)
{
    CString path = module;
    if (path.IsEmpty()) {
        char file[MAX_PATH];
        const DWORD n = ::GetModuleFileNameA(AfxGetResourceHandle(), file, sizeof(file));
        if (n == 0 || n >= sizeof(file))
            return;
        path = file;
    }
    CString url;
    url.Format("res://%s/%s", (LPCSTR)path, (LPCSTR)page);
    Navigate2(url);
}

void CHtmlCtrl::OnAppCmd(const char*) {}

BOOL CHtmlCtrl::IsOwnModule(const CString& modulePath)
{
    if (modulePath.IsEmpty())
        return FALSE;
    char programFile[MAX_PATH * 2];
    const DWORD n = ::GetModuleFileNameA(NULL, programFile, sizeof(programFile));
    if (n == 0 || n >= sizeof(programFile))
        return FALSE;
    const CString program = LongFullPath(programFile);
    const CString module = LongFullPath(modulePath);
    if (program.IsEmpty() || module.IsEmpty())
        return FALSE;
    return module.CompareNoCase(program) == 0 || FolderOf(module).CompareNoCase(FolderOf(program)) == 0;
}

void CHtmlCtrl::OnBeforeNavigate2(LPCSTR lpszURL, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL* pbCancel)
{
    if (lpszURL == NULL || _strnicmp(lpszURL, kAppCommandScheme, sizeof(kAppCommandScheme) - 1) != 0)
        return;
    *pbCancel = TRUE;
    // Only the program's own pages may command it.
    const CString location = GetLocationURL();
    if (_strnicmp(location, "res://", 6) == 0 && IsOwnModule(GetResourceModulePath())) {
        PostAppCommand(lpszURL);
        return;
    }
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_WARNING, "HTML control: command link \"" + CString(lpszURL) +
                                                            "\" ignored on page \"" + location +
                                                            "\", which is not one of the program's own");
}

void CHtmlCtrl::PostAppCommand(LPCSTR lpszURL)
{
    const size_t size = strlen(lpszURL) + 1;
    HGLOBAL hText = ::GlobalAlloc(GMEM_ZEROINIT, size);
    if (hText == NULL)
        return;
    memcpy(reinterpret_cast<void*>(hText), lpszURL, size);  // fixed memory: the handle is the address
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent == NULL || !::PostMessageA(hParent, kAppCommandMessage, 0, reinterpret_cast<LPARAM>(hText)))
        ::GlobalFree(hText);
}

void CHtmlCtrl::OnDocumentComplete(LPCSTR)
{
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent != NULL)
        ::PostMessageA(hParent, kDocumentCompleteMessage, 0, 0);
}

BOOL CHtmlCtrl::IsEditableAt(POINT screenPoint) const
{
    CPoint point = screenPoint;
    ScreenToClient(&point);
    CHtmlElement* element = ElementFromPoint(point);
    return element != nullptr && (element->IsTag("INPUT") || element->IsTag("TEXTAREA"));
}

BOOL CHtmlCtrl::PreTranslateMessage(MSG* pMsg)
{
    const UINT message = pMsg->message;
    // Only mouse and keyboard input is ever held back: paint, timers and the
    // rest always pass.
    const bool input = (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                       (message >= WM_KEYFIRST && message <= WM_KEYLAST);
    if (input && (m_bCancelRButton || m_bCancelMouseSelect) && !IsEditableAt(pMsg->pt)) {
        if (m_bCancelRButton && (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK))
            return TRUE;  // no context menu
        if (m_bCancelMouseSelect) {
            if (message == WM_MOUSEMOVE && (pMsg->wParam == MK_LBUTTON || pMsg->wParam == MK_RBUTTON))
                return TRUE;  // no selecting by dragging
            if (::GetKeyState(VK_CONTROL) < 0)
                return TRUE;
        }
    }
    return CHtmlView::PreTranslateMessage(pMsg);
}

void CHtmlCtrl::PostNcDestroy() {}

void CHtmlCtrl::OnDestroy()
{
    // The browser is let go and the window ends as a plain window.
    if (CHtmlBrowser* browser = GetBrowser())
        browser->SetEvents(nullptr);
    CWnd::OnDestroy();
}

int CHtmlCtrl::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

BOOL CHtmlCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}
