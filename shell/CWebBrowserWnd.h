// A host for a browser control window that a dialog made: it attaches to the
// window, switches off the browser's own features and shows a page stored as
// an HTML resource of the program file.
#pragma once
#include <afxhtml.h>

class CWebBrowserWnd : public CWnd
{
public:
    CWebBrowserWnd();
    ~CWebBrowserWnd() override;

    BOOL AttachAndNavigate(HWND hWndControl, int nResourceId);
    // res://<program file>/<nResourceId>; FALSE when the window holds no
    // browser or the page cannot be shown.
    BOOL Navigate(int nResourceId);
    BOOL GetDocument(CHtmlElement** ppDocument);
    // The element of the page whose id or name is lpszName.
    BOOL GetElement(LPCWSTR lpszName, CHtmlElement** ppElement);
    BOOL GetChildElement(CHtmlElement* pParent, int nIndex, CHtmlElement** ppElement);

protected:
    // The attached window's browser, looked up again on each use: the window
    // belongs to the dialog and may be gone.
    CHtmlBrowser* Browser();

    CHtmlBrowser* m_pBrowser;
};
