// The stub's main window: the restore wizard's five pages in a page host
// over the whole client area, without side bar or menu.
#pragma once
#include <afxwin.h>

#include "CKPropertiesPages.h"
#include "CWizardHost.h"

class CRestoreStubDlg : public CDialog, public CWizardHost
{
public:
    enum { IDD = 102 };

    explicit CRestoreStubDlg(CWnd* pParent = NULL);
    ~CRestoreStubDlg() override;

    BOOL CreatePages();

    // CWizardHost
    void GoToPage(UINT pageId) override;
    int UpdateSideBar(int view, BOOL force) override;
    int UpdateSideBarPage(int group, UINT pageId) override;
    UINT GetCurrentPageId() override;
    void ResetPages(UINT keepId) override;
    CKPropertiesPages* GetWizardPages() override;
    BOOL IsRestoreStub() override { return TRUE; }

    CKPropertiesPages m_Pages;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    HICON m_hIcon;
    HICON m_hSmallIcon;
    HBITMAP m_hFooterBitmap;
};
