// The restore utility's main window (dialog 376): a page host over the whole
// client area with the wizard's five pages. Enter and Escape do nothing;
// closing while a restore runs asks first and stops the run.
#pragma once
#include <afxwin.h>

#include "UtilityClasses.h"

namespace extractor {

class CRestoreUtilityDlg : public CDialog
{
public:
    explicit CRestoreUtilityDlg(CWnd* pParent = NULL);

    BOOL CreateKPages();
    CKPropertiesPages& GetPages() { return m_Pages; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

    HICON m_hIcon;
    CKPropertiesPages m_Pages;
};

// The main window's page host, for the pages' go-to messages and buttons;
// NULL before the main window exists.
CKPropertiesPages* GetMainPages();
// Posts the main page host's go-to message for the page of that template.
void PostGoToPage(UINT nTemplate);

}  // namespace extractor
