// The help tip of the pages: a small popup showing one HTML page beside the
// control that was clicked, run modally until Esc, a click outside it or its
// deactivation closes it. Built on the stack, used once:
//     CXHelpTip tip;
//     tip.Create(this, rc.left, rc.top, 300, 200, rc.Width(), rc.Height(), 1);
//     tip.SetHtmlPage("tip.html", pagesModulePath);
//     tip.StartModelLoob();
#pragma once
#include <afxwin.h>

#include "CHtmlCtrl.h"

class CXHelpTip : public CWnd
{
public:
    enum CloseReason { kNotClosed = 0, kEscape, kClickOutside, kDeactivated, kAppCommand, kDestroyed, kQuit };
    enum { kHtmlControlId = 100 };

    CXHelpTip();
    ~CXHelpTip() override;

    // left, top: the clicked control's top-left corner on the screen; the tip
    // of cx by cy pixels opens below the control (controlHeight) or, without
    // room there, above it, and stays on the monitor. nStyle 1 is the only
    // style. FALSE when the window cannot be made.
    BOOL Create(CWnd* pPage, int left, int top, int cx, int cy, int controlWidth, int controlHeight, int nStyle);
    // pageName is a page of the module at modulePath, or, with modulePath
    // empty, the path of an HTML file.
    BOOL SetHtmlPage(const CString& pageName, const CString& modulePath);
    // Shows the tip and runs until it closes; the window is destroyed on
    // return. The reason it closed.
    int StartModelLoob();

    CHtmlCtrl& GetHtmlCtrl() { return m_html; }

protected:
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg LRESULT OnAppCommand(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    bool IsTipWindow(HWND hWnd) const;
    void Close(int reason);

    CHtmlCtrl m_html;
    HWND m_hWndPage;
    bool m_bRunning;
    int m_nCloseReason;
};
