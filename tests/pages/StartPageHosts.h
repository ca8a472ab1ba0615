// The main window and the page host as a start page sees them: side-bar
// updates, the exit command and page changes are recorded.
#pragma once
#include <afxwin.h>
#include <commctrl.h>

#include <vector>

#include "CKPropertiesPages.h"
#include "CWizardHost.h"

namespace startpages {

const UINT kExitCommand = 32774;

class FakeMainWindow : public CWnd, public CWizardHost
{
public:
    FakeMainWindow()
    {
        CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0);
        m_pPreviousThread = AfxGetThread();
        AfxSetThread(&m_thread);
        m_thread.m_pMainWnd = this;
    }
    ~FakeMainWindow() override
    {
        m_thread.m_pMainWnd = NULL;
        AfxSetThread(m_pPreviousThread);
        DestroyWindow();
    }
    void GoToPage(UINT) override {}
    int UpdateSideBar(int view, BOOL) override
    {
        sideBarViews.push_back(view);
        return 0;
    }
    // Kept as group * 10000 + page id, so one number says both.
    int UpdateSideBarPage(int group, UINT pageId) override
    {
        sideBarPages.push_back(group * 10000 + pageId);
        return 0;
    }
    UINT GetCurrentPageId() override { return 0; }
    void ResetPages(UINT) override {}
    CKPropertiesPages* GetWizardPages() override { return NULL; }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        if (LOWORD(wParam) == kExitCommand)
            exits++;
        return TRUE;
    }
    std::vector<int> sideBarViews;
    std::vector<UINT> sideBarPages;
    int exits = 0;

private:
    CWinThread m_thread;
    CWinThread* m_pPreviousThread = NULL;
};

// Page changes the page asks of its host, kept from the host.
class PageRequests
{
public:
    explicit PageRequests(HWND hHost) : m_hHost(hHost) { ::SetWindowSubclass(hHost, Proc, 7, (DWORD_PTR)this); }
    ~PageRequests()
    {
        if (::IsWindow(m_hHost))
            ::RemoveWindowSubclass(m_hHost, Proc, 7);
    }
    std::vector<UINT> pages;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref)
    {
        if (msg == WM_KPAGES_GOTOPAGE) {
            reinterpret_cast<PageRequests*>(ref)->pages.push_back(static_cast<UINT>(lp));
            return 0;
        }
        return ::DefSubclassProc(hWnd, msg, wp, lp);
    }
    HWND m_hHost;
};

}  // namespace startpages
