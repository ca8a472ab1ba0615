// CHtmlView: a window that shows HTML pages, over the browser window of the
// HTML stand-in (HtmlBrowser.h). Navigation asks OnBeforeNavigate2 first
// (which may cancel), then reports OnNavigateComplete2 and OnDocumentComplete;
// the page's tree, the element at a point and the record of navigations are
// there for the code that hosts it and for tests. No script runs.
#pragma once
#include <afxwin.h>
#include <afxcoll.h>
#include <docobj.h>

#include <vector>

#include "HtmlBrowser.h"
#include "HtmlElement.h"

class CHtmlView : public CWnd, private CHtmlBrowserEvents
{
    DECLARE_DYNCREATE(CHtmlView)
public:
    CHtmlView();
    ~CHtmlView() override;

    // lpszClassName is ignored: the window is always a browser window.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = NULL) override;

    void Navigate(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = NULL, LPCSTR lpszHeaders = NULL,
                  LPVOID lpvPostData = NULL, DWORD dwPostDataLen = 0);
    void Navigate2(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = NULL,
                   LPCSTR lpszHeaders = NULL, LPVOID lpvPostData = NULL, DWORD dwPostDataLen = 0);

    CString GetLocationURL() const;
    CString GetLocationName() const;  // the page's title
    // The module file a res:// page came from (full long path), "" otherwise.
    CString GetResourceModulePath() const;
    CHtmlBrowser* GetBrowser() const { return CHtmlBrowser::FromWindow(m_hWnd); }
    CHtmlElement* GetHtmlDocument() const;  // the "#document" root; NULL without a window
    // The element under a point in client coordinates, NULL when none.
    CHtmlElement* ElementFromPoint(CPoint point) const;
    // Every navigation asked for since creation, with its outcome.
    std::vector<CHtmlNavigation> GetNavigations() const;

    // Print (OLECMDID_PRINT: the printer dialog, then the sheets) and print
    // preview (OLECMDID_PRINTPREVIEW: a modal preview window) of the page
    // shown; other commands do nothing.
    void ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn = NULL, VARIANT* pvaOut = NULL);

    void SetRegisterAsDropTarget(BOOL bNewValue);
    BOOL GetRegisterAsDropTarget() const;
    void SetRegisterAsBrowser(BOOL bNewValue);
    void SetAddressBar(BOOL bNewValue);
    void SetOffline(BOOL bNewValue);

    // *pbCancel = TRUE keeps the current page.
    virtual void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName,
                                   CByteArray& baPostedData, LPCSTR lpszHeaders, BOOL* pbCancel);
    virtual void OnNavigateComplete2(LPCSTR strURL);
    virtual void OnDocumentComplete(LPCSTR lpszURL);

protected:
    // A view belongs to its window: it deletes itself when the window is gone.
    void PostNcDestroy() override;
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void BeforeNavigate(const std::string& url, bool* pCancel) override;
    void NavigateComplete(const std::string& url) override;
    void DocumentComplete(const std::string& url) override;
};
