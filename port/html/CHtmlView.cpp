/*
 * Presents an HTML browser window as an MFC view. Create makes a window of the browser's own
 * class, so the browser object belongs to the window and the view looks it up through GetBrowser
 * whenever it is needed; without one, setters do nothing and getters return empty values.
 * Navigation events come back through the pointer set in Create and are passed on to the On...
 * handlers. That pointer must be cleared before the view goes away.
 */
#include "afxhtml.h"

#include "HtmlPrint.h"

IMPLEMENT_DYNCREATE(CHtmlView, CWnd)

BEGIN_MESSAGE_MAP(CHtmlView, CWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CHtmlView::CHtmlView() {}

CHtmlView::~CHtmlView()
{
    // The browser holds a plain pointer to this view, so it is cleared here as well as in
    // OnDestroy, in case the window is still there.
    if (CHtmlBrowser* browser = GetBrowser())
        browser->SetEvents(nullptr);
}

BOOL CHtmlView::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext)
{
    // The class must exist before CWnd::Create names it; the class name passed by the caller is
    // ignored.
    if (!CHtmlBrowser::RegisterWindowClass())
        return FALSE;
    if (!CWnd::Create(CHtmlBrowser::kClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    CHtmlBrowser* browser = GetBrowser();
    // The window exists here but has no browser. DestroyWindow ends in PostNcDestroy, which
    // deletes this object, so no member may be touched after it.
    if (browser == nullptr) {
        DestroyWindow();
        return FALSE;
    }
    browser->SetEvents(this);
    return TRUE;
}

void CHtmlView::OnDestroy()
{
    if (CHtmlBrowser* browser = GetBrowser())
        browser->SetEvents(nullptr);
    CWnd::OnDestroy();
}

void CHtmlView::PostNcDestroy()
{
    // The view is freed with its window, so it must come from new and must not be deleted again by
    // its creator.
    delete this;
}

void CHtmlView::Navigate(LPCSTR lpszURL, DWORD dwFlags, LPCSTR lpszTargetFrameName, LPCSTR lpszHeaders,
                         LPVOID lpvPostData, DWORD dwPostDataLen)
{
    Navigate2(lpszURL, dwFlags, lpszTargetFrameName, lpszHeaders, lpvPostData, dwPostDataLen);
}

// Uses the address alone and ignores the other arguments. NULL becomes an empty string, which the
// browser opens as about:blank.
void CHtmlView::Navigate2(LPCSTR lpszURL, DWORD, LPCSTR, LPCSTR, LPVOID, DWORD)
{
    if (CHtmlBrowser* browser = GetBrowser())
        browser->Navigate(lpszURL != NULL ? lpszURL : "");
}

CString CHtmlView::GetLocationURL() const
{
    CHtmlBrowser* browser = GetBrowser();
    return browser != nullptr ? CString(browser->GetLocationURL().c_str()) : CString();
}

CString CHtmlView::GetLocationName() const
{
    CHtmlBrowser* browser = GetBrowser();
    return browser != nullptr ? CString(browser->GetTitle().c_str()) : CString();
}

CString CHtmlView::GetResourceModulePath() const
{
    CHtmlBrowser* browser = GetBrowser();
    return browser != nullptr ? CString(browser->GetResourceModulePath().c_str()) : CString();
}

CHtmlElement* CHtmlView::GetHtmlDocument() const
{
    CHtmlBrowser* browser = GetBrowser();
    return browser != nullptr ? browser->GetDocument() : nullptr;
}

// The element belongs to the browser's current page, which the next navigation replaces, so the
// pointer must not be kept across one.
CHtmlElement* CHtmlView::ElementFromPoint(CPoint point) const
{
    CHtmlBrowser* browser = GetBrowser();
    return browser != nullptr ? browser->ElementFromPoint(point) : nullptr;
}

std::vector<CHtmlNavigation> CHtmlView::GetNavigations() const
{
    CHtmlBrowser* browser = GetBrowser();
    return browser != nullptr ? browser->GetNavigations() : std::vector<CHtmlNavigation>();
}

void CHtmlView::SetRegisterAsDropTarget(BOOL bNewValue)
{
    if (CHtmlBrowser* browser = GetBrowser())
        browser->m_bRegisterAsDropTarget = bNewValue != FALSE;
}

BOOL CHtmlView::GetRegisterAsDropTarget() const
{
    CHtmlBrowser* browser = GetBrowser();
    return browser != nullptr && browser->m_bRegisterAsDropTarget;
}

void CHtmlView::SetRegisterAsBrowser(BOOL bNewValue)
{
    if (CHtmlBrowser* browser = GetBrowser())
        browser->m_bRegisterAsBrowser = bNewValue != FALSE;
}

void CHtmlView::SetAddressBar(BOOL bNewValue)
{
    if (CHtmlBrowser* browser = GetBrowser())
        browser->m_bAddressBar = bNewValue != FALSE;
}

void CHtmlView::SetOffline(BOOL bNewValue)
{
    if (CHtmlBrowser* browser = GetBrowser())
        browser->m_bOffline = bNewValue != FALSE;
}

void CHtmlView::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL*) {}

void CHtmlView::OnNavigateComplete2(LPCSTR) {}

void CHtmlView::OnDocumentComplete(LPCSTR) {}

void CHtmlView::BeforeNavigate(const std::string& url, bool* pCancel)
{
    CByteArray noPostData;
    // Starts as FALSE, so a handler that leaves it alone lets the navigation go on.
    BOOL cancel = FALSE;
    OnBeforeNavigate2(url.c_str(), 0, NULL, noPostData, NULL, &cancel);
    *pCancel = cancel != FALSE;
}

void CHtmlView::NavigateComplete(const std::string& url)
{
    OnNavigateComplete2(url.c_str());
}

void CHtmlView::DocumentComplete(const std::string& url)
{
    OnDocumentComplete(url.c_str());
}

void CHtmlView::ExecWB(OLECMDID cmdID, OLECMDEXECOPT, VARIANT*, VARIANT*)
{
    CHtmlBrowser* browser = GetBrowser();
    if (browser == nullptr)
        return;
    const HWND owner = ::GetAncestor(m_hWnd, GA_ROOT);
    // Commands other than print and print preview do nothing.
    if (cmdID == OLECMDID_PRINT)
        PrintHtmlDocumentTo(owner, browser->GetDocument(), browser->GetTitle());
    else if (cmdID == OLECMDID_PRINTPREVIEW)
        ShowHtmlPrintPreview(owner, browser->GetDocument(), browser->GetTitle());
}
