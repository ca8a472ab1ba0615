/*
 * Borrows a window by its handle and reaches the browser in it through Browser(), so m_pBrowser is
 * meant for use right after that call. Until a window is attached the lookup gives null and the
 * calls that need it return FALSE. The getters set the caller's pointer to null when they find
 * nothing.
 */
#include "CWebBrowserWnd.h"

CWebBrowserWnd::CWebBrowserWnd() : m_pBrowser(nullptr) {}

// CWnd's destructor destroys a window that is still attached, so the handle is given up first.
CWebBrowserWnd::~CWebBrowserWnd()
{
    m_pBrowser = nullptr;
    // The control window belongs to the dialog that made it.
    if (m_hWnd != NULL)
        Detach();
}

BOOL CWebBrowserWnd::AttachAndNavigate(HWND hWndControl, int nResourceId)
{
    // The window stays attached when the navigation fails; a retry then goes through Navigate, as
    // a second attach is refused.
    if (m_hWnd != NULL || !Attach(hWndControl))
        return FALSE;
    return Navigate(nResourceId);
}

CHtmlBrowser* CWebBrowserWnd::Browser()
{
    m_pBrowser = m_hWnd != NULL ? CHtmlBrowser::FromWindow(m_hWnd) : nullptr;
    return m_pBrowser;
}

BOOL CWebBrowserWnd::Navigate(int nResourceId)
{
    if (Browser() == nullptr)
        return FALSE;
    m_pBrowser->m_bRegisterAsBrowser = false;
    m_pBrowser->m_bRegisterAsDropTarget = false;
    m_pBrowser->m_bAddressBar = false;
    m_pBrowser->m_bOffline = true;
    char program[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(NULL, program, sizeof(program));
    // A path that fills the buffer was cut short and would name the wrong file.
    if (n == 0 || n >= sizeof(program))
        return FALSE;
    CString url;
    url.Format("res://%s/%0d", program, nResourceId);
    return m_pBrowser->Navigate(static_cast<LPCSTR>(url)) ? TRUE : FALSE;
}

BOOL CWebBrowserWnd::GetDocument(CHtmlElement** ppDocument)
{
    if (ppDocument == NULL)
        return FALSE;
    *ppDocument = Browser() != nullptr ? m_pBrowser->GetDocument() : nullptr;
    return *ppDocument != nullptr;
}

BOOL CWebBrowserWnd::GetElement(LPCWSTR lpszName, CHtmlElement** ppElement)
{
    if (ppElement == NULL)
        return FALSE;
    *ppElement = nullptr;
    if (Browser() == nullptr || lpszName == NULL)
        return FALSE;
    *ppElement = m_pBrowser->GetElementByName(static_cast<LPCSTR>(CString(lpszName)));
    return *ppElement != nullptr;
}

BOOL CWebBrowserWnd::GetChildElement(CHtmlElement* pParent, int nIndex, CHtmlElement** ppElement)
{
    if (ppElement == NULL)
        return FALSE;
    *ppElement = pParent != nullptr ? pParent->GetChild(nIndex) : nullptr;
    return *ppElement != nullptr;
}
