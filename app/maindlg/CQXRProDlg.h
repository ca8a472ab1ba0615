// The main window of an interactive run: the menu bar, the side bar on the
// left under the corner picture, and the page host of the top-level wizard
// pages to its right. It owns the order of those pages, the page-switch and
// side-bar entry points the pages call, the window geometry, the close rules
// while a task runs and the start-up actions of an interactive run. Its
// commands, keys and help topics are in CQXRProDlgCommands.cpp.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

#include <functional>

#include "BCMenu.h"
#include "CCollapsibleView.h"
#include "CKPropertiesPages.h"
#include "CWizardHost.h"

class CKPageDlg;

class CQXRProDlg : public CDialog, public CWizardHost
{
public:
    // restorePath: the archive the application routed the start on, whole
    // (empty for a plain start).
    explicit CQXRProDlg(const CString& restorePath = CString(), CWnd* pParent = NULL);
    ~CQXRProDlg() override;

    // The top-level pages, in the host's order. A page whose part of the
    // program is not built yet has no constructor and is left out.
    typedef CKPageDlg* (*PageFactory)();
    struct PageRow
    {
        UINT templateId;
        UINT flags;
        PageFactory create;
    };
    enum { kPageCount = 14, kHomePage = 2001 };
    static const PageRow* GetPageTable();
    // Puts a constructor into the row of the template id; returns the one
    // it replaces. FALSE-like NULL also for an id without a row.
    static PageFactory SetPageFactory(UINT templateId, PageFactory create);

    void GoToPage(UINT pageId) override;
    int UpdateSideBar(int view, BOOL force) override;
    int UpdateSideBarPage(int group, UINT pageId) override;
    UINT GetCurrentPageId() override;
    void ResetPages(UINT keepId) override;
    CKPropertiesPages* GetWizardPages() override;
    // TRUE when the key was used (the application then swallows it).
    BOOL HandleAccelerator(UINT virtualKey);

    HICON m_hIcon;
    CKPropertiesPages m_Pages;
    BCMenu m_Menu;
    CCollapsibleView m_SideBar;
    int m_nMinTrackWidth;
    int m_nMinTrackHeight;
    int m_nSideBarWidth;
    HBITMAP m_hFooterBitmap;

    // Whether a key is held down (tests replace it).
    static std::function<BOOL(int virtualKey)> s_fnIsKeyDown;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL CreateControlWnd();
    BOOL CreateKPages();
    // Asks string n when the current page is not the home page: FALSE on Cancel.
    BOOL Confirm(UINT stringId);
    void SendToHomePage(UINT command, BOOL post);
    BOOL IsInserted(UINT pageId) const;
    void ShowAboutBox();
    void ShowStartupMessages();

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnDestroy();
    void OnClose();
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnSize(UINT nType, int cx, int cy);
    void OnSysColorChange();
    BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    LRESULT OnLinkCommand(WPARAM wParam, LPARAM lParam);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The menu commands; FALSE for an id that is not one.
    BOOL RunCommand(UINT id);
    DECLARE_MESSAGE_MAP()

    CString m_strRestorePath;
    UINT m_insertedPages[kPageCount];
    int m_nInserted;
};
